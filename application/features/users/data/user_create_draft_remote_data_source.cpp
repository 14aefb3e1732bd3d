/*
 * Sends the requests of a user draft and reads each reply into a draft or a failure. Section saves
 * go through saveDraftSection as updates, creation, validation and submission through postDraft as
 * posts; both await the reply and hand it to draftFromReply, which checks the envelope before
 * parsing. The CSV import goes its own way, because it must check and read a local file first and
 * its result carries a count besides the draft. No draft is remembered between calls: its id comes
 * in with each call after creation.
 */
#include "features/users/data/user_create_draft_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/users/data/user_create_draft_model.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/data/users_endpoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brakenvale {

namespace {

// The envelope check comes first, since parseUserCreateDraftData looks only at the content and
// would not notice a refused reply that happens to hold a "data" object.
Result<UserCreateDraft> draftFromReply(const ApiResponse& reply, const QString& fallback) {
    const Result<QJsonObject> root = userCreateDraftReplyRoot(reply.status(), reply.data, fallback);
    if (root.isFailure())
        return root.failure();
    return parseUserCreateDraftData(root.value());
}

} // namespace

// The arguments are taken by value and so live in the coroutine's frame: the fallback is needed
// after the wait, when the caller's own strings may be gone.
QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRemoteDataSourceImpl::postDraft(QString url, QJsonObject body,
                                                                                    QString fallback) {
    auto request = m_api.postApi(std::move(url), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return draftFromReply(reply, fallback);
}

// The draft id and section key go into the URL before the first wait, and the body is sent as it
// came. After the wait only the reply and the fallback are used, no member.
QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRemoteDataSourceImpl::saveDraftSection(QJsonObject body,
                                                                                           QString draftId,
                                                                                           QString fallback,
                                                                                           QString sectionKey) {
    auto request = m_api.updateSpecificApi(UsersEndpoints(m_endpoints).userCreateDraftSection(draftId, sectionKey),
                                           QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return draftFromReply(reply, fallback);
}

// A new draft always starts on the personal details, whatever step the caller names.
QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRemoteDataSourceImpl::createDraft(QString /*currentStep*/,
                                                                                      QString role) {
    // Not a coroutine itself: it returns the task of postDraft, whose frame owns the URL, the body
    // and the fallback by then.
    return postDraft(UsersEndpoints(m_endpoints).userCreateDrafts(),
                     QJsonObject{{"role", role}, {"current_step", QStringLiteral("personal_details")}},
                     QStringLiteral("Failed to create user draft."));
}

// This and the following section saves differ only in two texts: the fallback for a failure
// without a server message, and the section key that goes into the URL.
QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRemoteDataSourceImpl::savePersonalDetailsSection(QJsonObject body,
                                                                                                     QString draftId) {
    return saveDraftSection(std::move(body), std::move(draftId), QStringLiteral("Failed to save personal details."),
                            QStringLiteral("personal_details"));
}

QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRemoteDataSourceImpl::saveTriggerSettingsSection(QJsonObject body,
                                                                                                     QString draftId) {
    return saveDraftSection(std::move(body), std::move(draftId), QStringLiteral("Failed to save trigger settings."),
                            QStringLiteral("trigger_settings"));
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRemoteDataSourceImpl::saveProfitLossSharingSection(QJsonObject body, QString draftId) {
    return saveDraftSection(std::move(body), std::move(draftId),
                            QStringLiteral("Failed to save profit & loss sharing."),
                            QStringLiteral("profit_loss_sharing"));
}

QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRemoteDataSourceImpl::saveExchangeAllowSection(QJsonObject body,
                                                                                                   QString draftId) {
    return saveDraftSection(std::move(body), std::move(draftId),
                            QStringLiteral("Failed to save exchange allow settings."),
                            QStringLiteral("exchange_allow"));
}

QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRemoteDataSourceImpl::saveExchangeSettingsSection(QJsonObject body,
                                                                                                      QString draftId) {
    return saveDraftSection(std::move(body), std::move(draftId), QStringLiteral("Failed to save exchange settings."),
                            QStringLiteral("exchange_settings"));
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRemoteDataSourceImpl::saveHighLowTradeLimitSection(QJsonObject body, QString draftId) {
    return saveDraftSection(std::move(body), std::move(draftId), QStringLiteral("Failed to save high low trade limit."),
                            QStringLiteral("high_low_trade_limit"));
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRemoteDataSourceImpl::saveBrokerageSettingsSection(QJsonObject body, QString draftId) {
    return saveDraftSection(std::move(body), std::move(draftId), QStringLiteral("Failed to save brokerage settings."),
                            QStringLiteral("brokerage_settings"));
}

QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRemoteDataSourceImpl::saveTradeSettingsSection(QJsonObject body,
                                                                                                   QString draftId) {
    return saveDraftSection(std::move(body), std::move(draftId), QStringLiteral("Failed to save trade settings."),
                            QStringLiteral("trade_settings"));
}

// The key picks the section, whatever the fallback calls it: here "client_broker_fees" goes with a
// text about client broker settings.
QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRemoteDataSourceImpl::saveClientBrokerFeesSection(QJsonObject body,
                                                                                                      QString draftId) {
    return saveDraftSection(std::move(body), std::move(draftId),
                            QStringLiteral("Failed to save client broker settings."),
                            QStringLiteral("client_broker_fees"));
}

// The body is an empty object: the draft is named by the URL alone.
QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRemoteDataSourceImpl::validateDraft(QString draftId) {
    return postDraft(UsersEndpoints(m_endpoints).userCreateDraftValidate(draftId), QJsonObject(),
                     QStringLiteral("Failed to validate user draft."));
}

// Sends no fields, just as validation does, so the contents of the sections have to be saved by
// their own calls beforehand.
QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRemoteDataSourceImpl::submitDraft(QString draftId) {
    return postDraft(UsersEndpoints(m_endpoints).userCreateDraftSubmit(draftId), QJsonObject(),
                     QStringLiteral("Failed to submit user draft."));
}

QCoro::Task<Result<SpreadSettingsImportResult>>
UserCreateDraftRemoteDataSourceImpl::importSpreadSettingsCsv(QString draftId, QString exchangeCode, QString filePath) {
    // A path that ends in a separator names no file.
    const QString path = QDir::fromNativeSeparators(filePath.trimmed());
    // QFileInfo gives an empty name for "data/", which the next check refuses along with a blank
    // path; "data/rates.csv" gives "rates.csv", the name the upload carries.
    const QString fileName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    if (fileName.isEmpty())
        co_return ServerFailure(QStringLiteral("Invalid CSV file path."));
    QFile file(path);
    // An UnknownFailure, so the repository passes this text on without the "Exception: " it puts
    // before server failures such as the bad path above.
    if (!file.open(QIODevice::ReadOnly))
        co_return UnknownFailure(QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ") + file.errorString());
    // The whole file is read into memory before the wait. The exchange code is only trimmed,
    // because the repository has already turned the exchange name into its code.
    auto request = m_api.postMultipartApi(
        UsersEndpoints(m_endpoints).userCreateDraftSpreadSettingsImportCsv(draftId),
        UserDetailsRemoteDataSource::spreadImportForm(fileName, file.readAll(), exchangeCode.trimmed()));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> root =
        userCreateDraftReplyRoot(reply.status(), reply.data, QStringLiteral("Failed to import spread settings CSV."));
    // A refused reply ends here, so the parser sees only roots whose "success" is true.
    if (root.isFailure())
        co_return root.failure();
    co_return parseSpreadSettingsImportResponse(root.value());
}

} // namespace brakenvale
