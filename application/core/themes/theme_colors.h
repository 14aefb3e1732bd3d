#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>

namespace brakenvale {

// The colour vocabulary of the application. Every colour a widget draws comes from here or from
// the other units of core/themes; features and widgets hold no colour literals. Each role has a
// light and a dark value; `themeColor(role, dark)` picks one.
enum class ColorRole {
    primaryText,   // titles and body text: 0xFF25295C / white
    secondaryText, // supportive text: 0xFF788088 / 0xFF9AA0A6
    cellText,      // texts of table cells: 0xFF121729 / 0xFFE8EAED
    mutedText,     // muted cell texts, hints, counters: 0xFF6A7390 / 0xFF9AA0A6
    accent,        // positive values, buy, links, focus: 0xFF2F6BFF / 0xFF5B8BFF
    cardSurface,   // cards and table rows: white / 0xFF1A1A1A
    divider,       // card borders, row dividers: 0xFFE5E8F1 / 0xFF333333
    hoverFill,     // hovered rows, footers, secondary buttons: 0xFFEEF1F7 / 0xFF242424
    selectedFill,  // selected rows, buy badges: 0xFFE8EEFF / 0xFF1F2633
    sellBadgeFill, // sell badges: 0xFFFDEAEB / 0xFF3A1A1D
    // The accent fills under white text (table header, dialog header, filled buttons), deep
    // enough in both themes for the white to read at 4.5:1.
    headerGradientStart, // top left: 0xFF2D68FA / 0xFF3366E8
    headerGradientEnd,   // bottom right: 0xFF1B4FD6 / 0xFF1F4FCF
    onAccent,            // text and icons on the accent and the header gradient: white / white
    brandDeepBlue,       // the deep header blue of exports and placeholders: 0xFF1F4A66 (both)
    exportMutedText,     // secondary text of exported documents: 0xFF757575 (both)
    exportRule,          // rule lines of exported documents: 0xFFBDBDBD (both)
    priceFall,           // flash of a falling price: 0xFFFF0000 (both)
    priceRise,           // flash of a rising price: 0xFF2173FD (both)
    rangeHighFlash,      // flash of a row's new high: 0xFF87CEEB (both)
    rangeLowFlash,       // flash of a row's new low: 0xFFFB7CD7 (both)
    onPriceFlash,        // text on the rise and fall flashes (white reads below 4.5:1 on both): black (both)
    onRangeFlash,        // text on the new high and new low flashes: 0xFF121729 (both)
    successAccent,       // the success notice's border, shadow and title: 0xFF0052FF (both)
    shadow,              // plain black, the base of shadows: black (both)
    // Role and status texts of the user screens, readable at 4.5:1 on the card surface and on
    // their own light tint in both themes.
    roleAdmin,      // administrators in user trees and chips: 0xFF624ECC / 0xFFA493FF
    roleMainMaster, // masters with no master above them: 0xFF0058DB / 0xFF62A0FF
    roleSubMaster,  // masters below a master: 0xFFC10101 / 0xFFEB8282
    roleClient,     // clients: 0xFF38668C / 0xFF76A6CE
    roleBroker,     // brokers: 0xFF755E00 / 0xFFFFCC00
    roleMyClients,  // the own clients' chip, and a user of no known role: 0xFF1F4A66 / 0xFF7FB2D6
    statusActive,   // an active user's status: 0xFF147237 / 0xFF22C55E
    statusInactive, // an inactive user's status: 0xFFB13232 / 0xFFF36D6D
    treeConnector,  // tree connector lines and the own user's label: 0xFF656565 / 0xFF9E9E9E
    // The people of a user's sharing split (the user itself is the accent, the rest muted text).
    shareUpline,   // the upline: 0xFFA84A1C / 0xFFF5A94B
    shareDownline, // the downline: 0xFF7C3AED / 0xFFC7A0FF
    transparent,   // nothing drawn
};

QColor themeColor(ColorRole role, bool dark);

// A role whose value is the same in both themes (the flashes, the white on accent fills, the
// black of shadows, the export inks): what a colour without a window to ask for its theme takes.
// A role whose value differs has no such colour; asking for one is a programmer error.
QColor fixedColor(ColorRole role);

// The colour with its alpha replaced by `opacity` (0 to 1).
QColor withOpacity(const QColor& color, double opacity);

// Named visual states. A widget carries its state as the dynamic property
// `kVisualStateProperty` (the state's name) and asks `visualStateColor` for its colour, so that
// the state, not a colour, is what features set.
enum class VisualState {
    neutral,  // plain cell text
    positive, // a value above zero
    negative, // a value below zero, a sell and a failure: the theme's one red (`VisualRole::negative`)
    buy,
    upTick,   // the last price rose (the rise flash)
    downTick, // the last price fell (the fall flash)
    rejected,
    stale, // a value that is no longer live
    disabled,
    link,
};

// The deepest tint of its own colour a role's text lies on (a chosen role chip); the role colours
// read at 4.5:1 on it in both themes.
inline constexpr double kRoleChipTint = 0.16;

inline constexpr char kVisualStateProperty[] = "visualState";

QColor visualStateColor(VisualState state, bool dark);
QString visualStateName(VisualState state);
std::optional<VisualState> visualStateFromName(QStringView name);

} // namespace brakenvale
