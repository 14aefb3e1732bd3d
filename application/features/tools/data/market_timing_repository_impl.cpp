#include "features/tools/data/market_timing_repository_impl.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/cut_short_text.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/tools/data/tools_endpoints.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <map>

namespace brakenvale::tools {

namespace {

// The reply's object when it reads as a success, else the failure with the server's message or
// the read's fixed text.
std::optional<Failure> marketTimingReplyFailure(const ApiResponse& reply, const char* fallback) {
    if (!reply.data.isObject())
        return ServerFailure(QString::fromLatin1(fallback));
    const QJsonObject body = reply.data.toObject();
    if (body.value(QLatin1String("success")) == QJsonValue(true))
        return std::nullopt;
    const std::optional<QString> message = ApiJsonHelpers::apiMessage(body);
    return ServerFailure(message && !message->isEmpty() ? *message : QString::fromLatin1(fallback));
}

QJsonArray marketTimingPageRecords(const ApiResponse& reply) {
    const QJsonValue data = reply.data.toObject().value(QLatin1String("data"));
    return data.toObject().value(QLatin1String("records")).toArray();
}

QJsonArray marketTimingDataList(const ApiResponse& reply) {
    return reply.data.toObject().value(QLatin1String("data")).toArray();
}

bool marketTimingDeleted(const QJsonObject& record) {
    return record.value(QLatin1String("is_deleted")) == QJsonValue(true);
}

double marketTimingSequence(const QJsonObject& record) {
    const QJsonValue own = record.value(QLatin1String("sequence"));
    if (own.isDouble())
        return own.toDouble();
    const QJsonValue settings = record.value(QLatin1String("settings"));
    if (settings.isObject()) {
        const QJsonValue value = settings.toObject().value(QLatin1String("sequence"));
        const QJsonValue inner = value.isObject() ? value.toObject().value(QLatin1String("value")) : QJsonValue();
        if (inner.isDouble())
            return inner.toDouble();
    }
    return 0;
}

} // namespace

QCoro::Task<Result<QList<MarketExchangeOption>>> MarketTimingRepositoryImpl::getExchanges() {
    std::map<qint64, ExchangeModel> byId;
    for (int page = 1; page <= kMaxPages; ++page) {
        ExchangeSettingsListOptions options;
        options.pageNumber = page;
        options.pageSize = kPageSize;
        auto asking = m_api.getApi(m_endpoints.exchangeSettingsList(options));
        const ApiResponse reply = co_await asking;
        if (std::optional<Failure> failed = marketTimingReplyFailure(reply, "Failed to fetch exchanges."))
            co_return *failed;
        int kept = 0;
        int fresh = 0;
        for (const QJsonValue& value : marketTimingPageRecords(reply)) {
            if (!value.isObject())
                continue;
            const ExchangeModel exchange = ExchangeModel::fromJson(value.toObject());
            if (exchange.isDeleted || !exchange.isActive || exchange.id == 0 || exchange.name.isEmpty())
                continue;
            ++kept;
            if (byId.find(exchange.id) == byId.end())
                ++fresh;
            byId[exchange.id] = exchange;
        }
        // A page repeating only ids already read would bring the same page again.
        if (kept == 0 || fresh == 0 || kept < kPageSize)
            break;
        if (page == kMaxPages)
            co_return ServerFailure(cutShortText(u"The list holds", byId.size(), u"exchanges"));
    }
    QList<ExchangeModel> exchanges;
    for (const auto& [id, exchange] : byId)
        exchanges.append(exchange);
    sortExchangesBySequence(exchanges);
    QList<MarketExchangeOption> out;
    for (const ExchangeModel& exchange : exchanges)
        out.append({exchange.id, exchange.name});
    co_return out;
}

QCoro::Task<Result<MarketTimingEntity>> MarketTimingRepositoryImpl::getMarketTiming(QDate date, qint64 exchangeId) {
    auto asking = m_api.getApi(m_endpoints.exchangeSessionSlots(exchangeId));
    const ApiResponse reply = co_await asking;
    if (std::optional<Failure> failed = marketTimingReplyFailure(reply, "Failed to fetch session slots."))
        co_return *failed;
    QList<exchange_settings::ExchangeSessionSlot> slots;
    for (const QJsonValue& value : marketTimingDataList(reply))
        if (value.isObject() && !marketTimingDeleted(value.toObject()))
            slots.append(exchange_settings::ExchangeSessionSlot::fromJson(value.toObject()));
    co_return marketTimingFromSessionSlots(date, slots);
}

QCoro::Task<Result<QStringList>> MarketTimingRepositoryImpl::getCurrentlyOpenExchanges() {
    struct Entry {
        double sequence = 0;
        QString name;
    };
    QList<Entry> entries;
    QSet<QString> seen; // an id, else the name: what tells a repeated page
    for (int page = 1; page <= kMaxPages; ++page) {
        auto asking = m_api.getApi(ToolsEndpoints(m_endpoints).exchangeSettingsOpenOnly(page));
        const ApiResponse reply = co_await asking;
        if (std::optional<Failure> failed = marketTimingReplyFailure(reply, "Failed to fetch open exchanges."))
            co_return *failed;
        int count = 0;
        int fresh = 0;
        for (const QJsonValue& value : marketTimingPageRecords(reply)) {
            if (!value.isObject())
                continue;
            const QJsonObject record = value.toObject();
            if (marketTimingDeleted(record) || record.value(QLatin1String("is_active")) == QJsonValue(false))
                continue;
            const QString name = record.value(QLatin1String("name")).toString().trimmed();
            if (name.isEmpty())
                continue;
            ++count;
            const QJsonValue id = record.value(QLatin1String("id"));
            QString key = QStringLiteral("#") + name;
            if (const std::optional<qint64> whole = id.isDouble() ? checkedWholeNumber(id.toDouble()) : std::nullopt)
                key = QString::number(*whole);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            ++fresh;
            entries.append({marketTimingSequence(record), name});
        }
        if (count == 0 || fresh == 0 || count < kPageSize)
            break;
        if (page == kMaxPages)
            co_return ServerFailure(cutShortText(u"The list holds", entries.size(), u"open exchanges"));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
    QStringList names;
    for (const Entry& entry : entries)
        names.append(entry.name);
    co_return names;
}

QCoro::Task<Result<QList<MarketHoliday>>> MarketTimingRepositoryImpl::getHolidays(qint64 exchangeId, int month,
                                                                                  int year) {
    ExchangeHolidaysOptions options;
    options.month = month;
    options.year = year;
    auto asking = m_api.getApi(m_endpoints.exchangeHolidays(exchangeId, options));
    const ApiResponse reply = co_await asking;
    if (std::optional<Failure> failed = marketTimingReplyFailure(reply, "Failed to fetch holidays."))
        co_return *failed;
    QList<MarketHoliday> holidays;
    for (const QJsonValue& value : marketTimingDataList(reply)) {
        if (!value.isObject() || marketTimingDeleted(value.toObject()))
            continue;
        const QJsonObject record = value.toObject();
        QJsonValue start = record.value(QLatin1String("start_at_ist"));
        if (start.isUndefined() || start.isNull())
            start = record.value(QLatin1String("startAtIst"));
        const std::optional<QString> day = marketHolidayIsoDateFromStartAtIst(start);
        if (!day)
            continue;
        holidays.append({*day, record.value(QLatin1String("name")).toString().trimmed(),
                         record.value(QLatin1String("reason")).toString().trimmed()});
    }
    co_return holidays;
}

} // namespace brakenvale::tools
