/*
 * Turns surveillance settings into rows of editable text and back into save payloads. The tab
 * table fixes the columns of each type; these drive both fromSetting(), which writes each field as
 * text, and surveillanceRowPayload(), which converts that text by the field's kind. Times share
 * one parser and are shown in 12-hour form but sent in 24-hour form. surveillanceSyncRows() merges
 * reloaded settings into the rows while keeping unsaved edits, and surveillanceExchangeGroups()
 * condenses settings into one entry per exchange.
 */
#include "features/surveillance/presentation/surveillance_setting_fields.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace brakenvale::surveillance {

namespace {

using F = SurveillanceSettingValueField;

SurveillanceSettingValueColumn column(F field, const char* title, double width = 160) {
    return {field, QString::fromLatin1(title), width};
}

// Only a strictly later time wins, so on equal times the setting met first stays. A candidate
// without a time is never chosen, which leaves best null when no setting of a group has one.
bool laterUpdate(const SurveillanceSetting& candidate, const SurveillanceSetting* best) {
    if (!candidate.updatedAt)
        return false;
    return !best || !best->updatedAt || *candidate.updatedAt > *best->updatedAt;
}

} // namespace

// These strings become the payload keys in surveillanceRowPayload(). The switch has no default, so
// a compiler can warn when a field is added without a key.
QString surveillanceFieldKey(F field) {
    switch (field) {
    case F::tradeFrequencyLimit:
        return QStringLiteral("tradeFrequencyLimit");
    case F::timeFrameSeconds:
        return QStringLiteral("timeFrameSeconds");
    case F::qtyThreshold:
        return QStringLiteral("qtyThreshold");
    case F::profitPercentThreshold:
        return QStringLiteral("profitPercentThreshold");
    case F::lossPercentThreshold:
        return QStringLiteral("lossPercentThreshold");
    case F::nearCallOffsetPct:
        return QStringLiteral("nearCallOffsetPct");
    case F::btstStartTime:
        return QStringLiteral("btstStartTime");
    case F::btstEndTime:
        return QStringLiteral("btstEndTime");
    case F::exchangeTimeGapSeconds:
        return QStringLiteral("exchangeTimeGapSeconds");
    }
    return QString();
}

SurveillanceValueKind surveillanceFieldKind(F field) {
    switch (field) {
    case F::tradeFrequencyLimit:
    case F::timeFrameSeconds:
    case F::exchangeTimeGapSeconds:
        return SurveillanceValueKind::integer;
    case F::btstStartTime:
    case F::btstEndTime:
        return SurveillanceValueKind::time;
    // Fields not named above count as decimal, so a new whole-number or time field has to be
    // listed there or its text is sent unconverted.
    default:
        return SurveillanceValueKind::decimal;
    }
}

const QList<SurveillanceSettingsTabInfo>& surveillanceSettingsTabs() {
    // Tabs are told apart by type, not by title: "Group Trading" has the type SAME_TIME_TRADING,
    // while GROUP_TRADING belongs to "Bulk Trade". One field may also carry different titles, as
    // tradeFrequencyLimit does with "MIN ACCOUNTS" and "TRADE FREQUENCY".
    static const QList<SurveillanceSettingsTabInfo> tabs{
        {QStringLiteral("Same IP Address"),
         QStringLiteral("SAME_IP"),
         {column(F::tradeFrequencyLimit, "MIN ACCOUNTS")}},
        {QStringLiteral("Same Device"),
         QStringLiteral("SAME_DEVICE"),
         {column(F::tradeFrequencyLimit, "MIN ACCOUNTS")}},
        {QStringLiteral("Group Trading"),
         QStringLiteral("SAME_TIME_TRADING"),
         {column(F::timeFrameSeconds, "TIME WINDOW (SEC)")}},
        {QStringLiteral("Bulk Trade"),
         QStringLiteral("GROUP_TRADING"),
         {column(F::qtyThreshold, "QTY THRESHOLD"), column(F::timeFrameSeconds, "TIME WINDOW (SEC)")}},
        {QStringLiteral("Opposite Trades"),
         QStringLiteral("OPPOSITE_TRADES"),
         {column(F::timeFrameSeconds, "TIME WINDOW (SEC)")}},
        {QStringLiteral("Profit % Notification"),
         QStringLiteral("PROFIT_PERCENT"),
         {column(F::profitPercentThreshold, "PROFIT % THRESHOLD")}},
        {QStringLiteral("High Frequency Trading"),
         QStringLiteral("HIGH_FREQUENCY"),
         {column(F::tradeFrequencyLimit, "TRADE FREQUENCY")}},
        {QStringLiteral("P&L Surveillance"),
         QStringLiteral("PNL_SURVEILLANCE"),
         {column(F::profitPercentThreshold, "PROFIT % THRESHOLD"),
          column(F::lossPercentThreshold, "LOSS % THRESHOLD")}},
        {QStringLiteral("Margin Surveillance"),
         QStringLiteral("MARGIN_SURVEILLANCE"),
         {column(F::nearCallOffsetPct, "NEAR CALL OFFSET %")}},
        {QStringLiteral("Time-Based Surveillance"),
         QStringLiteral("BTST_STBT"),
         {column(F::btstStartTime, "START TIME", 170), column(F::btstEndTime, "END TIME", 170)}},
    };
    return tabs;
}

