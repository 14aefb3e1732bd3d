#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::exchange_settings {

// Lenient readers of the exchange records: none of them fails. A key present with null counts as
// absent. Texts are not trimmed unless a reader says so.
bool looseBool(const QJsonValue& value);              // "true", "1", "yes" (exact, any case), numbers != 0
QString stringFromJsonLoose(const QJsonValue& value); // null gives ""
qint64 intFromJsonLoose(const QJsonValue& value);     // numbers truncated, texts trimmed, else 0
qint64 intFromDynamic(const QJsonValue& value);       // an object is first replaced by its "value"
bool boolFromDynamic(const QJsonValue& value);        // likewise over looseBool
QJsonObject mapFromJsonLoose(const QJsonValue& value);
QList<qint64> intListFromJsonLoose(const QJsonValue& value);

// "09:15:00" becomes "09:15"; "09:15" stays; anything else comes back trimmed.
QString normalizeApiTime(const QString& text);
// Day codes split at ",", trimmed, upper-cased, blanks dropped, duplicates dropped, first-seen order.
QStringList parseOpenDayCodes(const QString& text);
// "FULL" becomes "Full"; trimmed; empty stays empty.
QString marketPriceTypeLabelForUi(const QString& text);
// The first character upper-cased, the rest lower-cased; not trimmed.
QString mapTradeAttribute(const QString& text);

// Who created or changed something.
struct ExchangeSettingUserSummary {
    QString firstName{};
    qint64 id = 0;
    QString lastName{};
    QString username{};

    static ExchangeSettingUserSummary fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool isKnown() const { return !username.trimmed().isEmpty() || id > 0; }
    bool operator==(const ExchangeSettingUserSummary&) const = default;
};

// The username, else the full name, else "User <id>", else the fallback's label, else "-".
QString formatAuditUserLabel(const ExchangeSettingUserSummary& summary,
                             const std::optional<ExchangeSettingUserSummary>& fallback = std::nullopt);
// A server time as "dd/MM/yy | hh:mm:ss AM" in local time; unreadable or blank text as received.
QString formatUpdatedOnForUi(const QString& text);

// The "settings" object of an exchange, with the audit of its three switchable values.
struct ExchangeSettingNestedSettings {
    bool autoTickSize = false;
    bool highLowTradeLimit = false;
    qint64 id = 0;
    QString marketPriceType{};
    bool oddLot = false;
    QString orderTypes{}; // comma-separated order type names
    QString orderTypesUpdatedAt{};
    ExchangeSettingUserSummary orderTypesUpdatedBy{};
    QString highLowTradeLimitUpdatedAt{};
    ExchangeSettingUserSummary highLowTradeLimitUpdatedBy{};
    QString oddLotUpdatedAt{};
    ExchangeSettingUserSummary oddLotUpdatedBy{};

    static ExchangeSettingNestedSettings fromJson(const QJsonValue& value);
    QJsonObject toJson() const; // without the audit fields
    bool operator==(const ExchangeSettingNestedSettings&) const = default;
};

// One exchange as the server reports it.
struct ExchangeSettingApiRecord {
    QString createdAt{};
    ExchangeSettingUserSummary createdBy{};
    qint64 id = 0;
    bool isActive = false;
    bool isDeleted = false;
    QString name{};
    int sequence = 0;
    QString type{};
    ExchangeSettingNestedSettings settings{};
    QString updatedAt{};
    ExchangeSettingUserSummary updatedBy{};
    QString timingUpdatedAt{};
    ExchangeSettingUserSummary timingUpdatedBy{};
    QString timezone{};
    QString openDays{};
    QString openTime{};
    QString closeTime{};
    QString tradeStartTime{};
    QString openTimeUtc{};
    QString closeTimeUtc{};
    QString openTimeIst{};
    QString closeTimeIst{};
    QString marketStatus{};
    bool isCrypto = false;
    bool isBinaryTrade = false;
    bool isOption = false;
    QString marketKind = QStringLiteral("FUTURES");

    static ExchangeSettingApiRecord fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // The India-time schedule: the IST field when it is not blank, else the plain field.
    QString scheduleOpenTimeIst() const;
    QString scheduleCloseTimeIst() const;
    bool operator==(const ExchangeSettingApiRecord&) const = default;
};

