#pragma once

#include "core/errors/result.h"
#include "features/settings_views/domain/client_breakdown_file_name.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::settings_views {

struct ClientBreakdownRow {
    QString label{};       // the symbol or exchange
    QString turnover{};    // as the server wrote it
    double fee = 0;        // the introducer fee
    QString brokerRate{};  // as the server wrote it
    QString brokerageType{}; // formatted ("Lot Wise")
    bool operator==(const ClientBreakdownRow&) const = default;
};

struct ClientBreakdownSection {
    QString title{};
    bool symbolBased = false;
    bool hasFooter = false;
    QList<ClientBreakdownRow> rows{};
    double feeTotal() const;
    bool operator==(const ClientBreakdownSection&) const = default;
};

// One client's broker fees for one broker and settlement period.
struct ClientBreakdown {
    QString brokerId{};
    QString clientName{};
    QList<ClientBreakdownSection> sections{};
    double totalBrokerFees() const; // every row of every section
    bool operator==(const ClientBreakdown&) const = default;
};

// The "/reports/broker-fees" reply: `status` none when the reply has none. A body that is no
// object reads as no sections; a refusal carries the text the user reads ("Exception: " first).
Result<ClientBreakdown> readClientBreakdownReply(std::optional<int> status, const QJsonValue& body, qint64 brokerId,
                                                 qint64 clientId);

// "PER_LOT" gives "Per Lot": split at runs of "_" and white space, each piece capitalised.
QString formatBrokerageType(const QString& type);

class ClientBreakdownRepository {
public:
    virtual ~ClientBreakdownRepository() = default;
    // The period only when it is 1 or more.
    virtual QCoro::Task<Result<ClientBreakdown>> getClientBreakdown(qint64 brokerId, qint64 clientId,
                                                                    std::optional<qint64> settlementPeriodId) = 0;
};

} // namespace brakenvale::settings_views
