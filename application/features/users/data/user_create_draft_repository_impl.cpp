/*
 * Passes the draft calls on to the remote data source and reworks their failures into text for the
 * callers. Each call awaits the remote's task and runs its result through draftRepositoryResult,
 * where a success goes through untouched and a failure comes out as a server failure. Section
 * saves are looked up by kind in a table instead of having a method each. A submission also tells
 * the watchers registered through watchCreates.
 */
#include "features/users/data/user_create_draft_repository_impl.h"

#include "core/utils/lost_answer_words.h"
#include "features/users/data/user_create_draft_remote_data_source.h"
#include "features/users/data/user_details_remote_data_source.h"

#include <algorithm>
#include <iterator>

namespace brakenvale {

namespace {

// The interface's refusals carry "Exception: "; other reasons stand as they are.
template <class T>
Result<T> draftRepositoryResult(Result<T> result) {
    if (result.isOk())
        return result;
    const Failure& failure = result.failure();
    // A server refusal "Role is required" becomes "Exception: Role is required", while an unknown
    // failure such as an unreadable file keeps its text. Both leave as a ServerFailure, so callers
    // can no longer tell them apart by kind.
    if (failure.kind() == FailureKind::server)
        return ServerFailure(lost_answer::prefixedUnlessLost(QStringLiteral("Exception: "), failure.message()));
    return ServerFailure(failure.message());
}

// The remote call that writes each section.
struct SectionSend {
    UserCreateDraftSectionKind section;
    QCoro::Task<Result<UserCreateDraft>> (UserCreateDraftRemoteDataSource::*send)(QJsonObject body, QString draftId);
};
using Remote = UserCreateDraftRemoteDataSource;
// A new section kind needs a row here, as saveSection finds the remote call by nothing else.
constexpr SectionSend kSectionSends[] = {
    {UserCreateDraftSectionKind::personalDetails, &Remote::savePersonalDetailsSection},
    {UserCreateDraftSectionKind::triggerSettings, &Remote::saveTriggerSettingsSection},
    {UserCreateDraftSectionKind::profitLossSharing, &Remote::saveProfitLossSharingSection},
    {UserCreateDraftSectionKind::exchangeAllow, &Remote::saveExchangeAllowSection},
    {UserCreateDraftSectionKind::exchangeSettings, &Remote::saveExchangeSettingsSection},
    {UserCreateDraftSectionKind::highLowTradeLimit, &Remote::saveHighLowTradeLimitSection},
    {UserCreateDraftSectionKind::brokerageSettings, &Remote::saveBrokerageSettingsSection},
    {UserCreateDraftSectionKind::tradeSettings, &Remote::saveTradeSettingsSection},
    {UserCreateDraftSectionKind::clientBrokerFees, &Remote::saveClientBrokerFeesSection},
};

} // namespace

QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRepositoryImpl::createDraft(QString currentStep, QString role) {
    auto running = m_remote->createDraft(std::move(currentStep), std::move(role));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>>
UserCreateDraftRepositoryImpl::saveSection(QString draftId, UserCreateDraftSectionKind section, QJsonObject body) {
    const auto* sent = std::find_if(std::begin(kSectionSends), std::end(kSectionSends),
                                    [section](const SectionSend& entry) { return entry.section == section; });
    // A call through a pointer to a virtual member is dispatched as usual, so the remote's own
    // override runs.
    auto running = ((*m_remote).*(sent->send))(std::move(body), std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRepositoryImpl::validateDraft(QString draftId) {
    auto running = m_remote->validateDraft(std::move(draftId));
    co_return draftRepositoryResult(co_await running);
}

QCoro::Task<Result<UserCreateDraft>> UserCreateDraftRepositoryImpl::submitDraft(QString draftId) {
    // After the wait only locals are touched, so m_watchers has to be copied here and not read
    // later.
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto running = m_remote->submitDraft(std::move(draftId));
    Result<UserCreateDraft> submitted = co_await running;
    // The message is tested as the remote gave it, before the last line may put a prefix on it. A
    // lost answer counts as well, because the server may have carried out the submission.
    if (submitted.isOk() || lost_answer::isLostAnswerMessage(submitted.failure().message()))
        watchers->tell();
    co_return draftRepositoryResult(std::move(submitted));
}

void UserCreateDraftRepositoryImpl::watchCreates(QObject* receiver, std::function<void()> created) {
    m_watchers->watch(receiver, std::move(created));
}

QCoro::Task<Result<SpreadSettingsImportResult>>
UserCreateDraftRepositoryImpl::importSpreadSettingsCsv(QString draftId, QString exchangeName, QString filePath) {
    // The remote takes a code, so a name like "Comex Futures" is turned into "COMEX_FUTURE" first.
    auto running = m_remote->importSpreadSettingsCsv(
        std::move(draftId), UserDetailsRemoteDataSource::spreadExchangeCode(exchangeName), std::move(filePath));
    co_return draftRepositoryResult(co_await running);
}

} // namespace brakenvale