// The exchanges a holiday may belong to, in list order: every record with an id that is not
// deleted, switched on or off alike. "ALL" in the holiday dialog means these, the holiday bar and
// the dialog offer these, and the holiday list reads these, so a holiday made for an exchange that
// trades no more (its switch off) is still listed, edited and deleted.
QList<ExchangeSettingApiRecord> holidayExchanges(const QList<ExchangeSettingApiRecord>& records);

struct ExchangeSettingsListPageData {
    int pageNumber = 0;
    int pageSize = 0;
    int totalRecordCount = 0;
    QList<ExchangeSettingApiRecord> records{};
    bool operator==(const ExchangeSettingsListPageData&) const = default;
};

// The exchange list reply. None when "data" is present but not an object.
struct ExchangeSettingsListResponse {
    bool success = false;
    QString message{};
    ExchangeSettingsListPageData data{};

    static std::optional<ExchangeSettingsListResponse> fromJson(const QJsonObject& json);
    bool operator==(const ExchangeSettingsListResponse&) const = default;
};

// The reply to an exchange update. None unless "data" is an object.
struct ExchangeSettingUpdateResponse {
    QString message{};
    ExchangeSettingApiRecord data{};
    static std::optional<ExchangeSettingUpdateResponse> fromJson(const QJsonObject& json);
};

// The reply to the settings batch. None when "data" is present but not an object.
struct ExchangeSettingsBatchUpdateResponse {
    bool success = false;
    QString message{};
    int updatedCount = 0;
    QList<qint64> failedExchangeIds{};
    static std::optional<ExchangeSettingsBatchUpdateResponse> fromJson(const QJsonObject& json);
    bool operator==(const ExchangeSettingsBatchUpdateResponse&) const = default;
};

struct ExchangeSequenceUpdateItem {
    qint64 exchangeId = 0;
    int sequence = 0;
    bool operator==(const ExchangeSequenceUpdateItem&) const = default;
};
QJsonObject buildExchangeSequenceBulkItem(qint64 exchangeId, int sequence);

// One row of the per-exchange settings tabs.
struct ExchangeSetting {
    qint64 id = 0;
    QString exchange{};
    bool betweenHighLowLimitPlace = false;
    bool autoTickSize = false;
    QString tickSize{};
    QStringList orderType{};
    bool oddLot = false;
    QString marketPriceType{};
    QString sequence{}; // at least two digits
    QString updatedOn{};
    QString updatedBy{};
    bool operator==(const ExchangeSetting&) const = default;
};

// The four row builders differ only in where the audit date and label come from.
struct ExchangeSettingModel {
    static ExchangeSetting fromApiRecord(const ExchangeSettingApiRecord& record);
    static ExchangeSetting fromApiRecordForOddLot(const ExchangeSettingApiRecord& record);
    static ExchangeSetting fromApiRecordForOrderType(const ExchangeSettingApiRecord& record);
    static ExchangeSetting fromApiRecordForHighLowTradeLimit(const ExchangeSettingApiRecord& record);
};

// One row of the Market Timing tab.
struct ExchangeMarketTiming {
    qint64 exchangeId = 0;
    QString name{};
    QString timezone{};
    QString openDays{};
    QString openTime{}; // India time, HH:mm
    QString closeTime{};
    QString tradeStartTime{};
    QString openTimeUtc{};
    QString closeTimeUtc{};
    QString status{};
    bool isActive = false;
    bool isCrypto = false;
    bool isBinaryTrade = false;
    bool isOption = false;
    QString marketKind{};

    static ExchangeMarketTiming fromExchangeRecord(const ExchangeSettingApiRecord& record);
    bool operator==(const ExchangeMarketTiming&) const = default;
};

// One trading session of an exchange.
struct ExchangeSessionSlot {
    qint64 id = 0;
    qint64 exchangeId = 0;
    QString openDays{};
    QString startTime{};
    QString endTime{};
    QString tradeStartTime{};
    QString startTimeUtc{};
    QString endTimeUtc{};
    QString startTimeIst{};
    QString endTimeIst{};
    QString timezone{};
    QString remark{};
    int sequence = 1;
    bool isActive = false;

