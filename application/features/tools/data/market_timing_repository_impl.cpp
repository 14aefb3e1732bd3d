/*
 * Fetches the market timing data and turns it into the records the tools show. Each method builds
 * an address, awaits the reply and hands its data to a reader in `tools_replies`, whose failure is
 * passed on as it is. The paged reads go on using the two held references after each wait, so the
 * request layer, the endpoints and this object must outlive a running call.
 */
#include "features/tools/data/market_timing_repository_impl.h"

#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "core/utils/cut_short_text.h"
#include "features/tools/data/tools_endpoints.h"
#include "features/tools/data/tools_replies.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace brakenvale::tools {

QCoro::Task<Result<QList<MarketExchangeOption>>> MarketTimingRepositoryImpl::getExchanges() {
    // Keyed by id, so a record that appears on two pages gives one exchange, and the later reading
    // replaces the earlier.
    std::map<qint64, ExchangeModel> byId;
    for (int page = 1; page <= kMaxPages; ++page) {
        ExchangeSettingsListOptions options;
        options.pageNumber = page;
        options.pageSize = kPageSize;
        auto asking = m_api.getApi(MarketSetupEndpoints(m_endpoints).exchangeSettingsList(options));
        const ApiResponse reply = co_await asking;
        const Result<QList<ExchangeModel>> read = marketExchangesFromReply(reply.data, "Failed to fetch exchanges.");
        if (read.isFailure())
            co_return read.failure();
        int kept = 0;
        int fresh = 0;
        for (const ExchangeModel& exchange : read.value()) {
            ++kept;
            if (byId.find(exchange.id) == byId.end())
                ++fresh;
            byId[exchange.id] = exchange;
        }
        // A page repeating only ids already read would bring the same page again.
        if (kept == 0 || fresh == 0 || kept < kPageSize)
            break;
        // Reached only when the last allowed page still brought new ids. Failing here keeps a cut
        // list from passing as a complete one.
        if (page == kMaxPages)
            co_return ServerFailure(cutShortText(u"The list holds", byId.size(), u"exchanges"));
    }
    // The map yields the exchanges by id; only the sort below gives them their display order.
    QList<ExchangeModel> exchanges;
    for (const auto& [id, exchange] : byId)
        exchanges.append(exchange);
    sortExchangesBySequence(exchanges);
    QList<MarketExchangeOption> out;
    for (const ExchangeModel& exchange : exchanges)
        out.append({exchange.id, exchange.name});
    co_return out;
}

// The date is not sent: the request brings the exchange's session slots, and the day's timing is
// worked out from them here.
QCoro::Task<Result<MarketTimingEntity>> MarketTimingRepositoryImpl::getMarketTiming(QDate date, qint64 exchangeId) {
    auto asking = m_api.getApi(MarketSetupEndpoints(m_endpoints).exchangeSessionSlots(exchangeId));
    const ApiResponse reply = co_await asking;
    const Result<QList<exchange_settings::ExchangeSessionSlot>> slots = marketSessionSlotsFromReply(reply.data);
    if (slots.isFailure())
        co_return slots.failure();
    co_return marketTimingFromSessionSlots(date, slots.value());
}

QCoro::Task<Result<QStringList>> MarketTimingRepositoryImpl::getCurrentlyOpenExchanges() {
    struct Entry {
        double sequence = 0;
        QString name;
    };
    QList<Entry> entries;
    // Unlike the ids in `getExchanges`, the first record with a key wins and later ones are
    // skipped. Two records with different ids but one name both stay.
    QSet<QString> seen; // an id, else the name: what tells a repeated page
    for (int page = 1; page <= kMaxPages; ++page) {
        auto asking = m_api.getApi(ToolsEndpoints(m_endpoints).exchangeSettingsOpenOnly(page));
        const ApiResponse reply = co_await asking;
        const Result<QList<OpenExchangeRecord>> read = openExchangesFromReply(reply.data);
        if (read.isFailure())
            co_return read.failure();
        int count = 0;
        int fresh = 0;
        for (const OpenExchangeRecord& record : read.value()) {
            ++count;
            if (seen.contains(record.key))
                continue;
            seen.insert(record.key);
            ++fresh;
            entries.append({record.sequence, record.name});
        }
        if (count == 0 || fresh == 0 || count < kPageSize)
            break;
        if (page == kMaxPages)
            co_return ServerFailure(cutShortText(u"The list holds", entries.size(), u"open exchanges"));
    }
    // Stable, so equal sequences keep the order they were read in: A 2, B 0, C 2 becomes B, A, C.
    // A record without a sequence counts as 0 and comes before the positive ones.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
    QStringList names;
    for (const Entry& entry : entries)
        names.append(entry.name);
    co_return names;
}

// Month and year only shape the request; the reader does not compare the returned days with them.
QCoro::Task<Result<QList<MarketHoliday>>> MarketTimingRepositoryImpl::getHolidays(qint64 exchangeId, int month,
                                                                                  int year) {
    ExchangeHolidaysOptions options;
    options.month = month;
    options.year = year;
    auto asking = m_api.getApi(MarketSetupEndpoints(m_endpoints).exchangeHolidays(exchangeId, options));
    const ApiResponse reply = co_await asking;
    co_return marketHolidaysFromReply(reply.data);
}

} // namespace brakenvale::tools
