/*
 * Turns a named role or amount, together with a theme flag, into a concrete colour or number. A
 * widget's lookup goes through ThemeController to the flag of its window, and the palette object
 * carries nothing but that flag. A role lookup runs one switch that builds the light and the dark
 * value side by side, from literals, from themeColor or by mixing, and then hands back one of
 * them. Amounts and the theme switch's texts test the flag directly. A palette is a snapshot: one
 * taken before a theme flip goes on answering for the old theme.
 */
#include "core/themes/theme_palette.h"

#include "core/themes/theme_controller.h"

#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace brakenvale {

namespace {

// Filled by position, light first. An entry that gives only one value still compiles and leaves
// `dark` an invalid QColor, so both have to be written out.
struct PaletteRolePair {
    QColor light;
    QColor dark;
};

// Reads 0xAARRGGBB including the alpha byte. QColor's own constructor from a QRgb ignores that
// byte and makes the colour opaque.
QColor paletteArgb(QRgb value) {
    return QColor::fromRgba(value);
}

QColor paletteLightOf(ColorRole role) {
    return themeColor(role, false);
}
QColor paletteDarkOf(ColorRole role) {
    return themeColor(role, true);
}

// This helper and the two below take the light theme's value whichever theme asks, so they also
// serve in dark entries. A change to the light value of `onAccent` therefore moves dark colours
// too, such as the dark half of `brandInk`.
QColor paletteWhite() {
    return paletteLightOf(ColorRole::onAccent);
}
QColor paletteBlack() {
    return paletteLightOf(ColorRole::shadow);
}
QColor paletteNavy() {
    return paletteLightOf(ColorRole::brandDeepBlue);
}
// The deep blue of the sign-in screens and the mobile-styled buttons.
QColor paletteAuthNavy() {
    return QColor(0x17, 0x3A, 0x5E);
}

// `a` mixed `t` (0..1) of the way towards `b`, channel by channel (alpha included).
QColor mixPaletteColors(const QColor& a, const QColor& b, double t) {
    // `t` is not clamped, so callers keep it within 0..1. On a 0..255 scale, a channel going from
    // 255 to 22 with t = 0.1 becomes 255 - 23.3 = 231.7.
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
                            float(lerp(a.blueF(), b.blueF())), float(lerp(a.alphaF(), b.alphaF())));
}

// For roles that follow a ColorRole in both themes: a change to that role in themeColor shows up
// here without touching the switch.
PaletteRolePair paletteBoth(ColorRole role) {
    return {paletteLightOf(role), paletteDarkOf(role)};
}

// The red of `VisualRole::negative`: every loss, negative figure, sell and error. The light value
// is the deep red (6.3:1 on white) rather than the brighter 0xFFE23A41, which reads at only 4.3:1
// on white. The other reds are roles of their own on purpose, each for another ground: the fills
// under white text (`negativeFill`), the pale washes below, and the trading look's `tradingLoss`
// (deeper on its own light surfaces, brighter on its dark ones).
PaletteRolePair paletteNegative() {
    return {paletteArgb(0xFFBA2129), paletteArgb(0xFFFF5B63)};
}
// The pale red washes (an error notice, a loss table's footer) are the brighter red at a few
// percent: fills behind text, not text, so they keep the tone they were drawn in.
PaletteRolePair paletteRedWashBase() {
    // The dark value equals that of paletteNegative(), so washes and text differ in their red only
    // in the light theme.
    return {paletteArgb(0xFFE23A41), paletteArgb(0xFFFF5B63)};
}