std::optional<QTime> surveillanceParseTime(const QString& text) {
    const QString trimmed = text.trimmed();
    // The 12-hour forms are tried first: "9:15:00 pm" is upper-cased and read as 21:15:00, while
    // "21:15:00" has no AM or PM, fails both and is taken by "H:mm:ss".
    for (const char* format : {"h:mm:ss AP", "hh:mm:ss AP", "H:mm:ss", "HH:mm:ss"}) {
        const QTime time = QTime::fromString(trimmed.toUpper(), QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    // Shorter input ends up here: "9:5" becomes 09:05:00. "9:15 PM" gives no time, because "15 PM"
    // is not a number.
    const QStringList parts = trimmed.split(u':');
    if (parts.size() < 2)
        return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts.at(0).trimmed().toInt(&hourOk);
    const int minute = parts.at(1).trimmed().toInt(&minuteOk);
    if (!hourOk || !minuteOk)
        return std::nullopt;
    bool secondOk = false;
    const int second = parts.size() > 2 ? parts.at(2).trimmed().toInt(&secondOk) : 0;
    // Missing seconds count as 0. The range check is left to QTime: an hour of 25 or a minute of
    // 60 makes it invalid and gives no result.
    const QTime time(hour, minute, secondOk ? second : 0);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

QString surveillanceTimeForDisplay(const QString& text) {
    const std::optional<QTime> time = surveillanceParseTime(text);
    // "21:15:00" is shown as "9:15:00 PM"; text that cannot be read as a time stays visible as it
    // is, only trimmed.
    return time ? time->toString(QStringLiteral("h:mm:ss AP")) : text.trimmed();
}

// The reverse of the display form: "9:15:00 PM" becomes "21:15:00". Text that does not parse is
// passed on trimmed, so a caller cannot tell from the result whether it was a time.
QString surveillanceTimeForApi(const QString& text) {
    const std::optional<QTime> time = surveillanceParseTime(text);
    return time ? time->toString(QStringLiteral("HH:mm:ss")) : text.trimmed();
}

// Thresholds are kept as the stored text and never pass through a double, so their digits do not
// change. A stored count of 0 shows as "0", not as a blank.
QString surveillanceInitialFieldText(const SurveillanceSetting& s, F field) {
    switch (field) {
    case F::tradeFrequencyLimit:
        return QString::number(s.tradeFrequencyLimit);
    case F::timeFrameSeconds:
        return QString::number(s.timeFrameSeconds);
    case F::exchangeTimeGapSeconds:
        return QString::number(s.exchangeTimeGapSeconds);
    case F::qtyThreshold:
        return s.qtyThreshold.trimmed();
    case F::profitPercentThreshold:
        return s.profitPercentThreshold.trimmed();
    case F::lossPercentThreshold:
        return s.lossPercentThreshold.trimmed();
    case F::nearCallOffsetPct:
        return s.nearCallOffsetPct.trimmed();
    case F::btstStartTime:
        return surveillanceTimeForDisplay(s.btstStartTime);
    case F::btstEndTime:
        return surveillanceTimeForDisplay(s.btstEndTime);
    }
    return QString();
}

// Half-typed input has to pass as well: an empty text, "12." and "." all fit the decimal pattern.
// Neither pattern allows a sign, so "-5" is refused, and time text is not tested at all.
bool surveillanceFieldAccepts(SurveillanceValueKind kind, const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^\\d*$"));
    static const QRegularExpression decimal(QStringLiteral("^\\d*\\.?\\d*$"));
    switch (kind) {
    case SurveillanceValueKind::integer:
        return digits.match(text).hasMatch();
    case SurveillanceValueKind::decimal:
        return decimal.match(text).hasMatch();
    case SurveillanceValueKind::time:
        return true;
    }
    return false;
}

SurveillanceEditableRow SurveillanceEditableRow::fromSetting(const SurveillanceSetting& setting,
                                                             const QList<SurveillanceSettingValueColumn>& columns) {
    SurveillanceEditableRow row;
    row.id = setting.id;
    row.isActive = setting.isActive;
    // Only the given columns receive a value. The payload should be built with the same columns,
    // since a field absent from values reads there as empty text.
    for (const SurveillanceSettingValueColumn& c : columns)
        row.values.insert(c.field, surveillanceInitialFieldText(setting, c.field));
    return row;
}

SurveillanceRowPayload surveillanceRowPayload(const SurveillanceEditableRow& row, const QString& type,
                                              const QList<SurveillanceSettingValueColumn>& columns) {
    SurveillanceRowPayload out;
    out.payload.insert(QStringLiteral("id"), row.id);
    out.payload.insert(QStringLiteral("type"), type);
    out.payload.insert(QStringLiteral("isActive"), row.isActive);
    for (const SurveillanceSettingValueColumn& c : columns) {
        const QString text = row.values.value(c.field).trimmed();
        const QString key = surveillanceFieldKey(c.field);
        switch (surveillanceFieldKind(c.field)) {
        case SurveillanceValueKind::integer:
            // An empty count or window is no threshold of 0: the save is refused.
            if (text.isEmpty() && !out.emptyIntegerColumn)
                out.emptyIntegerColumn = c.title;
            // Empty text converts to 0 here, so the payload alone does not show the gap;
            // emptyIntegerColumn does, and it names the first such column.
            out.payload.insert(key, text.toLongLong());
            break;
        case SurveillanceValueKind::decimal:
            // Sent as text rather than as a number, so "0.10" keeps its last digit.
            out.payload.insert(key, text);
            break;
        case SurveillanceValueKind::time:
            out.payload.insert(key, surveillanceTimeForApi(text));
            break;
        }
    }
    return out;
}

QList<SurveillanceExchangeGroup> surveillanceExchangeGroups(const QList<SurveillanceSetting>& settings) {
    QHash<QString, QList<const SurveillanceSetting*>> byExchange;
    QStringList order;
    for (const SurveillanceSetting& s : settings) {
        const QString key = s.exchangeLabel();
        if (!byExchange.contains(key))
            order.append(key);
        // The hash holds pointers into settings, which stays unchanged during the call; the groups
        // returned hold copies.
        byExchange[key].append(&s);
    }
    // A QHash has no dependable order, so the names are collected separately and sorted to give
    // the same sequence of groups on each call.
    std::sort(order.begin(), order.end());
    QList<SurveillanceExchangeGroup> groups;
    for (const QString& exchange : order) {
        const QList<const SurveillanceSetting*>& members = byExchange.value(exchange);
        SurveillanceExchangeGroup group;
        group.exchange = exchange;
        const SurveillanceSetting* wide = nullptr;
        const SurveillanceSetting* latest = nullptr;
        for (const SurveillanceSetting* s : members) {
            // A setting without a positive id is left out of ids, yet it can still become the
            // primary one.
            if (s->id > 0)
                group.ids.append(s->id);
            if (!wide && s->symbolLabel() == u"-")
                wide = s;
            if (laterUpdate(*s, latest))
                latest = s;
        }
        // The setting for the whole exchange, labelled "-", comes first, then the one updated
        // last, then the first in the list. first() always finds an element, because a name enters
        // order together with its first setting.
        group.primary = wide ? *wide : latest ? *latest : *members.first();
        // The update stamp describes the group, not the primary setting: if the "-" setting
        // changed on Monday and a symbol's setting on Tuesday, the group shows Tuesday's user and
        // time.
        const SurveillanceSetting& updater = latest ? *latest : group.primary;
        group.updatedBy = updater.updatedByUsername;
        group.updatedAt = updater.updatedAt;
        groups.append(group);
    }
    return groups;
}

void surveillanceSyncRows(QHash<qint64, SurveillanceEditableRow>& rows, const QList<SurveillanceSetting>& settings,
                          const QList<SurveillanceSettingValueColumn>& columns, const QList<qint64>& saved) {
    QSet<qint64> present;
    for (const SurveillanceSetting& s : settings)
        present.insert(s.id);
    // erase() already returns the following iterator, so the loop header must not advance as well,
    // or a row would be skipped.
    for (auto it = rows.begin(); it != rows.end();)
        it = present.contains(it.key()) ? std::next(it) : rows.erase(it);
    for (const SurveillanceSetting& s : settings) {
        auto found = rows.find(s.id);
        // A dirty row keeps its text through a reload unless its id is in saved: an edited row 4
        // survives while only 7 was saved, and is rebuilt from its setting once 4 is in the list.
        if (found == rows.end() || !found->dirty || saved.contains(s.id))
            rows.insert(s.id, SurveillanceEditableRow::fromSetting(s, columns));
    }
}

QString surveillanceTypeLabel(const QString& type) {
    QStringList words;
    // "SAME_IP" becomes "Same Ip". Skipping empty parts keeps a doubled underscore from leaving
    // two spaces, and an empty type gives an empty label.
    for (const QString& word : type.toLower().split(u'_', Qt::SkipEmptyParts))
        words.append(word.left(1).toUpper() + word.mid(1));
    return words.join(u' ');
}

} // namespace brakenvale::surveillance
