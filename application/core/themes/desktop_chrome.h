#pragma once

#include "core/themes/box_shadow.h"

#include <QColor>
#include <QString>
#include <QStringView>

namespace brakenvale {

class ThemePalette;

enum class DesktopFilterKind { date, user, exchange, symbol, type, generic };

// "DesktopFilterKind.date" and so on.
QString toString(DesktopFilterKind kind);

// The icons of the filter accents, named as in the Material icon set (rounded variants).
enum class FilterIcon { calendarMonth, person, accountBalance, ssidChart, swapHoriz, filterList };

// The Material name of the icon ("calendar_month", ...).
QString materialName(FilterIcon icon);

struct FilterAccent {
    QColor background{};
    QColor accent{};
    FilterIcon icon = FilterIcon::filterList;

    bool operator==(const FilterAccent&) const = default;
};

// Shadows, focus glow and filter accents of the desktop controls.
class DesktopChrome {
public:
    static Shadow cardShadow(bool dark);
    static Shadow menuShadow(bool dark);
    static Shadow fieldFocusGlow(bool dark);
    // The same in the theme of `palette`.
    static Shadow cardShadow(const ThemePalette& palette);
    static Shadow menuShadow(const ThemePalette& palette);
    static Shadow fieldFocusGlow(const ThemePalette& palette);

    // The kind of a filter control from its label: lower-cased plain substring tests in a
    // fixed order, so "Total" (it holds "to") is a date filter.
    static DesktopFilterKind filterKindFor(QStringView label);

    static FilterAccent filterAccent(DesktopFilterKind kind, bool dark);
    static FilterAccent filterAccent(DesktopFilterKind kind, const ThemePalette& palette);
};

} // namespace brakenvale
