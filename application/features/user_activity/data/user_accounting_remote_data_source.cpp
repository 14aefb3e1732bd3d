/*
 * Lists, submits and modifies settlement payments over the request layer, with a repository that
 * forwards each call to the shared data source. Listing gathers pages one after another and sorts
 * them once at the end. Submitting is the one operation with memory: a payment whose outcome
 * stayed unknown is kept in m_unsettled, so that pressing save again in the same form rebuilds an
 * identical body. That list can change while a submit is waiting for its answer, so entries are
 * looked up afresh after the wait.
 */
#include "features/user_activity/data/user_accounting_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/user_activity/data/settlement_payment_model.h"
#include "features/user_activity/data/user_activity_endpoints.h"

#include <QDateTime>

#include <algorithm>

namespace brakenvale {

namespace {

const QString& invalidSettlementProfile() {
    static const QString text = QStringLiteral("Invalid profile id.");
    return text;
}

} // namespace

// An empty clock is replaced by the system's, so m_clock can be called without a test later.
UserAccountingRemoteDataSourceImpl::UserAccountingRemoteDataSourceImpl(ApiType& api, const Api& endpoints, Clock clock)
    : m_api(api), m_endpoints(endpoints), m_clock(std::move(clock)) {
    if (!m_clock)
        m_clock = [] { return QDateTime::currentSecsSinceEpoch(); };
}

QCoro::Task<Result<SettlementPaymentList>>
UserAccountingRemoteDataSourceImpl::getSettlementPayments(qint64 profileId, std::function<bool()> stillWanted) {
    if (profileId < 1)
        co_return ServerFailure(invalidSettlementProfile());
    SettlementPaymentList list;
    for (int page = 1;; ++page) {
        // The limit is tested before the request, so page 201 is never asked for. The rows read so
        // far are kept and returned as a success with `truncated` set.
        if (page > kMaxPages) {
            list.truncated = true;
            break;
        }
        auto request =
            m_api.getApi(UserActivityEndpoints(m_endpoints).accountingSettlementPaymentsList(page, profileId));
        const ApiResponse reply = co_await request;
        // A closed tab's read, or one its tab has asked again since, ends here.
        if (stillWanted && !stillWanted())
            co_return ServerFailure(QStringLiteral("Request was cancelled."));
        Result<SettlementPaymentsPage> read = readSettlementPaymentsPage(reply.data);
        if (read.isFailure())
            co_return read.failure();
        list.payments.append(read.value().payments);
        // Looks at elementCount rather than at the payments kept, so a page whose elements were
        // all skipped does not end the listing by itself. The empty-page test stops a server that
        // keeps announcing more pages without sending any elements.
        if (!read.value().hasNextPage || read.value().elementCount == 0)
            break;
    }
    // Newest first. The sort is stable, so payments with the same time stay in the order the
    // server listed them.
    std::stable_sort(list.payments.begin(), list.payments.end(),
                     [](const SettlementPayment& a, const SettlementPayment& b) { return a.createdAt > b.createdAt; });
    co_return list;
}

QCoro::Task<Result<QString>>
UserAccountingRemoteDataSourceImpl::submitSettlementPayment(SubmitSettlementPaymentParams params) {
    if (params.rootMasterProfileId < 1)
        co_return ServerFailure(invalidSettlementProfile());
    // The form the payment is saved from, taken as the request begins.
    const ActingForm::Weak form = ActingForm::current();
    // Entries of forms that no longer exist are dropped here, as no further press can come from
    // them; this also keeps the list from growing.
    m_unsettled.removeIf([](const Unsettled& kept) { return kept.form.expired(); });
    // Two weak handles belong to the same form when neither orders before the other. This
    // comparison needs no lock and still works if the form expires during the request, when the
    // lambda is used a second time.
    const auto samePress = [&form, &params](const Unsettled& kept) {
        return !kept.form.owner_before(form) && !form.owner_before(kept.form) && kept.params == params;
    };
    const auto kept = std::find_if(m_unsettled.cbegin(), m_unsettled.cend(), samePress);
    // A first press at 1700000000 with an unknown outcome and a second one 30 seconds later both
    // send 1700000000. Calling the clock again would change the remark and with it the body,
    // making the repeat look like another payment.
    const qint64 epochSeconds = kept != m_unsettled.cend() ? kept->epochSeconds : m_clock();
    const QJsonObject body = settlementPaymentSubmitBody(params, epochSeconds);
    auto request = m_api.postApi(UserActivityEndpoints(m_endpoints).accountingSettlementPayments(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    // Searches again instead of using `kept`, because other submits may have altered the list
    // during the wait. Removing before the append below also leaves at most one entry per form and
    // parameters, even if the outcome is unknown again.
    m_unsettled.removeIf(samePress);
    // A payment from no form is a new one at every press, as the request layer keys it.
    if (reply.status() == 0 && ApiType::networkFailureMessageFromResponse(reply) == ApiType::kOutcomeUnknownMessage &&
        !form.expired())
        m_unsettled.append(Unsettled{form, params, epochSeconds});
    co_return readSettlementPaymentMutation(reply.data, QStringLiteral("Settlement payment saved."),
                                            QStringLiteral("Failed to save settlement payment."));
}

// The body is built from the parameters alone, with no clock value in it, so a repeat is identical
// without anything being remembered.
QCoro::Task<Result<QString>>
UserAccountingRemoteDataSourceImpl::modifySettlementPayment(ModifySettlementPaymentParams params) {
    const QJsonObject body = settlementPaymentModifyBody(params);
    auto request = m_api.updateSpecificApi(
        UserActivityEndpoints(m_endpoints).accountingSettlementPaymentById(params.paymentId), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return readSettlementPaymentMutation(reply.data, QStringLiteral("Settlement payment updated."),
                                            QStringLiteral("Failed to update settlement payment."));
}

QCoro::Task<Result<SettlementPaymentList>>
UserAccountingRepositoryImpl::getSettlementPayments(GetSettlementPaymentsParams params) {
    // Passes no stillWanted, so this read runs until the listing ends or fails;
    // readSettlementPayments is the variant that can be stopped between pages.
    auto forwarded = m_remote->getSettlementPayments(params.profileId);
    co_return co_await forwarded;
}

QCoro::Task<Result<SettlementPaymentList>>
UserAccountingRepositoryImpl::readSettlementPayments(GetSettlementPaymentsParams params,
                                                     std::function<bool()> stillWanted) {
    auto forwarded = m_remote->getSettlementPayments(params.profileId, std::move(stillWanted));
    co_return co_await forwarded;
}

QCoro::Task<Result<QString>>
UserAccountingRepositoryImpl::submitSettlementPayment(SubmitSettlementPaymentParams params) {
    auto forwarded = m_remote->submitSettlementPayment(std::move(params));
    co_return co_await forwarded;
}

QCoro::Task<Result<QString>>
UserAccountingRepositoryImpl::modifySettlementPayment(ModifySettlementPaymentParams params) {
    auto forwarded = m_remote->modifySettlementPayment(std::move(params));
    co_return co_await forwarded;
}

} // namespace brakenvale
