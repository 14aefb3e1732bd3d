/*
 * Turns a theme flag into the shadows, focus glow and filter accents of desktop controls, building
 * each result afresh and holding no state. A filter control's look takes two steps: filterKindFor
 * reads a kind from the label, then filterAccent maps that kind and the theme to two colours and
 * an icon. The overloads that take a ThemePalette read its dark flag and hand over to the bool
 * versions, so both forms give the same result.
 */
#include "core/themes/desktop_chrome.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"

#include <initializer_list>

namespace brakenvale {

namespace {

// The match is case-sensitive: the caller lower-cases the text first, and needles must be written
// in lower case or they never match.
bool containsAny(const QString& text, std::initializer_list<const char*> needles) {
    for (const char* needle : needles)
        if (text.contains(QLatin1String(needle)))
            return true;
    return false;
}

} // namespace

QString toString(DesktopFilterKind kind) {
    switch (kind) {
    case DesktopFilterKind::date: return QStringLiteral("DesktopFilterKind.date");
    case DesktopFilterKind::user: return QStringLiteral("DesktopFilterKind.user");
    case DesktopFilterKind::exchange: return QStringLiteral("DesktopFilterKind.exchange");
    case DesktopFilterKind::symbol: return QStringLiteral("DesktopFilterKind.symbol");
    case DesktopFilterKind::type: return QStringLiteral("DesktopFilterKind.type");
    case DesktopFilterKind::generic: return QStringLiteral("DesktopFilterKind.generic");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can flag a kind added without a name.
    return {};
}

QString materialName(FilterIcon icon) {
    switch (icon) {
    case FilterIcon::calendarMonth: return QStringLiteral("calendar_month");
    case FilterIcon::person: return QStringLiteral("person");
    case FilterIcon::accountBalance: return QStringLiteral("account_balance");
    case FilterIcon::ssidChart: return QStringLiteral("ssid_chart");
    case FilterIcon::swapHoriz: return QStringLiteral("swap_horiz");
    case FilterIcon::filterList: return QStringLiteral("filter_list");
    }
    return {};
}

Shadow DesktopChrome::cardShadow(bool dark) {
    if (dark)
        return {};
    return {BoxShadow{withOpacity(QColor::fromRgba(0xFF121729), 0.06), QPointF(0, 6), 18}};
}

Shadow DesktopChrome::menuShadow(bool dark) {
    // Unlike a card, a menu keeps a shadow in the dark theme, and a stronger one: opacity 0.6
    // against 0.14 in the light theme.
    const QColor color = dark ? withOpacity(themeColor(ColorRole::shadow, true), 0.6)
                              : withOpacity(QColor::fromRgba(0xFF0B0E16), 0.14);
    return {BoxShadow{color, QPointF(0, 10), 24}};
}

Shadow DesktopChrome::fieldFocusGlow(bool dark) {
    return {BoxShadow{withOpacity(themeColor(ColorRole::accent, dark), 0.22), QPointF(0, 0), 10}};
}

DesktopFilterKind DesktopChrome::filterKindFor(QStringView label) {
    const QString lower = label.toString().toLower();
    // The first match wins, so the order of the tests decides labels that hold several needles:
    // "Client type" stops at the user test and never reaches the type test. An empty label matches
    // nothing and ends as generic.
    if (containsAny(lower, {"date", "from", "to"}))
        return DesktopFilterKind::date;
    if (containsAny(lower, {"user", "client", "name"}))
        return DesktopFilterKind::user;
    if (containsAny(lower, {"exch"}))
        return DesktopFilterKind::exchange;
    if (containsAny(lower, {"symbol", "script"}))
        return DesktopFilterKind::symbol;
    if (containsAny(lower, {"type", "side", "buy", "sell"}))
        return DesktopFilterKind::type;
    return DesktopFilterKind::generic;
}

FilterAccent DesktopChrome::filterAccent(DesktopFilterKind kind, bool dark) {
    struct Row {
        QRgb lightBackground, lightAccent, darkBackground, darkAccent;
        FilterIcon icon;
    };
    // Rows are filled by position, so the values must follow the field order of Row. The generic
    // kind breaks out to the return below the switch, which repeats the date colours and differs
    // only in its icon.
    const Row row = [kind]() -> Row {
        switch (kind) {
        case DesktopFilterKind::date:
            return {0xFFE8EEFF, 0xFF2F6BFF, 0xFF1F2633, 0xFF8BB0FF, FilterIcon::calendarMonth};
        case DesktopFilterKind::user:
            return {0xFFFFF1E0, 0xFFB4650A, 0xFF3A2A12, 0xFFF5A94B, FilterIcon::person};
        case DesktopFilterKind::exchange:
            return {0xFFF3E8FF, 0xFF7C3AED, 0xFF2A1A45, 0xFFC7A0FF, FilterIcon::accountBalance};
        case DesktopFilterKind::symbol:
            return {0xFFE3F6EE, 0xFF0F9D58, 0xFF0F3024, 0xFF4FD999, FilterIcon::ssidChart};
        case DesktopFilterKind::type:
            return {0xFFFDE8E9, 0xFFE23A41, 0xFF3A1A1D, 0xFFFF8E93, FilterIcon::swapHoriz};
        case DesktopFilterKind::generic:
            break;
        }
        return {0xFFE8EEFF, 0xFF2F6BFF, 0xFF1F2633, 0xFF8BB0FF, FilterIcon::filterList};
    }();
    return dark ? FilterAccent{QColor::fromRgba(row.darkBackground), QColor::fromRgba(row.darkAccent), row.icon}
                : FilterAccent{QColor::fromRgba(row.lightBackground), QColor::fromRgba(row.lightAccent), row.icon};
}

Shadow DesktopChrome::cardShadow(const ThemePalette& palette) {
    return cardShadow(palette.isDark());
}
Shadow DesktopChrome::menuShadow(const ThemePalette& palette) {
    return menuShadow(palette.isDark());
}
Shadow DesktopChrome::fieldFocusGlow(const ThemePalette& palette) {
    return fieldFocusGlow(palette.isDark());
}
FilterAccent DesktopChrome::filterAccent(DesktopFilterKind kind, const ThemePalette& palette) {
    return filterAccent(kind, palette.isDark());
}

} // namespace brakenvale