// Each role's light and dark value; the only place that chooses between the two themes.
PaletteRolePair paletteRolePair(VisualRole role) {
    // The switch has no default label, which lets a compiler warn about an enumerator without an
    // entry. A new role needs its case here, or it gets the fallback pair after the switch.
    switch (role) {
    case VisualRole::pageBackground:
        return {paletteArgb(0xFFF3F5FA), paletteArgb(0xFF121212)};
    case VisualRole::surface:
        return paletteBoth(ColorRole::cardSurface);
    case VisualRole::surfaceRaised:
        return paletteBoth(ColorRole::hoverFill);
    case VisualRole::text:
        return paletteBoth(ColorRole::cellText);
    case VisualRole::title:
        return paletteBoth(ColorRole::primaryText);
    case VisualRole::muted:
        // The same pair is written out again for `mutedText`; a change to one does not reach the
        // other.
        return {paletteArgb(0xFF5B6482), paletteDarkOf(ColorRole::mutedText)};
    case VisualRole::accent:
        return paletteBoth(ColorRole::accent);
    case VisualRole::accentDeep:
        return paletteBoth(ColorRole::headerGradientEnd);
    case VisualRole::negative:
        return paletteNegative();
    case VisualRole::accentText:
        return {paletteArgb(0xFF245BE6), paletteArgb(0xFF7AA2FF)};
    case VisualRole::mutedText:
        return {paletteArgb(0xFF5B6482), paletteDarkOf(ColorRole::mutedText)};
    case VisualRole::accentFill:
        return paletteBoth(ColorRole::headerGradientStart);
    case VisualRole::accentFillDeep:
        // Shares its source with `accentDeep`, so the two roles are equal in each theme.
        // `accentFill` and `accent` have different sources and can differ.
        return paletteBoth(ColorRole::headerGradientEnd);
    case VisualRole::negativeFill:
        // White text lies on this fill in both themes, so the dark value is the deeper red of the
        // two. `negative` goes the other way and brightens in the dark theme, where it has to
        // stand out from a dark ground itself.
        return {paletteArgb(0xFFD42A32), paletteArgb(0xFFC4262E)};
    case VisualRole::negativeWash:
        return {withOpacity(paletteRedWashBase().light, 0.08), withOpacity(paletteRedWashBase().dark, 0.16)};
    case VisualRole::border:
        return paletteBoth(ColorRole::divider);
    case VisualRole::fieldBorder:
        return {paletteArgb(0xFF7A8194), paletteArgb(0xFF7A7A7A)};
    case VisualRole::overlay:
        // Both themes use the same base colour and differ only in opacity; a dark page needs the
        // stronger veil to look set back.
        return {withOpacity(paletteBlack(), 0.35), withOpacity(paletteBlack(), 0.55)};
    case VisualRole::focus:
        return paletteBoth(ColorRole::accent);
    case VisualRole::focusInner:
        return {QColor(Qt::white), QColor(0x12, 0x17, 0x29)};
    case VisualRole::scrollHandle:
        // The fourth number is an alpha out of 255, not the 0..1 opacity that withOpacity is given
        // elsewhere. 70 is about 27 percent, and the 120 of the hover entry about 47 percent.
        return {QColor(15, 23, 42, 70), QColor(255, 255, 255, 70)};
    case VisualRole::scrollHandleHover:
        return {QColor(15, 23, 42, 120), QColor(255, 255, 255, 120)};
    case VisualRole::brandInk:
        return {paletteNavy(), paletteWhite()};
    case VisualRole::brandAccent:
        return {paletteNavy(), paletteDarkOf(ColorRole::accent)};
    case VisualRole::brandText:
        return {paletteNavy(), paletteDarkOf(ColorRole::cellText)};
    case VisualRole::brandHint:
        return {paletteNavy(), paletteDarkOf(ColorRole::mutedText)};
    case VisualRole::brandDisabledText:
        return {withOpacity(paletteNavy(), 0.25), withOpacity(paletteDarkOf(ColorRole::mutedText), 0.4)};
    case VisualRole::brandOutsideDay:
        return {withOpacity(paletteNavy(), 0.3), withOpacity(paletteDarkOf(ColorRole::mutedText), 0.5)};
    case VisualRole::calendarOutsideDay:
        return {withOpacity(paletteLightOf(ColorRole::secondaryText), 0.3), withOpacity(paletteWhite(), 0.38)};
    case VisualRole::weekendText:
        // The dark half follows the dark value of `negative`, while the light half follows
        // `priceFall`, so retuning one of those reds moves weekend days in one theme only.
        return {paletteLightOf(ColorRole::priceFall), paletteNegative().dark};
    case VisualRole::weekdayBand:
        return {paletteArgb(0xFFC6DBE8), paletteDarkOf(ColorRole::hoverFill)};
    case VisualRole::brandFieldFill:
        return {paletteWhite(), paletteDarkOf(ColorRole::hoverFill)};
    case VisualRole::brandFieldBorder:
        return {paletteNavy(), paletteDarkOf(ColorRole::divider)};
    case VisualRole::brandFieldBorderActive:
        // The light value equals that of `brandFieldBorder`, so opening the calendar changes the
        // outline's colour in the dark theme only.
        return {paletteNavy(), paletteDarkOf(ColorRole::accent)};
    case VisualRole::popupBorder:
        return {paletteLightOf(ColorRole::transparent), paletteDarkOf(ColorRole::divider)};
    case VisualRole::noticeMessage:
        return {paletteLightOf(ColorRole::exportMutedText), QColor(Qt::white)};
    case VisualRole::pickedText:
        return {paletteLightOf(ColorRole::cellText), paletteWhite()};
    case VisualRole::tabTrackBorder:
        return {paletteLightOf(ColorRole::divider), withOpacity(paletteWhite(), 0.07)};
    case VisualRole::tabTrackFill:
        return {withOpacity(paletteLightOf(ColorRole::primaryText), 0.05), withOpacity(paletteWhite(), 0.04)};
    case VisualRole::tabSelectedShadow:
        return {withOpacity(paletteLightOf(ColorRole::accent), 0.3),
                withOpacity(paletteDarkOf(ColorRole::accent), 0.35)};
    case VisualRole::chosenRowFill:
        return {withOpacity(paletteLightOf(ColorRole::accent), 0.08),
                withOpacity(paletteDarkOf(ColorRole::accent), 0.18)};
    case VisualRole::footerTint:
        return {withOpacity(paletteLightOf(ColorRole::accent), 0.05),
                withOpacity(paletteDarkOf(ColorRole::accent), 0.08)};
    case VisualRole::negativeFooterTint:
        return {withOpacity(paletteRedWashBase().light, 0.05), withOpacity(paletteRedWashBase().dark, 0.08)};
    case VisualRole::loaderBone:
        return {paletteArgb(0xFFE2E6F0), paletteArgb(0xFF2E2E2E)};
    case VisualRole::quoteBannedRow:
        return {paletteArgb(0xFFFFB3B3), paletteArgb(0xFF8B0000)};
    case VisualRole::quoteStripeRow:
        return {paletteArgb(0xFFF6F8FD), paletteArgb(0xFF1F1F1F)};
    case VisualRole::quoteGridLine:
        return {paletteArgb(0xFFDDE2EC), paletteArgb(0xFF33363D)};
    case VisualRole::dashboardBarTrack:
        // Alphas out of 255 again: 9 is about 3.5 percent and 6 about 2.4 percent.
        return {QColor(0x2F, 0x6B, 0xFF, 9), QColor(255, 255, 255, 6)};
    case VisualRole::dashboardDeletedTop:
        return {paletteArgb(0xFFFFB547), paletteArgb(0xFFFFC56B)};
    case VisualRole::dashboardDeletedBottom:
        return {paletteArgb(0xFFE88A00), paletteArgb(0xFFF59E0B)};
    case VisualRole::dashboardCancelledTop:
        return {paletteArgb(0xFFFF6B73), paletteArgb(0xFFFF8A92)};
    case VisualRole::dashboardCancelledBottom:
        return {paletteArgb(0xFFDC2F3A), paletteArgb(0xFFFF4D5A)};
    case VisualRole::dashboardSuccessTop:
        return {paletteArgb(0xFF5B8BFF), paletteArgb(0xFF7FA6FF)};
    case VisualRole::dashboardSuccessBottom:
        return {paletteArgb(0xFF2449D8), paletteArgb(0xFF4C6FFF)};
    case VisualRole::dashboardWeeklyFirst:
        return {paletteArgb(0xFF2F6BFF), paletteArgb(0xFF7FA6FF)};
    case VisualRole::dashboardWeeklySecond:
        return {paletteArgb(0xFF6E5BFF), paletteArgb(0xFF8B7BFF)};
    case VisualRole::dashboardWeeklyThird:
        return {paletteArgb(0xFF0FA8A0), paletteArgb(0xFF2DD4BF)};
    case VisualRole::dashboardDots:
        // No opacity is applied here, so a painter that wants the dots faint has to thin the
        // colour itself.
        return {paletteBlack(), paletteWhite()};
    case VisualRole::chartInk:
        return {paletteArgb(0xFF1E293B), paletteArgb(0xFFE2E8F0)};
    case VisualRole::chartLabel:
        return {paletteArgb(0xFF475569), paletteArgb(0xFF94A3B8)};
    case VisualRole::chartCrosshair:
        return {paletteArgb(0xFF1E293B), paletteWhite()};
    case VisualRole::chartCrosshairRing:
        // The crosshair's pair swapped, so that the ring contrasts with the dot inside it in
        // either theme. Change the two entries together.
        return {paletteWhite(), paletteArgb(0xFF1E293B)};
    case VisualRole::chartControlBorder:
        return {paletteArgb(0xFFCBD5E1), paletteArgb(0xFF334155)};
    case VisualRole::tradingSurface:
        return {paletteArgb(0xFFF8F9FA), paletteArgb(0xFF0A0A0A)};
    case VisualRole::tradingCard:
        return {paletteWhite(), paletteArgb(0xFF141414)};
    case VisualRole::tradingText:
        return {paletteArgb(0xFF131722), paletteArgb(0xFFD1D4DC)};
    case VisualRole::tradingBorder:
        return {paletteArgb(0xFFE0E3EB), paletteArgb(0xFF2E2E2E)};
    // On the light surfaces the tones are deeper, so that figures drawn in them read at 4.5:1.
    // On the dark ones they are bright enough for 4.5:1 on the charts' grounds too (#1f1f1f, #242424).
    case VisualRole::tradingWin:
        // Win and loss both go from a deeper tone in light to a brighter one in dark; a new value
        // has to be checked against the grounds of its own theme.
        return {paletteArgb(0xFF2D6594), paletteArgb(0xFF5A94C6)};
    case VisualRole::tradingLoss:
        return {paletteArgb(0xFFA93C2E), paletteArgb(0xFFE06B5D)};
    case VisualRole::tradingNeutral:
        return {paletteArgb(0xFF5D6069), paletteArgb(0xFF8A8D97)};
    case VisualRole::tradingLink:
        return {paletteArgb(0xFF1F6BB0), paletteArgb(0xFF3D9CF0)};
    case VisualRole::toastTop: {
        // lighter(108) multiplies the HSV value by 1.08, so 50 becomes 54, while pure black stays
        // black. The top is then mixed 7 percent towards white and the bottom entry 15 percent
        // towards black, which makes the dark card fade downwards.
        const QColor base = paletteDarkOf(ColorRole::cardSurface).lighter(108);
        return {paletteWhite(), mixPaletteColors(base, paletteWhite(), 0.07)};
    }
    case VisualRole::toastBottom: {
        // Has to match the base in `toastTop`. It is worked out separately, so a factor changed in
        // one entry only would pull the two ends of the gradient apart.
        const QColor base = paletteDarkOf(ColorRole::cardSurface).lighter(108);
        return {paletteLightOf(ColorRole::hoverFill), mixPaletteColors(base, paletteBlack(), 0.15)};
    }
    case VisualRole::toastTrack:
        return {paletteLightOf(ColorRole::divider), withOpacity(paletteBlack(), 0.4)};
    case VisualRole::toastOutline:
        return {paletteLightOf(ColorRole::divider), withOpacity(paletteWhite(), 0.08)};
    // A pale green, a pale blue and white in the light theme; three near-blacks in the dark one.
    case VisualRole::filterCardStart:
        // Between pure black (0) and pure white (255), the dark steps 0.094, 0.106 and 0.118 of
        // these three entries give greys of about 24, 27 and 30, so the card brightens slightly
        // from start to end.
        return {mixPaletteColors(paletteWhite(), paletteArgb(0xFF16A34A), 0.1),
                mixPaletteColors(paletteBlack(), paletteWhite(), 0.094)};
    case VisualRole::filterCardMiddle:
        return {mixPaletteColors(paletteWhite(), paletteLightOf(ColorRole::accent), 0.06),
                mixPaletteColors(paletteBlack(), paletteWhite(), 0.106)};
    case VisualRole::filterCardEnd:
        return {paletteWhite(), mixPaletteColors(paletteBlack(), paletteWhite(), 0.118)};
    case VisualRole::authAccent:
        return {paletteAuthNavy(), paletteDarkOf(ColorRole::accent)};
    case VisualRole::authFieldFocused:
        // The focused and resting fields use the same two ColorRoles in opposite order per theme:
        // focus takes the card surface in light and the hover fill in dark.
        return {paletteLightOf(ColorRole::cardSurface), paletteDarkOf(ColorRole::hoverFill)};
    case VisualRole::authFieldResting:
        return {paletteLightOf(ColorRole::hoverFill), paletteDarkOf(ColorRole::cardSurface)};
    case VisualRole::headerVeil:
        return {paletteAuthNavy(), paletteDarkOf(ColorRole::shadow)};
    case VisualRole::mobilePrimaryButton:
        // The light value repeats the colour of paletteAuthNavy() as a literal, so a change to
        // that helper does not reach this button.
        return {paletteArgb(0xFF173A5E), paletteArgb(0xFFE8EEF6)};
    case VisualRole::mobilePrimaryLabel:
        return {paletteWhite(), paletteArgb(0xFF121212)};
    case VisualRole::mobileHint:
        return {paletteArgb(0xFF737373), paletteWhite()};
    case VisualRole::mobileScaffold:
        return {paletteArgb(0xFFF2F4FA), paletteArgb(0xFF121212)};
    case VisualRole::emptyStateText:
        return {paletteArgb(0xFF222323), paletteArgb(0xFFF1F5F9)};
    case VisualRole::sheetHandle:
        return {withOpacity(paletteArgb(0xFF3B434D), 0.35), withOpacity(paletteArgb(0xFF999CA0), 0.35)};
    }
    // Reached only by a value that matches no case, for instance an int cast to VisualRole that
    // names no enumerator. The caller still gets a valid colour.
    return {paletteBlack(), paletteWhite()};
}

} // namespace

