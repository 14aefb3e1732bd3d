#pragma once

#include "core/errors/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::settings_views {

// One broker under the signed-in user, numbered by its place in the loaded list (from 1).
struct Broker {
    qint64 id = 0;
    int serialNumber = 0;
    QDateTime createdAt{};
    QString name{};
    QString username{};
    int clientsCount = 0;
    double totalBrokerage = 0;
    std::optional<QDateTime> updatedAt{};
    bool operator==(const Broker&) const = default;
};

// Every broker of one load, as one page.
struct BrokerListPage {
    QList<Broker> brokers{};
    int pageNumber = 1;
    int pageSize = 0;
    int totalRecordCount = 0;
    bool hasNextPage = false;
    bool operator==(const BrokerListPage&) const = default;
};

// One client a broker introduced, with the fee it brought in one settlement period.
struct BrokerClient {
    qint64 id = 0;
    QString clientName{};
    QString username{};
    double fee = 0;
    bool operator==(const BrokerClient&) const = default;
};

struct BrokerClientsPage {
    qint64 brokerProfileId = 0;
    QList<BrokerClient> clients{};
    int pageNumber = 1;
    int pageSize = 0;
    int totalRecordCount = 0;
    bool hasNextPage = false;
    double introducerFeeTotal = 0;
    bool operator==(const BrokerClientsPage&) const = default;
};

// Lenient readers: an integer as it is, another value by its text as a whole number, else the
// default (12.5, "12.0" and true give the default); a real from a number or its text, else 0.
int brokerLenientInt(const QJsonValue& value, int fallback);
double brokerLenientReal(const QJsonValue& value);

Broker brokerFromApiRecord(const QJsonObject& record, const QDateTime& now);
BrokerClient brokerClientFromApiRecord(const QJsonObject& record);

// One reply of "/brokers" or "/brokers/{id}/clients": a status outside 200..299, a body that is
// no object, "success" false or a "data" that is no object each fail with the text to show.
Result<BrokerListPage> readBrokerListReply(int status, const QJsonValue& body, const QDateTime& now);
Result<BrokerClientsPage> readBrokerClientsReply(int status, const QJsonValue& body, qint64 requestedBrokerId);

} // namespace brakenvale::settings_views
