#include "features/operations/data/rules_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/json_readers.h"
#include "features/operations/data/operations_endpoints.h"
#include "features/operations/domain/operations_reply_rules.h"
#include "features/operations/operations_logging.h"

#include <QJsonArray>

#include <algorithm>

namespace brakenvale::operations {

namespace {

struct RuleWriteTexts {
    const char* ok;
    const char* failed;
    const char* failedStatus;
};

Result<QString> ruleWriteOutcome(const ApiResponse& reply, const RuleWriteTexts& texts) {
    const QJsonObject body = reply.data.toObject();
    if (reply.status() < 200 || reply.status() > 299) {
        if (reply.data.isObject() && body.contains(QLatin1String("message")) &&
            !body.value(QLatin1String("message")).isNull())
            return ServerFailure(replyMessageText(body));
        return ServerFailure(QLatin1String(texts.failedStatus) + QString::number(reply.status()) +
                             QStringLiteral(")."));
    }
    if (!successIsExactlyTrue(body))
        return ServerFailure(ApiJsonHelpers::apiMessage(body).value_or(QLatin1String(texts.failed)));
    const QString message = replyMessageText(body);
    return body.contains(QLatin1String("message")) && !body.value(QLatin1String("message")).isNull()
               ? message
               : QString::fromLatin1(texts.ok);
}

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
        const QJsonObject body = reply.data.toObject();
        if (!reply.data.isObject() || !successIsExactlyTrue(body))
            co_return ServerFailure(
                ApiJsonHelpers::apiMessage(body).value_or(QStringLiteral("Failed to fetch rules.")));
        const QJsonValue data = body.value(QLatin1String("data"));
        QJsonArray records;
        bool more = false;
        if (data.isArray()) {
            records = data.toArray();
        } else if (data.isObject()) {
            const QJsonValue list = data.toObject().value(QLatin1String("records"));
            records = list.isArray() ? list.toArray() : QJsonArray();
            const QJsonValue hasNext = data.toObject().value(QLatin1String("hasNextPage"));
            more = hasNext.isBool() ? hasNext.toBool()
                                    : (hasNext.isUndefined() || hasNext.isNull()) && records.size() >= 100;
        } else {
            co_return ServerFailure(QStringLiteral("Rules response is missing payload."));
        }
        QStringList ids;
        QList<RuleEntity> kept;
        for (const QJsonValue& element : records) {
            if (!element.isObject())
                continue;
            const QJsonObject record = element.toObject();
            ids.append(stringIdFromJson(record.value(QLatin1String("id"))));
            const QJsonValue deleted = record.value(QLatin1String("is_deleted"));
            const QJsonValue active = record.value(QLatin1String("is_active"));
            if ((deleted.isBool() && deleted.toBool()) || (active.isBool() && !active.toBool()))
                continue;
            kept.append(ruleFromJson(record));
        }
        if (records.isEmpty())
            break;
        if (page > 1 && ids == previousIds) {
            qCWarning(lcOperations, "rules: page %d repeats the page before; stopped", page);
            break;
        }
        out.append(kept);
        previousIds = ids;
        if (!more)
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
    co_return ruleWriteOutcome(reply, {"Rule saved.", "Failed to save rule.", "Failed to save rule ("});
}

QCoro::Task<Result<QString>> RulesRemoteDataSourceImpl::updateRule(QString content, QString id, QString language,
                                                                   qint64 sequence, QString title) {
    auto request = m_api.putApi(OperationsEndpoints(m_endpoints).adminRulesAndRegulationById(id),
                                QJsonValue(ruleBody(content, language, sequence, title)));
    const ApiResponse reply = co_await request;
    co_return ruleWriteOutcome(reply, {"Rule updated.", "Failed to update rule.", "Failed to update rule ("});
}

QCoro::Task<Result<QString>> RulesRemoteDataSourceImpl::deactivateRule(QString id) {
    const QJsonObject body{{QStringLiteral("is_active"), false}};
    auto request = m_api.putApi(OperationsEndpoints(m_endpoints).adminRulesAndRegulationById(id), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return ruleWriteOutcome(reply, {"Rule removed.", "Failed to remove rule.", "Failed to remove rule ("});
}

} // namespace brakenvale::operations
