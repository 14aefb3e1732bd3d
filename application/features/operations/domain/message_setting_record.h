#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace brakenvale::operations {

// One message setting as the server lists it (a message, an announcement).
struct MessageSettingRecordModel {
    qint64 id = 0;
    QString title{};
    // May hold markup tags.
    QString content{};
    QDateTime createdAt{};
    bool isActive = true;
    bool isDeleted = false;
    qint64 sequence = 1;
    // Trimmed and upper-cased ("ENGLISH" when absent).
    QString languageCode = QStringLiteral("ENGLISH");

    // One line: the content (or the title when the content is blank) without markup tags, white
    // space runs as one blank, trimmed.
    QString previewText() const;

    bool operator==(const MessageSettingRecordModel&) const = default;
};

// `now` stands in for a missing or unreadable "created_at".
MessageSettingRecordModel messageSettingFromApiJson(const QJsonObject& json, const QDateTime& now);

// Every record of one message type over all pages, deleted ones left out and inactive ones only
// when asked for. A failed page fails the whole read.
class MessageSettingsListRemoteDataSource {
public:
    virtual ~MessageSettingsListRemoteDataSource() = default;
    virtual QCoro::Task<Result<QList<MessageSettingRecordModel>>>
    getMessageSettings(QString messageType, QString audienceType = {}, bool includeInactive = false) = 0;
};

// The three writes of message settings; each gives a text for display.
class MessageSettingsRemoteDataSource {
public:
    virtual ~MessageSettingsRemoteDataSource() = default;
    virtual QCoro::Task<Result<QString>> createMessageSetting(QString content, QString languageCode,
                                                              QString messageType, qint64 sequence, QString title,
                                                              QString audienceType = {}) = 0;
    virtual QCoro::Task<Result<QString>> updateMessageSetting(QString content, QString id, QString languageCode,
                                                              QString messageType, qint64 sequence, QString title) = 0;
    virtual QCoro::Task<Result<QString>> deleteMessageSetting(QString id) = 0;
};

// Highest sequence first, then newest first.
void sortMessageSettingsBySequence(QList<MessageSettingRecordModel>& records);

} // namespace brakenvale::operations
