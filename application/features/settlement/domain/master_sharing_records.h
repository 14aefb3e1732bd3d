#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "core/utils/decimal_amount.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>

namespace brakenvale {

// One root master an introducer brought in, with the introducer's exact share of it.
struct IntroducedMaster {
    qint64 rootMasterProfileId = 0;
    QString rootMasterUsername{};
    DecimalAmount sharePct{};
    qint64 downlineUserCount = 0;
    QString startedAt{};

    static IntroducedMaster fromJson(const QJsonObject& map);
    bool operator==(const IntroducedMaster&) const = default;
};

// One user of the sharing list: a root introducer (a third party outside the tree) or a master.
struct RootIntroducer {
    qint64 id = 0;
    qint64 authId = 0;
    QString username{};
    QString displayName{};
    QString name{};
    QString role{};
    bool isActive = false;
    // The server's count; below 1 it is the number of masters listed.
    qint64 introducedMasterCount = 0;
    QList<IntroducedMaster> introducedMasters{};

    static RootIntroducer fromJson(const QJsonObject& map);
    bool isMaster() const;
    bool isRootIntroducer() const;
    // The first non-empty of display name, name and username, each trimmed.
    QString displayLabel() const;
    // The display label with " (M)" for a master: how every dropdown of the screen shows and
    // finds users.
    QString listLabel() const;
    bool operator==(const RootIntroducer&) const = default;
};

struct CreateRootIntroducerParams {
    QString username{};
    QString password{}; // sent exactly as typed, never logged, never kept
    QString displayName{};
    QJsonObject toJson() const;
};

struct AssignRootMasterIntroducerParams {
    qint64 rootMasterId = 0;
    qint64 introducerProfileId = 0;
    DecimalAmount sharePct{};
    QJsonObject toJson() const;
    bool operator==(const AssignRootMasterIntroducerParams&) const = default;
};

struct UpdateRootMasterIntroducerParams {
    qint64 rootMasterId = 0;
    DecimalAmount sharePct{};
    QJsonObject toJson() const;
    bool operator==(const UpdateRootMasterIntroducerParams&) const = default;
};

// A share shown for editing: without decimals when whole, else two (10, 12.50), half away from zero.
QString masterSharePctText(const DecimalAmount& share);

// The checks made before a request; the message to show, or empty when the input may be sent.
QString createRootIntroducerInputError(const CreateRootIntroducerParams& params);
QString assignRootMasterInputError(const AssignRootMasterIntroducerParams& params);
QString updateRootMasterInputError(const UpdateRootMasterIntroducerParams& params);

// The four replies, judged by status first, then by the envelope (see the reader for the texts).
Result<QList<RootIntroducer>> readRootIntroducersReply(int status, const QJsonValue& body);
Result<RootIntroducer> readCreateRootIntroducerReply(int status, const QJsonValue& body);
Result<QString> readAssignRootMasterReply(int status, const QJsonValue& body);
Result<QString> readUpdateRootMasterReply(int status, const QJsonValue& body);

class SettlementMasterSharingRepository {
public:
    virtual ~SettlementMasterSharingRepository() = default;
    virtual QCoro::Task<Result<QList<RootIntroducer>>> getRootIntroducers() = 0;
    virtual QCoro::Task<Result<RootIntroducer>> createRootIntroducer(CreateRootIntroducerParams params) = 0;
    virtual QCoro::Task<Result<QString>> assignRootMasterIntroducer(AssignRootMasterIntroducerParams params) = 0;
    virtual QCoro::Task<Result<QString>> updateRootMasterIntroducer(UpdateRootMasterIntroducerParams params) = 0;
};

// The use cases: each one call into the repository it holds.
using GetRootIntroducers = RepositoryUseCase<SettlementMasterSharingRepository, QList<RootIntroducer>, NoParams,
                                             &SettlementMasterSharingRepository::getRootIntroducers>;
using CreateRootIntroducer =
    RepositoryUseCase<SettlementMasterSharingRepository, RootIntroducer, CreateRootIntroducerParams,
                      &SettlementMasterSharingRepository::createRootIntroducer>;
using AssignRootMasterIntroducer =
    RepositoryUseCase<SettlementMasterSharingRepository, QString, AssignRootMasterIntroducerParams,
                      &SettlementMasterSharingRepository::assignRootMasterIntroducer>;
using UpdateRootMasterIntroducer =
    RepositoryUseCase<SettlementMasterSharingRepository, QString, UpdateRootMasterIntroducerParams,
                      &SettlementMasterSharingRepository::updateRootMasterIntroducer>;

} // namespace brakenvale
