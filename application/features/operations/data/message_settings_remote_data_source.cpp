#include "features/operations/data/message_settings_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/cut_short_text.h"
#include "features/operations/data/operations_endpoints.h"
#include "features/operations/domain/operations_reply_rules.h"
#include "features/operations/operations_logging.h"

#include <QJsonArray>
#include <QSet>

namespace brakenvale::operations {

MessageSettingsListRemoteDataSourceImpl::MessageSettingsListRemoteDataSourceImpl(ApiType& api, const Api& endpoints,
                                                                                 Clock now)
    : m_api(api), m_endpoints(endpoints),
      m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); })) {}

QCoro::Task<Result<QList<MessageSettingRecordModel>>>
MessageSettingsListRemoteDataSourceImpl::getMessageSettings(QString messageType, QString audienceType,
                                                            bool includeInactive) {
    QList<MessageSettingRecordModel> out;
    QList<qint64> previousIds;
    for (int page = 1;; ++page) {
        if (page > kMaxPages) {
            // A list cut short is no success: it says how much it read.
            qCWarning(lcOperations, "message settings: stopped after %d pages", kMaxPages);
            co_return ServerFailure(cutShortText(u"The list holds", out.size(), u"messages"));
        }
        auto request =
            m_api.getApi(OperationsEndpoints(m_endpoints).adminMessageSettingsList(audienceType, messageType, page));
        const ApiResponse reply = co_await request;
        if (!reply.data.isObject())
            co_return ServerFailure(notAnObjectText(reply.data));
        const QJsonObject body = reply.data.toObject();
        if (!successIsExactlyTrue(body))
            co_return ServerFailure(
                ApiJsonHelpers::apiMessage(body).value_or(QStringLiteral("Failed to fetch message settings.")));
        const QJsonValue data = body.value(QLatin1String("data"));
        if (!data.isObject())
            co_return ServerFailure(QStringLiteral("Message settings response is missing payload."));
        const QJsonObject payload = data.toObject();
        const QJsonValue recordsValue = payload.value(QLatin1String("records"));
        const QJsonArray records = recordsValue.isArray() ? recordsValue.toArray() : QJsonArray();
        const QDateTime now = m_now();
        QList<qint64> ids;
        QList<MessageSettingRecordModel> kept;
        for (const QJsonValue& element : records) {
            if (!element.isObject())
                continue;
            const MessageSettingRecordModel record = messageSettingFromApiJson(element.toObject(), now);
            ids.append(record.id);
            if (!record.isDeleted && (includeInactive || record.isActive))
                kept.append(record);
        }
        if (records.isEmpty())
            break;
        if (page > 1 && ids == previousIds) {
            qCWarning(lcOperations, "message settings: page %d repeats the page before; stopped", page);
            break;
        }
        out.append(kept);
        previousIds = ids;
        const QJsonValue hasNext = payload.value(QLatin1String("hasNextPage"));
        const bool more = hasNext.isBool()                            ? hasNext.toBool()
                          : hasNext.isUndefined() || hasNext.isNull() ? records.size() >= 100
                                                                      : false;
        if (!more)
            break;
    }
    co_return out;
}

namespace {

QJsonObject messageSettingBody(const QString& messageType, const QString& languageCode, const QString& title,
                               const QString& content, qint64 sequence) {
    return QJsonObject{{QStringLiteral("message_type"), messageType},
                       {QStringLiteral("language_code"), languageCode},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("sequence"), sequence}};
}

// The server's message, when the reply is an object with a non-null "message".
std::optional<QString> messageSettingServerMessage(const ApiResponse& reply) {
    if (!reply.data.isObject())
        return std::nullopt;
    const QJsonValue message = reply.data.toObject().value(QLatin1String("message"));
    if (message.isUndefined() || message.isNull())
        return std::nullopt;
    return replyMessageText(reply.data.toObject());
}

bool messageSettingOk(const ApiResponse& reply) {
    return reply.status() >= 200 && reply.status() <= 299;
}

} // namespace

QCoro::Task<Result<QString>>
MessageSettingsRemoteDataSourceImpl::createMessageSetting(QString content, QString languageCode, QString messageType,
                                                          qint64 sequence, QString title, QString audienceType) {
    QJsonObject body = messageSettingBody(messageType, languageCode, title, content, sequence);
    if (!audienceType.isEmpty())
        body.insert(QStringLiteral("audience_type"), audienceType);
    auto request = m_api.postApi(OperationsEndpoints(m_endpoints).adminMessageSettings(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    const std::optional<QString> message = messageSettingServerMessage(reply);
    if (!messageSettingOk(reply))
        co_return ServerFailure(message.value_or(QStringLiteral("Request failed (%1).").arg(reply.status())));
    if (!reply.data.isObject())
        co_return ServerFailure(notAnObjectText(reply.data));
    if (!successIsExactlyTrue(reply.data.toObject()))
        co_return ServerFailure(message.value_or(QStringLiteral("Failed to save message setting.")));
    co_return message.value_or(QStringLiteral("Saved."));
}

QCoro::Task<Result<QString>> MessageSettingsRemoteDataSourceImpl::updateMessageSetting(QString content, QString id,
                                                                                       QString languageCode,
                                                                                       QString messageType,
                                                                                       qint64 sequence, QString title) {
    const QJsonObject body = messageSettingBody(messageType, languageCode, title, content, sequence);
    auto request = m_api.putApi(OperationsEndpoints(m_endpoints).adminMessageSettingById(id), QJsonValue(body));
    const ApiResponse reply = co_await request;
    const std::optional<QString> message = messageSettingServerMessage(reply);
    if (!messageSettingOk(reply))
        co_return ServerFailure(message.value_or(QStringLiteral("Failed to update message (%1).").arg(reply.status())));
    if (!reply.data.isObject())
        co_return ServerFailure(notAnObjectText(reply.data));
    if (!successIsExactlyTrue(reply.data.toObject()))
        co_return ServerFailure(message.value_or(QStringLiteral("Failed to update message setting.")));
    co_return message.value_or(QStringLiteral("Message updated."));
}

QCoro::Task<Result<QString>> MessageSettingsRemoteDataSourceImpl::deleteMessageSetting(QString id) {
    auto request = m_api.deleteApi(OperationsEndpoints(m_endpoints).adminMessageSettingById(id));
    const ApiResponse reply = co_await request;
    const std::optional<QString> message = messageSettingServerMessage(reply);
    if (!messageSettingOk(reply))
        co_return ServerFailure(message.value_or(QStringLiteral("Failed to delete message (%1).").arg(reply.status())));
    if (reply.data.isUndefined() || reply.data.isNull() ||
        (reply.data.isString() && reply.data.toString().trimmed().isEmpty()))
        co_return QStringLiteral("Message deleted.");
    if (!reply.data.isObject())
        co_return ServerFailure(notAnObjectText(reply.data));
    const QJsonObject body = reply.data.toObject();
    if (body.isEmpty())
        co_return QStringLiteral("Message deleted.");
    if (!successIsNotExactlyFalse(body))
        co_return ServerFailure(message.value_or(QStringLiteral("Failed to delete message setting.")));
    co_return message.value_or(QStringLiteral("Message deleted."));
}

} // namespace brakenvale::operations
