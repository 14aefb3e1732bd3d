#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One column of the quote table's arrangement: its id (the key of its configuration, cell and
// sort), the name the arrangement dialog shows, and whether it is shown.
struct ColumnItem {
    QString id{};
    QString name{};
    bool isVisible = true;

    ColumnItem copyWith(std::optional<QString> newName, std::optional<bool> visible) const {
        return {id, newName.value_or(name), visible.value_or(isVisible)};
    }
    bool operator==(const ColumnItem&) const = default;
};

// The rules of the quote table's columns (each column's own is its description,
// quote_column_description.h): who sees which column, the table's least width. Pure functions of
// their arguments.
class TableColumnHelper {
public:
    static constexpr QLatin1StringView kNetQtyId{"netQty"};
    static constexpr QLatin1StringView kNetQtyName{"OPEN POSITION"};

    // Every described column in its default order, all visible.
    static const QList<ColumnItem>& defaultColumns();
    static bool isRequiredColumn(const QString& id);
    static int requiredColumnCount() { return 2; }
    static bool shouldBlockHide(const QString& id, bool isVisible);
    static QList<ColumnItem> ensureRequiredColumnsVisible(const QList<ColumnItem>& columns);
    static QList<ColumnItem> ensureNetQtyColumn(const QList<ColumnItem>& columns);
    static QList<ColumnItem> resolveVisibleColumns(const QList<ColumnItem>& columns, bool isClient);
    static double calculateMinWidth(const QList<ColumnItem>& visible, const QHash<QString, double>& fitted,
                                    double fontSize);
};

// The font settings' names turned into fonts. The named families the table offers are
// downloadable faces elsewhere; here a family that is not installed falls back to the closest
// installed one (Arial to Liberation Sans, Manrope and the other sans faces to the house sans),
// while the stored names stay as the user picked them.
class TableTextStyleHelper {
public:
    static int getFontWeight(const QString& styleName);
    // The font of a family name of the font settings at `weight` and `pixelSize`, always upright.
    static QFont getTextStyle(const QString& familyName, int weight, double pixelSize);
    // The family the name asks for before any fallback ("Arial" for "Airal", "Manrope" for
    // "Monrope", "Open Sans" for "Gilroy", "Open Sans" and anything unknown).
    static QString requestedFamily(const QString& familyName);
};

// Single-line text widths for the content-fit columns.
class TableColumnContentFit {
public:
    static double measureTextWidth(const QString& text, const QFont& font);
};

} // namespace brakenvale
