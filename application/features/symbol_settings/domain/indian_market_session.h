#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::symbol_settings {

// The server's session with the outside broker's market data for the Indian exchanges. The
// client only shows it and hands the server a fresh broker request token, which it never keeps.
struct IndianMarketSessionCurrent {
    bool hasAccessToken = false; // only a JSON true
    QString lastError{};
    std::optional<QDateTime> updatedAt{}; // local time
    std::optional<qint64> updatedByUserId{};
    QString updatedByUsername{};

    static IndianMarketSessionCurrent fromJson(const QJsonObject& json);
    bool operator==(const IndianMarketSessionCurrent&) const = default;
};

struct IndianMarketSessionHistoryItem {
    qint64 id = 0;
    QString action{};
    QString message{};
    bool hasAccessToken = false;
    QString lastError{};
    std::optional<QDateTime> createdAt{};
    std::optional<qint64> updatedByUserId{};
    QString updatedByUsername{};

    static IndianMarketSessionHistoryItem fromJson(const QJsonObject& json);
    bool operator==(const IndianMarketSessionHistoryItem&) const = default;
};

struct IndianMarketSessionStatus {
    std::optional<IndianMarketSessionCurrent> current{};
    QList<IndianMarketSessionHistoryItem> history{}; // the objects of "history", in order

    static IndianMarketSessionStatus fromJson(const QJsonObject& data);
    bool operator==(const IndianMarketSessionStatus&) const = default;
};

class IndianMarketSessionRemoteDataSource {
public:
    virtual ~IndianMarketSessionRemoteDataSource() = default;
    // The session and its last three events.
    virtual QCoro::Task<Result<IndianMarketSessionStatus>> fetchStatus() = 0;
    // Hands the server a broker request token (trimmed by the caller); the text to show.
    virtual QCoro::Task<Result<QString>> updateSession(QString requestToken) = 0;
};

} // namespace brakenvale::symbol_settings
