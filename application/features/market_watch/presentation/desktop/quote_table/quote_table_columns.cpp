#include "features/market_watch/presentation/desktop/quote_table/quote_table_columns.h"

#include <QFontMetricsF>

#include <algorithm>

namespace brakenvale {

namespace {

struct QuoteColumnRow {
    const char* id;
    const char* name;
    double width;
    double minWidth;
    bool numeric;
    const char* label;
    bool fits;
};

// id, arrangement name, base width, least width, numeric, header label, fitted to content.
constexpr QuoteColumnRow kQuoteColumnRows[] = {
    {"exchange", "EXCHANGE", 90, 90, false, "Exchange", true},
    {"symbol", "SYMBOL", 110, 110, false, "Symbol", true},
    {"netQty", "OPEN POSITION", 110, 100, true, "Open Position", false},
    {"buyQty", "BUY QTY", 80, 80, true, "Buy Qty", false},
    {"buyPrice", "BUY PRICE", 90, 90, true, "Buy Price", false},
    {"sellPrice", "SELL PRICE", 90, 90, true, "Sell Price", false},
    {"sellQty", "SELL QTY", 80, 80, true, "Sell Qty", false},
    {"netChange", "NET CHANGE", 95, 95, true, "Net Change", false},
    {"high", "HIGH", 80, 80, true, "High", false},
    {"low", "LOW", 80, 80, true, "Low", false},
    {"open", "OPEN", 80, 80, true, "Open", false},
    {"close", "CLOSE", 80, 80, true, "Close", false},
    {"ltp", "LTP", 80, 80, true, "LTP", false},
    {"netChangePercent", "NET CHG %", 90, 90, true, "Net Chg %", false},
    {"expiry", "EXPIRY", 80, 80, false, "Expiry", false},
    {"lut", "LUT", 140, 140, false, "LUT", false},
    {"strikePrice", "STRIKE PRICE", 100, 100, true, "STRIKE PRICE", false},
    {"lowerCkt", "LOWER CKT", 90, 90, true, "LOWER CKT", false},
    {"upperCkt", "UPPER CKT", 90, 90, true, "UPPER CKT", false},
    {"tbq", "TBQ", 90, 90, true, "TBQ", false},
    {"tsq", "TSQ", 90, 90, true, "TSQ", false},
};

const QHash<QString, TableColumnConfig>& quoteColumnConfigs() {
    static const QHash<QString, TableColumnConfig> configs = [] {
        QHash<QString, TableColumnConfig> out;
        for (const auto& r : kQuoteColumnRows)
            out.insert(QString::fromLatin1(r.id),
                       {r.width, r.minWidth, r.numeric, QString::fromLatin1(r.label), r.fits});
        return out;
    }();
    return configs;
}

} // namespace

const QList<ColumnItem>& TableColumnHelper::defaultColumns() {
    static const QList<ColumnItem> columns = [] {
        QList<ColumnItem> out;
        for (const auto& r : kQuoteColumnRows)
            out.push_back({QString::fromLatin1(r.id), QString::fromUtf8(r.name), true});
        return out;
    }();
    return columns;
}

std::optional<TableColumnConfig> TableColumnHelper::getConfig(const QString& id) {
    const auto& configs = quoteColumnConfigs();
    const auto it = configs.constFind(id);
    if (it == configs.constEnd())
        return std::nullopt;
    return *it;
}

QString TableColumnHelper::getLabel(const QString& id) {
    const auto c = getConfig(id);
    return c ? c->label : QString();
}

bool TableColumnHelper::isNumeric(const QString& id) {
    const auto c = getConfig(id);
    return c && c->isNumeric;
}

bool TableColumnHelper::fitsToContent(const QString& id) {
    const auto c = getConfig(id);
    return c && c->fitsToContent;
}

bool TableColumnHelper::isRequiredColumn(const QString& id) {
    return id == QLatin1String("exchange") || id == QLatin1String("symbol");
}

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
    list = ensureRequiredColumnsVisible(list);
    list.removeIf([](const ColumnItem& c) { return !c.isVisible || c.id == QLatin1String("arrow"); });
    return list;
}

double TableColumnHelper::calculateMinWidth(const QList<ColumnItem>& visible, const QHash<QString, double>& fitted,
                                            double fontSize) {
    double total = 0;
    for (const auto& c : visible) {
        if (const auto it = fitted.constFind(c.id); it != fitted.constEnd())
            total += *it;
        else if (const auto config = getConfig(c.id))
            total += fontSize / 13.0 * config->width;
    }
    return total;
}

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
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return font;
}

double TableColumnContentFit::measureTextWidth(const QString& text, const QFont& font) {
    if (text.isEmpty())
        return 0;
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace brakenvale
