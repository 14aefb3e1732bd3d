#pragma once

#include "features/operations/domain/message_setting_record.h"

#include <functional>

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::operations {

// GET "/admin/message-settings" page after page while a page says another follows. The reading
// stops, keeping what was read, at a page without records or at a page that repeats the previous
// page's ids; a list still going on after `kMaxPages` pages fails, saying how many it read (a
// server that always says "more" cannot keep the client reading, nor cut the list in silence).
class MessageSettingsListRemoteDataSourceImpl final : public MessageSettingsListRemoteDataSource {
public:
    static constexpr int kMaxPages = 200;
    using Clock = std::function<QDateTime()>;

    MessageSettingsListRemoteDataSourceImpl(ApiType& api, const Api& endpoints, Clock now = {});

    QCoro::Task<Result<QList<MessageSettingRecordModel>>>
    getMessageSettings(QString messageType, QString audienceType = {}, bool includeInactive = false) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
    Clock m_now;
};

// POST, PUT "/{id}" and DELETE "/{id}" of "/admin/message-settings". Create and update succeed
// only when "success" is exactly true; the delete fails only when it is exactly false.
class MessageSettingsRemoteDataSourceImpl final : public MessageSettingsRemoteDataSource {
public:
    MessageSettingsRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<QString>> createMessageSetting(QString content, QString languageCode, QString messageType,
                                                      qint64 sequence, QString title,
                                                      QString audienceType = {}) override;
    QCoro::Task<Result<QString>> updateMessageSetting(QString content, QString id, QString languageCode,
                                                      QString messageType, qint64 sequence, QString title) override;
    QCoro::Task<Result<QString>> deleteMessageSetting(QString id) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::operations
