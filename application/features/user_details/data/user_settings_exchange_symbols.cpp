/*
 * Walks an exchange's paged symbol list in order, awaiting one reply before asking for the next,
 * and gathers the symbols into one list. Status and body checks happen in pageFromReply, so the
 * loop itself only filters symbols and decides when to stop. A failed page or a caller that has
 * lost interest discards what was gathered: the result is the whole list or a failure, never a
 * part.
 */
#include "features/user_details/data/user_settings_exchange_symbols.h"

#include "core/network/api_response.h"
#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "core/utils/cut_short_text.h"

#include <QSet>

namespace brakenvale {

// Both references are used again after each suspension, so `api` and `endpoints` must outlive the
// task.
QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>>
fetchUserSettingsExchangeSymbols(ApiType& api, const Api& endpoints, qint64 exchangeId,
                                 std::function<bool()> stillWanted) {
    QList<UserSettingsCatalogSymbol> all;
    QSet<qint64> seen;
    AdminSymbolsOptions options;
    options.pageSize = UserSettingsExchangeSymbolReaders::kPageSize;
    for (int page = 1; page <= UserSettingsExchangeSymbolReaders::kPageCeiling; ++page) {
        auto request =
            api.getApi(MarketSetupEndpoints(endpoints).adminSymbols(QString::number(exchangeId), page, options));
        const ApiResponse reply = co_await request;
        // A closed tab's read, or one its tab has asked again since, ends here.
        if (stillWanted && !stillWanted())
            co_return Failure(FailureKind::server, QStringLiteral("Request was cancelled."));
        const Result<UserSettingsExchangeSymbolReaders::Page> read =
            UserSettingsExchangeSymbolReaders::pageFromReply(reply.status(), reply.data);
        if (read.isFailure())
            co_return read.failure();
        bool anyNew = false;
        for (const UserSettingsCatalogSymbol& symbol : read.value().symbols) {
            // An unreadable id arrives here as 0 and is dropped; of a repeated id the first copy
            // stays.
            if (symbol.symbolId < 1 || seen.contains(symbol.symbolId))
                continue;
            seen.insert(symbol.symbolId);
            all.append(symbol);
            anyNew = true;
        }
        // recordCount is taken before the id filter: 100 records with 3 repeats is still a full
        // page, so the read goes on.
        if (read.value().recordCount < UserSettingsExchangeSymbolReaders::kPageSize || !anyNew)
            break;
        // The server's word that no page follows ends it too, at the ceiling (exactly its pages).
        if (page == UserSettingsExchangeSymbolReaders::kPageCeiling && read.value().more.value_or(true))
            co_return Failure(FailureKind::server, cutShortText(u"The exchange has", all.size(), u"symbols"));
    }
    co_return all;
}

} // namespace brakenvale
