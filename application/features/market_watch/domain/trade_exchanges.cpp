#include "features/market_watch/domain/trade_exchanges.h"
#include "features/market_watch/domain/exchange_page_reader.h"

#include "core/state/paged_list_loader.h"
#include "core/utils/cut_short_text.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace brakenvale {

namespace {

QCoro::Task<Result<ListPage<ExchangeModel>>> exchangeReadPage(ExchangePageSource source, int page) {
    auto reading = source(page);
    Result<ExchangePage> read = co_await reading;
    if (read.isFailure())
        co_return Result<ListPage<ExchangeModel>>(read.failure());
    ListPage<ExchangeModel> out;
    out.rows.assign(read.value().kept.cbegin(), read.value().kept.cend());
    // The next page is decided on what the server sent, not on what was kept of it.
    out.hasNextPage = read.value().hasNextPage.value_or(read.value().rawCount >= kExchangePageSize);
    // A page whose records were all dropped still lets the reading go on when more pages follow.
    if (out.rows.empty() && *out.hasNextPage)
        out.rows.push_back(ExchangeModel{}); // a marker row, removed by the caller
    co_return Result<ListPage<ExchangeModel>>(std::move(out));
}

} // namespace

QCoro::Task<TradeExchangeLoad> loadAllTradeExchangesUnique(ExchangePageSource source, QObject* owner) {
    using Loader = PagedListLoader<ExchangeModel, int>;
    Loader::Options options;
    options.pageSize = kExchangePageSize;
    options.pageCap = kExchangePageCeiling;
    options.queryKey = [](const int&) { return QStringLiteral("exchanges"); };
    ExchangePageSource copied = source;
    auto loader = std::make_shared<Loader>([copied](int, int page) { return exchangeReadPage(copied, page); },
                                           std::move(options), nullptr);
    // An owner that went during a wait gets nothing, as does a read that failed.
    auto reading = readEveryPage(loader, 0, owner);
    const EveryPageRead read = co_await reading;
    if (read.ownerGone || !read.firstShown || !read.allRead || loader->status().failure)
        co_return TradeExchangeLoad{};
    QList<ExchangeModel> unique;
    QHash<qint64, qsizetype> at;
    for (const ExchangeModel& model : loader->rows()) {
        if (model.id == 0)
            continue; // the marker of a page whose records were all dropped
        const auto found = at.constFind(model.id);
        if (found != at.cend()) {
            unique[*found] = model;
        } else {
            at.insert(model.id, unique.size());
            unique.append(model);
        }
    }
    if (loader->status().hasMore && loader->status().pagesLoaded >= kExchangePageCeiling) {
        TradeExchangeLoad cut;
        cut.failure = cutShortText(u"The list holds", unique.size(), u"exchanges");
        co_return cut;
    }
    sortExchangesBySequence(unique);
    TradeExchangeLoad out;
    out.succeeded = true;
    for (const ExchangeModel& model : std::as_const(unique))
        out.exchanges.append(TradeSetting{model.id, model.name});
    co_return out;
}

} // namespace brakenvale
