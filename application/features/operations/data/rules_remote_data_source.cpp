#include "features/operations/data/rules_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/utils/cut_short_text.h"
#include "features/operations/data/operations_endpoints.h"
#include "features/operations/data/operations_replies.h"
#include "features/operations/operations_logging.h"

#include <algorithm>

namespace brakenvale::operations {

namespace {

QJsonObject ruleBody(const QString& content, const QString& language, qint64 sequence, const QString& title) {
    return QJsonObject{{QStringLiteral("language"), language},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("sequence"), sequence}};
}

} // namespace

QCoro::Task<Result<QList<RuleEntity>>> RulesRemoteDataSourceImpl::getRules(QString language) {
    QList<RuleEntity> out;
    QStringList previousIds;
    for (int page = 1;; ++page) {
        if (page > kMaxPages) {
            // A list cut short is no success: it says how much it read.
            qCWarning(lcOperations, "rules: stopped after %d pages", kMaxPages);
            co_return ServerFailure(cutShortText(u"The list holds", out.size(), u"rules"));
        }
        auto request =
            m_api.getApi(OperationsEndpoints(m_endpoints).adminRulesAndRegulationsList(language.trimmed(), page));
        const ApiResponse reply = co_await request;
        Result<OperationsListPage<RuleEntity, QString>> read = rulesPageFromReply(reply.data);
        if (read.isFailure())
            co_return read.failure();
        const OperationsListPage<RuleEntity, QString>& rows = read.value();
        if (rows.empty)
            break;
        if (page > 1 && rows.ids == previousIds) {
            qCWarning(lcOperations, "rules: page %d repeats the page before; stopped", page);
            break;
        }
        out.append(rows.kept);
        previousIds = rows.ids;
        if (!rows.more)
            break;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const RuleEntity& a, const RuleEntity& b) { return a.sequence < b.sequence; });
    co_return out;
}

QCoro::Task<Result<QString>> RulesRemoteDataSourceImpl::createRule(QString content, QString language, qint64 sequence,
                                                                   QString title) {
    auto request = m_api.postApi(OperationsEndpoints(m_endpoints).adminRulesAndRegulations(),
                                 QJsonValue(ruleBody(content, language, sequence, title)));
    const ApiResponse reply = co_await request;
    co_return ruleWriteOutcome(reply.status(), reply.data,
                               {"Rule saved.", "Failed to save rule.", "Failed to save rule ("});
}

QCoro::Task<Result<QString>> RulesRemoteDataSourceImpl::updateRule(QString content, QString id, QString language,
                                                                   qint64 sequence, QString title) {
    auto request = m_api.putApi(OperationsEndpoints(m_endpoints).adminRulesAndRegulationById(id),
                                QJsonValue(ruleBody(content, language, sequence, title)));
    const ApiResponse reply = co_await request;
    co_return ruleWriteOutcome(reply.status(), reply.data,
                               {"Rule updated.", "Failed to update rule.", "Failed to update rule ("});
}

QCoro::Task<Result<QString>> RulesRemoteDataSourceImpl::deactivateRule(QString id) {
    const QJsonObject body{{QStringLiteral("is_active"), false}};
    auto request = m_api.putApi(OperationsEndpoints(m_endpoints).adminRulesAndRegulationById(id), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return ruleWriteOutcome(reply.status(), reply.data,
                               {"Rule removed.", "Failed to remove rule.", "Failed to remove rule ("});
}

} // namespace brakenvale::operations
