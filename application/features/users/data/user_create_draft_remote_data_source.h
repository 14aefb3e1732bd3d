/*
 * Declares the calls that build up a user draft on the server, as an interface and its
 * implementation over the API client. A draft is created first; its id then goes with each section
 * save, the spread import, validation and submission. The repository works against the interface
 * alone, so another implementation can take the place of this one. Here the section saves share
 * one private coroutine, and creation, validation and submission share another.
 */
#pragma once

#include "core/errors/result.h"
#include "features/users/domain/user_create_draft.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

namespace brakenvale {

// Only references to these two are kept here, so their full definitions are needed just in the
// source file.
class Api;
class ApiType;

// The draft interface's requests. Every call answers the draft of the reply (the import, the
// draft and its count) or the reason it failed: the server's message, else the call's fallback
// text (with the status in parentheses outside 2xx). Section bodies arrive built.
class UserCreateDraftRemoteDataSource {
public:
    virtual ~UserCreateDraftRemoteDataSource() = default;
    virtual QCoro::Task<Result<UserCreateDraft>> createDraft(QString currentStep, QString role) = 0;
    // The section saves share one signature, because the repository keeps pointers to them in a
    // table and calls them through one type. A save with other parameters would not fit there.
    virtual QCoro::Task<Result<UserCreateDraft>> savePersonalDetailsSection(QJsonObject body, QString draftId) = 0;
    virtual QCoro::Task<Result<UserCreateDraft>> saveTriggerSettingsSection(QJsonObject body, QString draftId) = 0;
    virtual QCoro::Task<Result<UserCreateDraft>> saveProfitLossSharingSection(QJsonObject body, QString draftId) = 0;
    virtual QCoro::Task<Result<UserCreateDraft>> saveExchangeAllowSection(QJsonObject body, QString draftId) = 0;
    virtual QCoro::Task<Result<UserCreateDraft>> saveExchangeSettingsSection(QJsonObject body, QString draftId) = 0;
    virtual QCoro::Task<Result<UserCreateDraft>> saveHighLowTradeLimitSection(QJsonObject body, QString draftId) = 0;
    virtual QCoro::Task<Result<UserCreateDraft>> saveBrokerageSettingsSection(QJsonObject body, QString draftId) = 0;
    virtual QCoro::Task<Result<UserCreateDraft>> saveTradeSettingsSection(QJsonObject body, QString draftId) = 0;
    virtual QCoro::Task<Result<UserCreateDraft>> saveClientBrokerFeesSection(QJsonObject body, QString draftId) = 0;
    virtual QCoro::Task<Result<UserCreateDraft>> validateDraft(QString draftId) = 0;
    // The repository tells its create watchers after this call alone.
    virtual QCoro::Task<Result<UserCreateDraft>> submitDraft(QString draftId) = 0;
    // `exchangeCode` is the interface's code ("COMEX_FUTURE"); an empty file name fails with
    // "Invalid CSV file path." before any request.
    virtual QCoro::Task<Result<SpreadSettingsImportResult>>
    importSpreadSettingsCsv(QString draftId, QString exchangeCode, QString filePath) = 0;
};

class UserCreateDraftRemoteDataSourceImpl final : public UserCreateDraftRemoteDataSource {
public:
    // Both references must outlive this object: it owns neither, and the calls use them to build
    // and send their requests.
    UserCreateDraftRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<UserCreateDraft>> createDraft(QString currentStep, QString role) override;
    QCoro::Task<Result<UserCreateDraft>> savePersonalDetailsSection(QJsonObject body, QString draftId) override;
    QCoro::Task<Result<UserCreateDraft>> saveTriggerSettingsSection(QJsonObject body, QString draftId) override;
    QCoro::Task<Result<UserCreateDraft>> saveProfitLossSharingSection(QJsonObject body, QString draftId) override;
    QCoro::Task<Result<UserCreateDraft>> saveExchangeAllowSection(QJsonObject body, QString draftId) override;
    QCoro::Task<Result<UserCreateDraft>> saveExchangeSettingsSection(QJsonObject body, QString draftId) override;
    QCoro::Task<Result<UserCreateDraft>> saveHighLowTradeLimitSection(QJsonObject body, QString draftId) override;
    QCoro::Task<Result<UserCreateDraft>> saveBrokerageSettingsSection(QJsonObject body, QString draftId) override;
    QCoro::Task<Result<UserCreateDraft>> saveTradeSettingsSection(QJsonObject body, QString draftId) override;
    QCoro::Task<Result<UserCreateDraft>> saveClientBrokerFeesSection(QJsonObject body, QString draftId) override;
    QCoro::Task<Result<UserCreateDraft>> validateDraft(QString draftId) override;
    QCoro::Task<Result<UserCreateDraft>> submitDraft(QString draftId) override;
    QCoro::Task<Result<SpreadSettingsImportResult>> importSpreadSettingsCsv(QString draftId, QString exchangeCode,
                                                                            QString filePath) override;

private:
    // Sends a section save as an update; the section key ends up in the URL, the fallback in the
    // failure text. Three of the parameters are plain strings, so a swapped order would still
    // compile.
    QCoro::Task<Result<UserCreateDraft>> saveDraftSection(QJsonObject body, QString draftId, QString fallback,
                                                          QString sectionKey);
    // Sends creation, validation and submission as posts. The import is not among them, as it
    // sends a multipart form.
    QCoro::Task<Result<UserCreateDraft>> postDraft(QString url, QJsonObject body, QString fallback);

    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
