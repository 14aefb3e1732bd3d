/*
 * Collects one exchange's symbol settings by asking for page after page, and hands them back as
 * one list that skips symbols already read. The loop remembers the keys it has seen, and
 * isLastTradeSettingsSymbolPage decides after a page whether another is needed. A failed page, or
 * a run to the ceiling with more to come, gives a failure and drops what was gathered.
 */
#include "features/trade_settings/domain/trade_settings_repository.h"

#include "core/errors/failure.h"
#include "core/utils/cut_short_text.h"

#include <QSet>

namespace brakenvale::trade_settings {

namespace {

// The symbol's identity within its exchange: its symbol id, else its row id.
QString tradeSymbolReadKey(const TradeSetting& setting) {
    // An id of 0 or below counts as missing, so such rows don't collapse into one key.
    if (setting.symbolId && *setting.symbolId > 0)
        return QString::number(*setting.symbolId);
    return setting.id.trimmed();
}

} // namespace

bool isLastTradeSettingsSymbolPage(const PagedListResult<TradeSetting>& page, int pageNumber) {
    if (page.hasNextPage)
        return !*page.hasNextPage;
    // With 250 records in total, page 3 is the last, as 3 * 100 covers them; page 2 reaches 200
    // and is not.
    if (page.totalRecordCount)
        return qint64(pageNumber) * GetAllTradeSettingsSymbols::kPageSize >= *page.totalRecordCount;
    return page.itemCount < GetAllTradeSettingsSymbols::kPageSize;
}

QCoro::Task<Result<QList<TradeSetting>>> GetAllTradeSettingsSymbols::operator()(int exchangeId) {
    return read(exchangeId, {});
}

QCoro::Task<Result<QList<TradeSetting>>> GetAllTradeSettingsSymbols::read(int exchangeId,
                                                                          std::function<bool()> stillWanted) {
    // The coroutine holds its own reference, so the use case survives the wait even if this object
    // is destroyed meanwhile.
    std::shared_ptr<GetTradeSettingsSymbols> pages = m_pages;
    QList<TradeSetting> out;
    QSet<QString> seen;
    for (int pageNumber = 1; pageNumber <= kPageCeiling; ++pageNumber) {
        GetTradeSettingsSymbolsParams params;
        params.exchangeId = exchangeId;
        params.pageNumber = pageNumber;
        params.pageSize = kPageSize;
        auto reading = (*pages)(params);
        Result<PagedListResult<TradeSetting>> page = co_await reading;
        if (stillWanted && !stillWanted())
            break;
        if (page.isFailure())
            co_return page.failure();
        bool broughtNew = false;
        for (const TradeSetting& setting : page.value().items) {
            const QString key = tradeSymbolReadKey(setting);
            // A setting with an empty key can't be compared, so it is kept and counts as new.
            if (!key.isEmpty() && seen.contains(key))
                continue;
            if (!key.isEmpty())
                seen.insert(key);
            broughtNew = true;
            out.append(setting);
        }
        if (!broughtNew || isLastTradeSettingsSymbolPage(page.value(), pageNumber))
            break;
        // Still going on at the ceiling: no tab shows the symbols read as if they were all.
        if (pageNumber == kPageCeiling)
            co_return ServerFailure(cutShortText(u"The exchange has", out.size(), u"symbols"));
    }
    co_return out;
}

} // namespace brakenvale::trade_settings
