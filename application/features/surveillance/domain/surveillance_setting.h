#pragma once

#include "core/errors/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::surveillance {

// One surveillance setting of an alert type: an exchange, optionally one symbol, the type's
// thresholds (kept as the text the server sent) and an active flag.
struct SurveillanceSetting {
    qint64 id = 0;
    QString type{};
    QString exchangeName{};
    QString symbolName{};
    QString symbolTitle{};
    qint64 tradeFrequencyLimit = 0;
    qint64 timeFrameSeconds = 0;
    qint64 exchangeTimeGapSeconds = 0;
    QString qtyThreshold{};
    QString profitPercentThreshold{};
    QString lossPercentThreshold{};
    QString nearCallOffsetPct{};
    QString btstStartTime{};
    QString btstEndTime{};
    bool isActive = false;
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    QString updatedByUsername{};
    QString createdByUsername{};

    static SurveillanceSetting fromJson(const QJsonObject& json);
    // The trimmed exchange name, "ALL" when blank.
    QString exchangeLabel() const;
    // The trimmed symbol title, else the trimmed symbol name, else "-".
    QString symbolLabel() const;
    bool operator==(const SurveillanceSetting&) const = default;
};

struct SurveillanceSettingList {
    QString type{};
    QString requestType{};
    QString scope{};
    qint64 count = 0;
    QList<SurveillanceSetting> settings{};

    static SurveillanceSettingList fromJson(const QJsonObject& data);
    bool operator==(const SurveillanceSettingList&) const = default;
};

struct ImportSurveillanceSettingsParams {
    QString type{};
    QString fileName{};
    std::optional<QString> filePath{};
    std::optional<QByteArray> fileBytes{};
};

// The settings requests. Load, save and delete succeed only on status 200 with "success" true;
// import and the sample accept any status from 200 to 299.
class SurveillanceSettingRepository {
public:
    virtual ~SurveillanceSettingRepository() = default;
    virtual QCoro::Task<Result<SurveillanceSettingList>>
    getSettingsByType(QString type, std::optional<qint64> exchangeId, std::optional<qint64> symbolId) = 0;
    // The number of rows stored.
    virtual QCoro::Task<Result<qint64>> saveSettings(QList<QJsonObject> rows) = 0;
    virtual QCoro::Task<Result<qint64>> deleteSettings(QList<qint64> ids) = 0;
    // The server's message ("Import completed." when it sends none).
    virtual QCoro::Task<Result<QString>> importSettings(ImportSurveillanceSettingsParams params) = 0;
    virtual QCoro::Task<Result<QByteArray>> downloadSampleCsv(QString type) = 0;
};

} // namespace brakenvale::surveillance
