#pragma once

#include "features/surveillance/domain/surveillance_setting.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace brakenvale::surveillance {

// One editable value of a setting; its name is the JSON key, the column key and the payload key.
enum class SurveillanceSettingValueField {
    tradeFrequencyLimit,
    timeFrameSeconds,
    qtyThreshold,
    profitPercentThreshold,
    lossPercentThreshold,
    nearCallOffsetPct,
    btstStartTime,
    btstEndTime,
    exchangeTimeGapSeconds,
};
enum class SurveillanceValueKind { integer, decimal, time };

QString surveillanceFieldKey(SurveillanceSettingValueField field);
SurveillanceValueKind surveillanceFieldKind(SurveillanceSettingValueField field);

struct SurveillanceSettingValueColumn {
    SurveillanceSettingValueField field{};
    QString title{};
    double width = 160;
};

// One tab of the settings page: its label, the type code and its value columns.
struct SurveillanceSettingsTabInfo {
    QString label{};
    QString type{};
    QList<SurveillanceSettingValueColumn> columns{};
};
const QList<SurveillanceSettingsTabInfo>& surveillanceSettingsTabs();

// Times: "h:mm:ss a", "hh:mm:ss a", "H:mm:ss" and "HH:mm:ss", else "h:mm[:ss]" read leniently.
std::optional<QTime> surveillanceParseTime(const QString& text);
// Shown as "h:mm:ss AM" when it reads, else trimmed as it is.
QString surveillanceTimeForDisplay(const QString& text);
// Sent as "HH:mm:ss" when it reads, else trimmed as it is.
QString surveillanceTimeForApi(const QString& text);

// The text a value starts with in its field.
QString surveillanceInitialFieldText(const SurveillanceSetting& setting, SurveillanceSettingValueField field);
// Whether a text may stand in a field of the kind while typing (digits; a decimal with one point).
bool surveillanceFieldAccepts(SurveillanceValueKind kind, const QString& text);

// The editable copy of one setting.
struct SurveillanceEditableRow {
    qint64 id = 0;
    bool isActive = false;
    QHash<SurveillanceSettingValueField, QString> values{};
    // Changed by the user since the row was last taken from the server.
    bool dirty = false;

    static SurveillanceEditableRow fromSetting(const SurveillanceSetting& setting,
                                               const QList<SurveillanceSettingValueColumn>& columns);
    bool operator==(const SurveillanceEditableRow&) const = default;
};

// The save payload of a row: "id", "type", "isActive", then one key per value column. An empty
// integer field is refused: the title of the first such column (none: the payload is ready).
struct SurveillanceRowPayload {
    QJsonObject payload{};
    std::optional<QString> emptyIntegerColumn{};
};
SurveillanceRowPayload surveillanceRowPayload(const SurveillanceEditableRow& row, const QString& type,
                                              const QList<SurveillanceSettingValueColumn>& columns);

// One row of the exchange list.
struct SurveillanceExchangeGroup {
    QString exchange{};
    QList<qint64> ids{}; // above 0, in list order
    SurveillanceSetting primary{};
    QString updatedBy{};
    std::optional<QDateTime> updatedAt{};
};
// The settings grouped by exchange label, sorted by it; the primary setting is the first without
// a symbol, else the latest updated, else the first.
QList<SurveillanceExchangeGroup> surveillanceExchangeGroups(const QList<SurveillanceSetting>& settings);

// Keeps what the user typed: a new list overwrites the rows that are clean or that `saved`
// names (the user's own save), builds rows for new settings and drops rows whose setting left.
void surveillanceSyncRows(QHash<qint64, SurveillanceEditableRow>& rows, const QList<SurveillanceSetting>& settings,
                          const QList<SurveillanceSettingValueColumn>& columns, const QList<qint64>& saved = {});

// "SAME_IP" gives "Same Ip".
QString surveillanceTypeLabel(const QString& type);

} // namespace brakenvale::surveillance
