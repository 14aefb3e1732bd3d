/*
 * Fetches one page of root summaries and posts the recognition of settlement books, each as one
 * request followed by one reader.
 */
#include "features/settlement/data/settlement_root_summary_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/settlement/data/settlement_endpoints.h"

namespace brakenvale {

QCoro::Task<Result<SettlementRootSummaryPage>>
SettlementRootSummaryRemoteDataSourceImpl::getRootSummaries(GetSettlementRootSummariesParams params) {
    const QString url =
        SettlementEndpoints(m_endpoints)
            .accountingSettlementSummaryRoots(params.pageNumber, params.pageSize, params.rootMasterProfileId);
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    // The reader gets the body and the params, not the status, so success is judged from the body;
    // params lets it relate the page to what was asked.
    co_return readSettlementRootSummaryPage(reply.data, params);
}

QCoro::Task<Result<QString>>
SettlementBooksRecognizerImpl::recognizeSettlementBooks(RecognizeSettlementBooksParams params) {
    const ApiBody body = QJsonValue(params.toJson());
    auto request = m_api.postApi(SettlementEndpoints(m_endpoints).accountingSettlementBooksRecognize(), body);
    const ApiResponse reply = co_await request;
    // Here too only the body decides between the result text and a failure.
    co_return readRecognizeSettlementBooksReply(reply.data);
}

} // namespace brakenvale
