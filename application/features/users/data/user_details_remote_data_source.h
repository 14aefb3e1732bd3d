#pragma once

#include "features/users/domain/user_details.h"
#include "features/users/domain/user_details_read_cache.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <memory>

namespace brakenvale {

struct ApiFormData;

class Api;
class ApiType;

// One read of a user's details, shared by everyone who asks for that user while it runs.
class UserDetailsFlight : public QObject {
    Q_OBJECT
public:
    struct Read {
        QJsonObject rawData{};
        UserDetailsDataModel model{};
    };
    std::optional<Result<Read>> result;

Q_SIGNALS:
    void finished();
};

// One user's details over the request layer, read once: at most one read in flight per user id
// (trimmed), and a finished read kept until it is cleared, so the many screens that open one user
// together cost one request. A failed read leaves the cache; a clear while a read runs lets its
// waiters have it and the next caller start afresh, and the failed read then removes only its own
// entry. Every successful section save clears the user's entry, so the next read shows what was
// saved. Failures carry the bare reason; the repository words them.
class UserDetailsRemoteDataSource : public QObject, public UserDetailsReadCache {
    Q_OBJECT
public:
    UserDetailsRemoteDataSource(ApiType& api, const Api& endpoints, QObject* parent = nullptr)
        : QObject(parent), m_api(api), m_endpoints(endpoints) {}

    // None when the reply names no section and holds none.
    QCoro::Task<Result<std::optional<UserDetailsForEdit>>> getUserDetailsForEdit(QString userId,
                                                                                 bool forceRefresh = false);
    QCoro::Task<> preloadDetails(QString userId) override;
    QCoro::Task<> refreshDetails(QString userId);
    void clearDetailsCache(const QString& userId) override;
    void watchSaves(QObject* receiver, std::function<void(const QString& userId)> saved) override;
    // The session's end: every user's entry goes.
    void clearAll() { m_cache.clear(); }
    bool isCached(const QString& userId) const { return m_cache.contains(userId.trimmed()); }

    QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> getExchangeAllow(QString userId);
    // A parent's personal details, trigger settings, exchange settings and brokerage floors; none
    // when it has none of them.
    QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>> getParentConstraints(QString userId,
                                                                                          bool forceRefresh = false);

    // PATCH "/users/{id}/sections/{key}" with {"payload": ...}; trigger settings go as JSON text
    // ("content-type: text/plain").
    QCoro::Task<Result<Unit>> updateSection(QString userId, UserSectionUpdate update);
    // A brokerage save (validated), then the user's details read afresh: the save stands even when
    // that read fails, which the outcome carries on its own.
    QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerageSection(QString userId, QJsonObject payload);

    QCoro::Task<Result<RentalQuota>> getRentalQuota(QString userId);
    QCoro::Task<Result<Unit>> updateRentalQuota(QString userId, UpdateRentalQuotaRequest request);
    QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>>
    importSpreadSettingsCsv(QString exchangeName, QString filePath, QString userId);

    // The spread import's exchange code of an exchange's display name ("Comex Future" gives
    // "COMEX_FUTURE", "CE/PE" stays).
    static QString spreadExchangeCode(const QString& exchangeName);
    // The multipart body of a spread settings import, for a user or a draft: the file (sent as
    // "text/csv" when its name ends in ".csv", else as plain bytes) and the exchange's code.
    static ApiFormData spreadImportForm(const QString& fileName, QByteArray bytes, const QString& exchangeCode);

Q_SIGNALS:
    // A section of the user was saved (a sharing, a setting, an edit's step): the screens open on
    // that user read it again.
    void sectionSaved(const QString& userId);

private:
    QCoro::Task<Result<UserDetailsFlight::Read>> fetchCached(QString userId);
    QCoro::Task<> runRead(QString key, std::shared_ptr<UserDetailsFlight> flight);

    ApiType& m_api;
    const Api& m_endpoints;
    QHash<QString, std::shared_ptr<UserDetailsFlight>> m_cache;
};

} // namespace brakenvale
