/*
 * Translates the filter values of each trading list into one parameter object for an export
 * request. Most lists go through one shared coroutine that fills in dates, exchange, symbol and
 * order type; net position and user-wise P/L build their own, because they treat ids and dates
 * differently. Filters that count as empty leave their fields untouched. Looking up an exchange id
 * is the one step that may suspend.
 */
#include "core/export/admin_trading_export_filter_mapper.h"

namespace brakenvale {

namespace {

QString apiDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Both missing: today; one missing: that day alone; a reversed pair is put in order.
std::pair<QDate, QDate> orderListRange(std::optional<QDate> start, std::optional<QDate> end, QDate today) {
    if (!start && !end)
        return {today, today};
    const QDate a = start.value_or(*end);
    const QDate b = end.value_or(*start);
    return a <= b ? std::pair{a, b} : std::pair{b, a};
}

// Sets either the symbol id or the symbol name, not both. With the filter "GOLD", an option GOLD
// with id 7 gives symbolIds {7}; an option with id 0, or no such option, gives symbols {"GOLD"}.
void applySymbol(AdminTradingExportParams& p, const std::optional<QString>& symbol,
                 const QList<ExportSymbolOption>& options) {
    if (AdminTradingExportFilterMapper::isEmptyFilter(symbol))
        return;
    const QString name = symbol->trimmed();
    for (const auto& option : options) {
        // The option text is compared exactly, case included, and only the filter value is
        // trimmed.
        if (option.symbol == name) {
            if (option.symbolId >= 1) {
                p.symbolIds = {option.symbolId};
                return;
            }
            // The first option with this name decides; a later duplicate with a usable id is not
            // looked at.
            break;
        }
    }
    p.symbols = {name};
}

} // namespace

// The resolver may be empty, in which case exchanges go by name only. The today function must be
// set, since it is called without a check and an empty std::function throws.
AdminTradingExportFilterMapper::AdminTradingExportFilterMapper(ExchangeIdResolver resolveExchangeId, Today today)
    : m_resolveExchangeId(std::move(resolveExchangeId)), m_today(std::move(today)) {}

bool AdminTradingExportFilterMapper::isEmptyFilter(const Text& value) {
    if (!value)
        return true;
    const QString t = value->trimmed();
    return t.isEmpty() || t.compare(QStringLiteral("all"), Qt::CaseInsensitive) == 0;
}

// Two spellings are compared: u with separators turned into "-", and c with them removed. "sl_m"
// gives u "SL-M" and c "SLM", so the result is "SL-M"; "stop loss" gives c "STOPLOSS", so "SL". An
// unknown "good till" comes back as "GOOD-TILL".
QString AdminTradingExportFilterMapper::orderTypeForServer(const QString& value) {
    QString u = value.trimmed().toUpper();
    for (QChar& ch : u) {
        if (ch.isSpace() || ch == QLatin1Char('_'))
            ch = QLatin1Char('-');
    }
    QString c = u;
    c.remove(QLatin1Char('-'));
    if (c == QLatin1String("MARKET"))
        return QStringLiteral("MARKET");
    if (c == QLatin1String("LIMIT"))
        return QStringLiteral("LIMIT");
    if (c == QLatin1String("SLM") || u == QLatin1String("SL-M"))
        return QStringLiteral("SL-M");
    if (c == QLatin1String("SLL") || u == QLatin1String("SL-L"))
        return QStringLiteral("SL-L");
    if (c == QLatin1String("SL") || c == QLatin1String("STOPLOSS") || c == QLatin1String("STOP"))
        return QStringLiteral("SL");
    return u;
}

QString AdminTradingExportFilterMapper::formatForServer(const QString& format) {
    const QString f = format.trimmed().toLower();
    return f == QLatin1String("excel") || f == QLatin1String("xlsx") ? QStringLiteral("xlsx") : QStringLiteral("pdf");
}

// The parameters are taken by value on purpose of lifetime: the callers return this task without
// awaiting it, so their own arguments are gone while it may still be suspended, and the coroutine
// needs its own copies. The resolver stays a member, so the mapper must outlive the lookup.
QCoro::Task<AdminTradingExportParams> AdminTradingExportFilterMapper::common(
    QString type, Date start, Date end, Text exchange, QString format, Text orderType,
    std::optional<int> profileId, Text symbol, Options symbolOptions) {
    AdminTradingExportParams p;
    p.type = type;
    p.format = formatForServer(format);
    const auto [from, to] = orderListRange(start, end, m_today());
    p.from = apiDate(from);
    p.to = apiDate(to);
    p.profileId = profileId;
    if (!isEmptyFilter(exchange)) {
        const QString name = exchange->trimmed();
        // The name is sent in any case; the id is added only when the lookup gives one of at least
        // 1.
        p.exchangeNames = {name};
        const int id = m_resolveExchangeId ? co_await m_resolveExchangeId(name) : 0;
        if (id >= 1)
            p.exchangeIds = {id};
    }
    applySymbol(p, symbol, symbolOptions);
    if (!isEmptyFilter(orderType))
        p.orderTypes = {orderTypeForServer(*orderType)};
    co_return p;
}

QCoro::Task<AdminTradingExportParams> AdminTradingExportFilterMapper::forRejectionLogs(
    Date end, Text exchange, QString format, std::optional<int> profileId, Date start, Text symbol) {
    // The empty order type leaves that filter unset, and the empty option list means the symbol
    // always goes by name.
    return common(QStringLiteral("rejection_logs"), start, end, exchange, format, {}, profileId, symbol, {});
}

QCoro::Task<AdminTradingExportParams> AdminTradingExportFilterMapper::forCancelledOrders(
    Date end, Text exchange, QString format, std::optional<int> profileId, Date start, Text symbol) {
    return common(QStringLiteral("cancelled_orders"), start, end, exchange, format, {}, profileId, symbol, {});
}

QCoro::Task<AdminTradingExportParams> AdminTradingExportFilterMapper::forPendingOrders(
    Text exchange, QString format, Text orderType, std::optional<int> profileId, Text symbol) {
    // Read once and used for both ends, so the range is a single day even if midnight passes in
    // between.
    const QDate today = m_today();
    return common(QStringLiteral("pending_orders"), today, today, exchange, format, orderType, profileId, symbol, {});
}

QCoro::Task<AdminTradingExportParams> AdminTradingExportFilterMapper::forDeals(
    Date end, Text exchange, QString format, Text orderType, std::optional<int> profileId, Date start,
    Text symbol, Options symbolOptions) {
    // Passes the filter bar's options on, so a known symbol can be sent by id.
    return common(QStringLiteral("deals"), start, end, exchange, format, orderType, profileId, symbol, symbolOptions);
}

QCoro::Task<AdminTradingExportParams> AdminTradingExportFilterMapper::forTrades(
    Date end, Text exchange, QString format, Text orderType, std::optional<int> profileId, Date start,
    Text symbol, Options symbolOptions) {
    return common(QStringLiteral("trades"), start, end, exchange, format, orderType, profileId, symbol, symbolOptions);
}

// Sets no dates. Ids given directly take precedence over texts: a usable exchange id skips both
// the name and the lookup, and a usable symbol id skips the symbol text.
QCoro::Task<AdminTradingExportParams> AdminTradingExportFilterMapper::forNetPosition(
    Text exchange, std::optional<int> exchangeId, QString format, std::optional<int> profileId, Text symbol,
    std::optional<int> symbolId, Options symbolOptions) {
    AdminTradingExportParams p;
    p.type = QStringLiteral("net_position");
    p.format = formatForServer(format);
    p.profileId = profileId;
    if (exchangeId && *exchangeId >= 1) {
        p.exchangeIds = {*exchangeId};
    } else if (!isEmptyFilter(exchange)) {
        const QString name = exchange->trimmed();
        p.exchangeNames = {name};
        // Without a resolver the id is 0, so the exchange is identified by name alone.
        const int id = m_resolveExchangeId ? co_await m_resolveExchangeId(name) : 0;
        if (id >= 1)
            p.exchangeIds = {id};
    }
    if (symbolId && *symbolId >= 1)
        p.symbolIds = {*symbolId};
    else
        applySymbol(p, symbol, symbolOptions);
    co_return p;
}

// The dates are texts here and are only trimmed: they are not parsed, put in order or replaced by
// today, and a blank one is left unset. Being static, it needs neither the resolver nor the clock.
AdminTradingExportParams AdminTradingExportFilterMapper::forUserWisePnl(Text endDate, QString format,
                                                                        std::optional<int> profileId, Text startDate) {
    AdminTradingExportParams p;
    p.type = QStringLiteral("user_wise_pnl");
    p.format = formatForServer(format);
    const auto trimmed = [](const Text& t) -> Text {
        if (!t || t->trimmed().isEmpty())
            return std::nullopt;
        return t->trimmed();
    };
    p.from = trimmed(startDate);
    p.to = trimmed(endDate);
    p.profileId = profileId;
    return p;
}

} // namespace brakenvale
