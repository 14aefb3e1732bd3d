#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// The order as it stood before or after one modification.
struct TradeLogOrderSnapshot {
    QString orderType{}; // display form ("Limit", "Market", "SL", "SL-M", or as sent)
    double price = 0;
    double quantity = 0;
    QString status{};
    QString blockedMargin{}; // the text form of what was sent
    bool convertedToMarket = false;
    bool operator==(const TradeLogOrderSnapshot&) const = default;
};

struct TradeLogModifiedByUser {
    qint64 id = 0;
    qint64 profileId = 0;
    QString username{};
    QString firstName{};
    QString lastName{};
    bool operator==(const TradeLogModifiedByUser&) const = default;
};

struct TradeLogChange {
    QString field{};
    std::optional<QString> from{};
    std::optional<QString> to{};
    bool operator==(const TradeLogChange&) const = default;
};

// One modification of an order, as the trade log lists it.
struct TradeLog {
    QString id{};
    QString eventId{};
    QString action{};
    qint64 orderId = 0;
    qint64 clientProfileId = 0;
    QString clientUsername{};
    QString exchange{};
    QString symbol{};
    QString symbolTitle{};
    QString side{};
    QString orderType{};
    double oldQty = 0;
    double qty = 0;
    double oldPrice = 0;
    double price = 0;
    QDateTime timestamp{};
    QString modifiedByUsername{};
    TradeLogOrderSnapshot before{};
    TradeLogOrderSnapshot after{};
    QList<TradeLogChange> changes{};
    TradeLogModifiedByUser modifiedByUser{};

    // A record read leniently; `now` stands in for a time that does not read.
    static TradeLog fromApiRecord(const QJsonObject& record, const QDateTime& now = QDateTime::currentDateTime());
    bool operator==(const TradeLog&) const = default;
};

struct TradeLogPage {
    QList<TradeLog> records{};
    int totalRecordCount = 0;
    int pageNumber = 1;
    int pageSize = 20;
    bool hasNextPage = false;
    // None when "data" is no object.
    static std::optional<TradeLogPage> fromApiRoot(const QJsonObject& root);
};

// The row of the symbol-wise trade list of the symbol-wise profit-and-loss report. No server
// reply is read into it yet; it is fixed here so that its source and readers agree.
struct SymbolTradeLog {
    QString sequence{};
    QString userName{};
    QString clientName{};
    QString exchange{};
    QString symbol{};
    QString side{};
    QString orderType{};
    double quantity = 0;
    double lotSize = 0;
    double amount = 0;
    QString tradeType{};
    double price = 0;
    double brokerage = 0;
    double netPrice = 0;
    QString orderTime{};
    QString tradeTime{};
    double profitLoss = 0;
    bool operator==(const SymbolTradeLog&) const = default;
};

namespace trade_logs {
// "Limit", "Market", "SL", "SL-M" for the known types (trimmed, any case); any other text as
// sent; empty for none or blank.
QString formatOrderType(const QJsonValue& value);
// The lenient real reader: a number as it is, a text read as a real (0 when it does not read).
double parseDouble(const QJsonValue& value);
// A figure of the details dialog: its shortest text, with ".0" for a whole value (10.0, 12.5).
QString detailsNumber(double value);
// The records of `user`, `exchange` and `symbol` ("All" or empty: any), compared without case.
bool matches(const TradeLog& record, const QString& user, const QString& exchange, const QString& symbol);
// The users the records name: trimmed, without empty ones and "All", sorted, once each.
QStringList usersOf(const QList<TradeLog>& records);
} // namespace trade_logs

} // namespace brakenvale
