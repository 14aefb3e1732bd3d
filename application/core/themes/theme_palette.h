#pragma once

#include "core/themes/theme_colors.h"

#include <QColor>
#include <QString>

class QWidget;

namespace brakenvale {

// What a widget draws, by name. A widget asks its window's palette for a role and draws what
// comes back; which value a role has in the light and in the dark theme is decided here and
// nowhere else, so a widget never chooses between two colours itself. Roles with the same value
// in both themes stay in `ColorRole` (or with the control that owns them); these are the ones
// whose value follows the theme.
enum class VisualRole {
    // The plain vocabulary of every screen.
    pageBackground, // behind the pages of the shell
    surface,        // cards, rails, menus, table rows
    surfaceRaised,  // fields, hovered rows, bars on a surface
    text,           // body text and cell text
    title,          // titles and headings
    muted,          // hints, counters, secondary text
    accent,         // links, buy, selection, the first stop of the accent gradient
    accentDeep,     // the second stop of the accent gradient
    // The one red of losses, negative figures, sell and errors, as text, mark, stroke or fill:
    // deep enough to read at 4.5:1 on every surface, raised surface and row tint of the theme.
    negative,
    // The accent and muted tones where they colour text, deep enough for 4.5:1 in the same way.
    accentText,
    mutedText,
    // The gradient behind white text on accent fills (filled buttons, dialog headers), deep
    // enough that the white reads at 4.5:1 across it.
    accentFill,
    accentFillDeep,
    negativeFill, // the same for sell and the other red fills under white text
    negativeWash, // the pale negative fill behind an error notice's text
    border,       // card borders and dividers
    fieldBorder,  // the resting outline of a plain editable field, at 3:1 on surfaces and raised ones
    overlay,      // the barrier behind a modal notice or dialog
    focus,        // the outer line of the keyboard focus ring
    focusInner,   // the inner line of the focus ring, so the ring shows on accent fills too
    scrollHandle,
    scrollHandleHover,
    // The deep-blue look of the date controls and the file picker (navy in the light theme).
    brandInk,               // headings, arrows and quiet texts
    brandAccent,            // titles, arrows, weekday letters and the selected day of the date picker
    brandText,              // day numbers and the chosen date of the date picker
    brandHint,              // the date picker's placeholder and icon
    brandDisabledText,      // days and arrows out of range
    brandOutsideDay,        // days of the neighbouring months in the date picker
    calendarOutsideDay,     // days of the neighbouring months in the calendar
    weekendText,            // weekend days of the date picker
    weekdayBand,            // the band behind the date picker's weekday letters
    brandFieldFill,         // the date picker's field
    brandFieldBorder,       // the date picker's field while closed
    brandFieldBorderActive, // while its calendar is open
    popupBorder,            // the outline of the date picker's calendar (none in the light theme)
    noticeMessage,          // the message of a confirmation
    pickedText,             // the name of a picked file
    // Tabs, lists, tables.
    tabTrackBorder,
    tabTrackFill,
    tabSelectedShadow,  // the soft copy of the selected tab below it
    chosenRowFill,      // a chosen row of a dropdown list
    footerTint,         // the accent wash over a table footer
    negativeFooterTint, // the same wash in the negative tone (a loss table's footer)
    loaderBone,         // the placeholder bars of a loading list
    // The quote table's rows (its flashes and markers are the same in both themes).
    quoteBannedRow, // a row whose symbol is banned on its exchange, or being deleted
    quoteStripeRow, // every second row
    quoteGridLine,
    // The dashboard's charts and figures (its card, text and grid colours are the plain roles).
    dashboardBarTrack, // behind the bars of a chart
    dashboardDeletedTop,
    dashboardDeletedBottom,
    dashboardCancelledTop,
    dashboardCancelledBottom,
    dashboardSuccessTop,
    dashboardSuccessBottom,
    dashboardWeeklyFirst, // the three lines of the weekly progress chart
    dashboardWeeklySecond,
    dashboardWeeklyThird,
    dashboardDots, // the dot grid on the hero card, drawn faint
    // The trading chart's own controls (its candles, order lines and badges are fixed per look).
    chartInk,           // titles, messages and the zoom buttons' icons
    chartLabel,         // the letters before the open, high, low and close
    chartCrosshair,     // the crosshair's lines and dot
    chartCrosshairRing, // the ring around its dot
    chartControlBorder, // the zoom strip's outline and dividers
    // The look of binary trading and of a chart window's trading chrome.
    tradingSurface,
    tradingCard,
    tradingText,
    tradingBorder,
    tradingWin,     // win and UP, and a rising candle's figures
    tradingLoss,    // loss and DOWN, and a falling one's
    tradingNeutral, // neither
    tradingLink,
    // Toasts.
    toastTop,    // the card's gradient, top
    toastBottom, // and bottom
    toastTrack,  // the track of the remaining-time bar
    toastOutline,
    // The filter card's gradient, top right to bottom left.
    filterCardStart,
    filterCardMiddle,
    filterCardEnd,
    // Sign-in screens and the mobile-styled controls.
    authAccent,       // buttons, links and the focused field's accent
    authFieldFocused, // a field with the focus
    authFieldResting, // a field without it
    headerVeil,       // the veil over the sign-in header animation
    mobilePrimaryButton,
    mobilePrimaryLabel, // the label on a filled primary mobile button
    mobileHint,         // the hint of a mobile text field
    mobileScaffold,
    emptyStateText,
    sheetHandle,
};

// Amounts that differ between the themes but are no colours.
enum class VisualAmount {
    dialogWash,            // how far a dialog's top edge is mixed towards the accent
    brandFieldBorderWidth, // the pen width of the date picker's field
    depthBarBase,          // the opacity of a depth bar's gradient at the edge it grows from
    depthBarTip,           // and at its tip
    // The dashboard's shadows, glows and fills, as opacities of their colour.
    dashboardTileShadow,     // a key figure's shadow at rest
    dashboardTileShadowLift, // what a hover adds to it
    dashboardTileFill,       // a key figure's card
    dashboardHeroGlow,       // the soft glows on the hero card
    dashboardCardShadow,     // a report card's shadow
    dashboardCardGlowShadow, // a hovered report card's coloured shadow
    dashboardCardInnerGlow,  // the glow in a report card's corner
    dashboardPillFill,       // a chart legend's pill
    dashboardAreaShade,      // the top of the shade under the weekly line
    quoteBadgeFill,          // the quote table's rise and fall badge behind its arrow
};

// The roles of one theme. Cheap to copy; take it once per paint with `of(widget)`.
class ThemePalette {
public:
    constexpr explicit ThemePalette(bool dark = false) : m_dark(dark) {}

    // The palette of the window that holds `widget` (light when no theme controller is attached).
    static ThemePalette of(const QWidget* widget);

    QColor role(VisualRole role) const;
    QColor color(ColorRole role) const { return themeColor(role, m_dark); }
    double amount(VisualAmount amount) const;

    // What the theme switch shows in this theme: the glyph and the tip of the other theme.
    QString themeSwitchGlyph() const;
    QString themeSwitchTip() const;

    // Two palettes are equal when they are of the same theme (a widget that coloured itself
    // for one palette compares it with the palette in force to see whether to colour again).
    bool operator==(const ThemePalette&) const = default;

    // For the few choices that are no colours (the theme switch's own icon and tip) and for
    // helpers that still take the flag (shadows, style sheets).
    bool isDark() const { return m_dark; }

private:
    bool m_dark;
};

} // namespace brakenvale