    static ExchangeSessionSlot fromJson(const QJsonObject& json);
    QStringList openDayCodes() const { return parseOpenDayCodes(openDays); }
    // "09:15 - 15:30"; one of the two when the other is empty; "-" without both.
    QString timingDisplay() const;
    bool operator==(const ExchangeSessionSlot&) const = default;
};

// Day codes as labels in week order ("Mon, Tue"); "-" without codes; the text itself, trimmed,
// when none of its codes is a known day.
QString formatOpenDaysForDisplay(const QString& text);
// The Market Timing tab's cells of an exchange's slots: the union of their days, and their
// times by sequence ("09:15 - 11:30, 13:00 - 15:30"); "-" without slots or without anything to show.
QString formatSessionSlotsOpenDaysColumn(const QList<ExchangeSessionSlot>& slots);
QString formatSessionSlotsTimingColumn(const QList<ExchangeSessionSlot>& slots);

// Holiday times are India time (UTC + 5:30) whatever the machine's zone: they are read into and
// written from date-times at that fixed offset. An invalid date-time stands for a time that could
// not be read: it is shown as "-" and never pre-filled or saved.
namespace holiday_time {
constexpr int kIndiaOffsetSeconds = 19'800;
// A zoned time converted to India time; a time without zone taken as India wall clock;
// milliseconds dropped. Null or unreadable: invalid.
QDateTime parseIst(const QJsonValue& value);
// The India wall clock of a date, hour and minute as typed.
QDateTime fromIndiaWallClock(const QDate& date, const QTime& time);
// "yyyy-MM-ddTHH:mm:ss+05:30": the same instant, in India time. Empty for an invalid time.
QString toApiDateTime(const QDateTime& value);
// "dd/MM/yyyy" and "hh:mm AP" in India time; "-" when invalid.
QString dateText(const QDateTime& value);
QString timeText(const QDateTime& value);
} // namespace holiday_time

// One market holiday.
struct ExchangeHoliday {
    qint64 id = 0;
    qint64 exchangeId = 0;
    QString exchangeName{};
    QString name{};
    QString reason{};
    QString holidayDate{};
    QDateTime startAtIst{};
    QDateTime endAtIst{};

    static ExchangeHoliday fromJson(const QJsonObject& json, const QString& exchangeName);
    bool operator==(const ExchangeHoliday&) const = default;
};
// The create and update body: "name", "start_at_utc", "end_at_utc".
QJsonObject holidayCreateOrUpdateBody(const QString& name, const QDateTime& start, const QDateTime& end);

// One row of the Default Symbol tab.
struct DefaultSymbol {
    qint64 symbolId = 0;
    QString symbol{}; // the title, else the code
    QString exchange{};
    QString updatedOn{};
    QString updatedBy{};
    bool showInWatchlist = false;
    int sequence = 0;

    // An admin symbol record; under the label "ALL" the record's own exchange name is shown.
    static DefaultSymbol fromAdminRecord(const QJsonObject& record, const QString& exchange);
    bool operator==(const DefaultSymbol&) const = default;
};
// "dd/MM/yy | hh:mm:ss AM" of the text's own fields (zoned texts in UTC); unreadable as received.
QString defaultSymbolDateText(const QJsonValue& value);
QString defaultSymbolUserLabel(const QJsonValue& value);

struct DefaultSymbolBulkUpdateItem {
    qint64 symbolId = 0;
    bool showInWatchlist = false;
    int sequence = 0;
    QJsonObject toApiJson() const;
    bool operator==(const DefaultSymbolBulkUpdateItem&) const = default;
};

struct DefaultSymbolSequenceUpdateItem {
    qint64 symbolId = 0;
    bool showInWatchlist = false;
    int sequence = 0;
    bool operator==(const DefaultSymbolSequenceUpdateItem&) const = default;
};

struct DefaultSymbolWatchlistBulkUpdateResult {
    QList<DefaultSymbol> symbols{};
    QString message{};
    bool operator==(const DefaultSymbolWatchlistBulkUpdateResult&) const = default;
};

struct DefaultSymbolWatchlistUpdateResult {
    DefaultSymbol symbol{};
    QString message{};
    bool operator==(const DefaultSymbolWatchlistUpdateResult&) const = default;
};

} // namespace brakenvale::exchange_settings
