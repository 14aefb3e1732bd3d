#include "features/operations/data/message_settings_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/utils/cut_short_text.h"
#include "features/operations/data/operations_endpoints.h"
#include "features/operations/data/operations_replies.h"
#include "features/operations/operations_logging.h"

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
        Result<OperationsListPage<MessageSettingRecordModel, qint64>> read =
            messageSettingsPageFromReply(reply.data, m_now(), includeInactive);
        if (read.isFailure())
            co_return read.failure();
        const OperationsListPage<MessageSettingRecordModel, qint64>& rows = read.value();
        if (rows.empty)
            break;
        if (page > 1 && rows.ids == previousIds) {
            qCWarning(lcOperations, "message settings: page %d repeats the page before; stopped", page);
            break;
        }
        out.append(rows.kept);
        previousIds = rows.ids;
        if (!rows.more)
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

} // namespace

QCoro::Task<Result<QString>>
MessageSettingsRemoteDataSourceImpl::createMessageSetting(QString content, QString languageCode, QString messageType,
                                                          qint64 sequence, QString title, QString audienceType) {
    QJsonObject body = messageSettingBody(messageType, languageCode, title, content, sequence);
    if (!audienceType.isEmpty())
        body.insert(QStringLiteral("audience_type"), audienceType);
    auto request = m_api.postApi(OperationsEndpoints(m_endpoints).adminMessageSettings(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return messageSettingSaved(reply.status(), reply.data, QStringLiteral("Request failed (%1)."),
                                  QStringLiteral("Failed to save message setting."), QStringLiteral("Saved."));
}

QCoro::Task<Result<QString>> MessageSettingsRemoteDataSourceImpl::updateMessageSetting(QString content, QString id,
                                                                                       QString languageCode,
                                                                                       QString messageType,
                                                                                       qint64 sequence, QString title) {
    const QJsonObject body = messageSettingBody(messageType, languageCode, title, content, sequence);
    auto request = m_api.putApi(OperationsEndpoints(m_endpoints).adminMessageSettingById(id), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return messageSettingSaved(reply.status(), reply.data, QStringLiteral("Failed to update message (%1)."),
                                  QStringLiteral("Failed to update message setting."),
                                  QStringLiteral("Message updated."));
}

QCoro::Task<Result<QString>> MessageSettingsRemoteDataSourceImpl::deleteMessageSetting(QString id) {
    auto request = m_api.deleteApi(OperationsEndpoints(m_endpoints).adminMessageSettingById(id));
    const ApiResponse reply = co_await request;
    co_return messageSettingDeleted(reply.status(), reply.data);
}

} // namespace brakenvale::operations
