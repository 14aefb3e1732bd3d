/*
 * Decides which columns the quote table shows and its least width, and turns stored font names
 * into fonts. An arrangement goes through resolveVisibleColumns, which adds or removes the
 * position column, forces the required ones on and then drops the hidden ones. calculateMinWidth
 * expects such a reduced list, since it does not look at isVisible itself. Which columns exist,
 * which are required and how wide they are comes from the column descriptions.
 */
#include "features/market_watch/presentation/desktop/quote_table/quote_table_columns.h"

#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"

#include "core/themes/open_sans.h"

#include <QFontMetricsF>

#include <algorithm>

namespace brakenvale {

const QList<ColumnItem>& TableColumnHelper::defaultColumns() {
    // Built on the first call and kept from then on, so the returned reference stays valid.
    static const QList<ColumnItem> columns = [] {
        QList<ColumnItem> out;
        for (const QuoteColumnDescription& d : quoteColumnDescriptions())
            out.push_back({QString(d.id), QString(d.name), true});
        return out;
    }();
    return columns;
}

bool TableColumnHelper::isRequiredColumn(const QString& id) {
    const QuoteColumnDescription* d = findQuoteColumn(id);
    return d && d->required;
}

// `isVisible` is the state before the click: only a shown required column is refused, so a hidden
// one can still be switched on.
bool TableColumnHelper::shouldBlockHide(const QString& id, bool isVisible) {
    return isVisible && isRequiredColumn(id);
}

QList<ColumnItem> TableColumnHelper::ensureRequiredColumnsVisible(const QList<ColumnItem>& columns) {
    QList<ColumnItem> out = columns;
    for (auto& c : out) {
        if (isRequiredColumn(c.id) && !c.isVisible)
            c = c.copyWith(std::nullopt, true);
    }
    return out;
}

QList<ColumnItem> TableColumnHelper::ensureNetQtyColumn(const QList<ColumnItem>& columns) {
    QList<ColumnItem> out = columns;
    bool present = false;
    // A position column already in the list keeps its place and its visibility; only a differing
    // name is replaced.
    for (auto& c : out) {
        if (c.id != kNetQtyId)
            continue;
        present = true;
        if (c.name != kNetQtyName)
            c = c.copyWith(kNetQtyName, std::nullopt);
    }
    if (present)
        return out;
    const auto symbol = std::find_if(out.begin(), out.end(), [](const ColumnItem& c) { return c.id == "symbol"; });
    // Right after the symbol, or first when there is none: with the symbol at index 1 the column
    // goes in at 2.
    const qsizetype at = symbol == out.end() ? 0 : (symbol - out.begin()) + 1;
    out.insert(at, ColumnItem{kNetQtyId, kNetQtyName, true});
    return out;
}

QList<ColumnItem> TableColumnHelper::resolveVisibleColumns(const QList<ColumnItem>& columns, bool isClient) {
    QList<ColumnItem> list = columns.isEmpty() ? defaultColumns() : columns;
    if (isClient)
        list = ensureNetQtyColumn(list);
    else
        list.removeIf([](const ColumnItem& c) { return c.id == kNetQtyId; });
    // Must come before the hidden columns are dropped, or a required column stored as hidden would
    // be lost.
    list = ensureRequiredColumnsVisible(list);
    list.removeIf([](const ColumnItem& c) { return !c.isVisible || c.id == QLatin1String("arrow"); });
    return list;
}

double TableColumnHelper::calculateMinWidth(const QList<ColumnItem>& visible, const QHash<QString, double>& fitted,
                                            double fontSize) {
    double total = 0;
    for (const auto& c : visible) {
        // A fitted width counts as it is. A described width holds at font size 13 and scales with
        // the font: 80 adds 160 at size 26. An id with neither adds nothing.
        if (const auto it = fitted.constFind(c.id); it != fitted.constEnd())
            total += *it;
        else if (const QuoteColumnDescription* d = findQuoteColumn(c.id))
            total += fontSize / 13.0 * d->width;
    }
    return total;
}

// Italic styles get the weight of their upright twins, as getTextStyle never slants; an unknown
// name counts as 400.
int TableTextStyleHelper::getFontWeight(const QString& styleName) {
    const QString s = styleName.toLower();
    if (s == QLatin1String("thin") || s == QLatin1String("thin italic"))
        return 100;
    if (s == QLatin1String("semibold") || s == QLatin1String("semibold italic"))
        return 600;
    if (s == QLatin1String("bold") || s == QLatin1String("bold italic"))
        return 700;
    return 400;
}

QString TableTextStyleHelper::requestedFamily(const QString& familyName) {
    const QString f = familyName.toLower();
    if (f == QLatin1String("airal"))
        return QStringLiteral("Arial");
    if (f == QLatin1String("monrope"))
        return QStringLiteral("Manrope");
    for (const char* named : {"Inter", "Lato", "Montserrat", "Nunito Sans", "Poppins", "Roboto"}) {
        if (f == QString::fromLatin1(named).toLower())
            return QString::fromLatin1(named);
    }
    return QStringLiteral("Open Sans");
}

QFont TableTextStyleHelper::getTextStyle(const QString& familyName, int weight, double pixelSize) {
    useOpenSans(); // the family asked for or its fallback
    QFont font;
    const QString family = requestedFamily(familyName);
    // Fontconfig picks the first installed family of the list: the face asked for, then a
    // metric twin (Arial), then the house sans.
    QStringList families{family};
    if (family == QLatin1String("Arial"))
        families << QStringLiteral("Liberation Sans");
    families << QStringLiteral("Open Sans") << QStringLiteral("DejaVu Sans");
    font.setFamilies(families);
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    font.setItalic(false);
    // Rounds to whole pixels (12.5 gives 13) and keeps at least 1, since Qt refuses a pixel size
    // of zero or less.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return font;
}

double TableColumnContentFit::measureTextWidth(const QString& text, const QFont& font) {
    if (text.isEmpty())
        return 0;
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace brakenvale
