#pragma once

#include "core/export/admin_trading_export_params.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

namespace brakenvale {

// A symbol option of a list's filter bar as an export reads it: the symbol text and its numeric
// id (the filter bars' own option, with its title, is the account stream's SymbolFilterOption).
struct ExportSymbolOption {
    QString symbol{};
    int symbolId = 0;
};

// Turns a trading list's filter values into export parameters. Exchange ids may have to be
// fetched, hence the tasks. A filter value is empty when missing, blank or "all" in any case.
class AdminTradingExportFilterMapper {
public:
    // The id of an exchange by its trimmed name (below 1: unknown).
    using ExchangeIdResolver = std::function<QCoro::Task<int>(QString name)>;
    using Today = std::function<QDate()>;

    AdminTradingExportFilterMapper(ExchangeIdResolver resolveExchangeId, Today today);

    using Text = std::optional<QString>;
    using Date = std::optional<QDate>;
    using Options = QList<ExportSymbolOption>;

    QCoro::Task<AdminTradingExportParams> forRejectionLogs(Date end, Text exchange, QString format, std::optional<int> profileId, Date start, Text symbol);
    QCoro::Task<AdminTradingExportParams> forCancelledOrders(Date end, Text exchange, QString format, std::optional<int> profileId, Date start, Text symbol);
    QCoro::Task<AdminTradingExportParams> forPendingOrders(Text exchange, QString format, Text orderType, std::optional<int> profileId, Text symbol);
    QCoro::Task<AdminTradingExportParams> forDeals(Date end, Text exchange, QString format, Text orderType, std::optional<int> profileId, Date start, Text symbol, Options symbolOptions);
    QCoro::Task<AdminTradingExportParams> forTrades(Date end, Text exchange, QString format, Text orderType, std::optional<int> profileId, Date start, Text symbol, Options symbolOptions = {});
    QCoro::Task<AdminTradingExportParams> forNetPosition(Text exchange, std::optional<int> exchangeId, QString format, std::optional<int> profileId, Text symbol, std::optional<int> symbolId, Options symbolOptions);
    static AdminTradingExportParams forUserWisePnl(Text endDate, QString format, std::optional<int> profileId, Text startDate);

    static bool isEmptyFilter(const Text& value);
    // "MARKET", "LIMIT", "SL-M", "SL-L", "SL", or the value upper-cased with blanks and "_" as "-".
    static QString orderTypeForServer(const QString& value);
    // "xlsx" for "excel" or "xlsx" (trimmed, any case), else "pdf".
    static QString formatForServer(const QString& format);

private:
    QCoro::Task<AdminTradingExportParams> common(QString type, Date start, Date end, Text exchange, QString format,
                                                 Text orderType, std::optional<int> profileId, Text symbol,
                                                 Options symbolOptions);

    ExchangeIdResolver m_resolveExchangeId;
    Today m_today;
};

} // namespace brakenvale
