#pragma once

#include "features/operations/domain/rule_record.h"

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::operations {

// "/admin/rules-and-regulations": pages of 100 while a page says another follows, bounded as the
// message settings are (a page without records or a repeated page ends the read; a list going on
// after 200 pages fails, saying how many it read).
class RulesRemoteDataSourceImpl final : public RulesRemoteDataSource {
public:
    static constexpr int kMaxPages = 200;

    RulesRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<QList<RuleEntity>>> getRules(QString language) override;
    QCoro::Task<Result<QString>> createRule(QString content, QString language, qint64 sequence, QString title) override;
    QCoro::Task<Result<QString>> updateRule(QString content, QString id, QString language, qint64 sequence,
                                            QString title) override;
    QCoro::Task<Result<QString>> deactivateRule(QString id) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::operations