ThemePalette ThemePalette::of(const QWidget* widget) {
    // Only the flag is looked up. A null widget, or one with no controller in its chain of
    // windows, gives the light palette.
    return ThemePalette(ThemeController::isDark(widget));
}

QColor ThemePalette::role(VisualRole role) const {
    // Both values are built on each call though one is used, so code that draws many items in one
    // role does better to fetch the colour once before its loop.
    const PaletteRolePair pair = paletteRolePair(role);
    return m_dark ? pair.dark : pair.light;
}

double ThemePalette::amount(VisualAmount amount) const {
    switch (amount) {
    case VisualAmount::dialogWash:
        return m_dark ? 0.07 : 0.04;
    case VisualAmount::brandFieldBorderWidth:
        return m_dark ? 1.0 : 1.4;
    case VisualAmount::depthBarBase:
        return m_dark ? 0.55 : 0.45;
    case VisualAmount::depthBarTip:
        return m_dark ? 0.12 : 0.08;
    case VisualAmount::dashboardTileShadow:
        return m_dark ? 0.18 : 0.04;
    case VisualAmount::dashboardTileShadowLift:
        // Added to `dashboardTileShadow` rather than replacing it: a fully hovered tile reaches
        // 0.04 + 0.06 = 0.10 in light and 0.18 + 0.17 = 0.35 in dark.
        return m_dark ? 0.17 : 0.06;
    case VisualAmount::dashboardTileFill:
        return m_dark ? 0.75 : 0.9;
    case VisualAmount::dashboardHeroGlow:
        return m_dark ? 0.16 : 0.09;
    case VisualAmount::dashboardCardShadow:
        return m_dark ? 0.35 : 0.06;
    case VisualAmount::dashboardCardGlowShadow:
        return m_dark ? 0.22 : 0.16;
    case VisualAmount::dashboardCardInnerGlow:
        return m_dark ? 0.20 : 0.10;
    case VisualAmount::dashboardPillFill:
        return m_dark ? 0.14 : 0.08;
    case VisualAmount::dashboardAreaShade:
        return m_dark ? 0.32 : 0.22;
    case VisualAmount::quoteBadgeFill:
        return m_dark ? 0.18 : 0.12;
    }
    // For a value that matches no case. As an opacity, 0 draws nothing; as a QPen width it still
    // draws, since Qt treats a zero width as a one-pixel cosmetic pen.
    return 0;
}

// The flag picks the opposite theme's entry here, because the switch shows where it leads. The tip
// below makes the same choice, and the two have to stay in step.
QString ThemePalette::themeSwitchGlyph() const {
    return m_dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode");
}

QString ThemePalette::themeSwitchTip() const {
    return m_dark ? QStringLiteral("Switch to light mode") : QStringLiteral("Switch to dark mode");
}

} // namespace brakenvale
