/*
 * Declares two separate adapters, one for reading root summaries and one for recognizing
 * settlement books, so a consumer can depend on just the interface it needs. They share no state.
 */
#pragma once

#include "features/settlement/domain/settlement_root_summary.h"

#include <QJsonValue>

namespace brakenvale {

class Api;
class ApiType;

// The root summaries over the request layer.
class SettlementRootSummaryRemoteDataSourceImpl : public SettlementRootSummaryRepository {
public:
    SettlementRootSummaryRemoteDataSourceImpl(ApiType& api, const Api& endpoints)
        : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<SettlementRootSummaryPage>> getRootSummaries(GetSettlementRootSummariesParams params) override;

private:
    // Neither reference is owned; the request layer and the endpoints must outlive this object.
    ApiType& m_api;
    const Api& m_endpoints;
};

// POST "/accounting/settlement-books/recognize" over the request layer.
class SettlementBooksRecognizerImpl : public SettlementBooksRecognizer {
public:
    SettlementBooksRecognizerImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<QString>> recognizeSettlementBooks(RecognizeSettlementBooksParams params) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
