#include "features/positions/presentation/open_position_dialog.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/screens/list_screen.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/domain/position_live_pnl.h"
#include "features/positions/presentation/net_position_book.h"

#include <QPointer>

namespace brakenvale {
namespace {

CellContent openPositionNumber(double value, std::optional<int> decimals, bool bySign) {
    CellContent c = CellContent::numberCell(value);
    c.decimals = decimals;
    c.colorBySign = bySign;
    return c;
}

QString openPositionQtyText(double value) {
    return numberCellText(value, std::nullopt);
}

QCoro::Task<Result<ListPage<NetPosition>>> openPositionPage(PositionsRemoteDataSourceImpl* positions, NetPosition row,
                                                            bool nested, std::optional<qint64> scope, int page) {
    if (page > 1)
        co_return ListPage<NetPosition>{{}, false, std::nullopt};
    auto reading = openPositionChildren(positions, std::move(row), nested, scope);
    Result<QList<NetPosition>> children = co_await reading;
    if (!children)
        co_return Failure(children.failure());
    ListPage<NetPosition> out;
    for (const NetPosition& child : children.value())
        out.rows.push_back(child);
    out.hasNextPage = false;
    co_return out;
}

} // namespace

bool netPositionDrillable(const NetPosition& row) {
    if (!row.symbolId || *row.symbolId <= 0)
        return false;
    return row.canDrill || row.hasChildren || row.nodeType.compare(u"group", Qt::CaseInsensitive) == 0 ||
           !row.userName.trimmed().isEmpty() || row.userCount > 0;
}

QList<ViewTableColumn> openPositionColumns(bool isClient) {
    QList<ViewTableColumn> columns{ViewTableColumn{.id = "userName", .label = "U.NAME", .width = 100}};
    if (!isClient)
        columns << ViewTableColumn{.id = "pUser", .label = "P.USER", .width = 100};
    columns << ViewTableColumn{.id = "exchange", .label = "EXCH", .width = 80}
            << ViewTableColumn{.id = "symbol", .label = "SYMBOL", .width = 130}
            << ViewTableColumn{.id = "buyQty", .label = "BUY QTY", .width = 100, .numeric = true}
            << ViewTableColumn{.id = "sellQty", .label = "SELL QTY", .width = 100, .numeric = true}
            << ViewTableColumn{.id = "netQty", .label = "NET QTY", .width = 100, .numeric = true}
            << ViewTableColumn{.id = "lots", .label = "NET LOT", .width = 90, .numeric = true}
            << ViewTableColumn{.id = "netAvgPrice", .label = "NET AVG PRICE", .width = 130, .numeric = true}
            << ViewTableColumn{.id = "cmp", .label = "CMP", .width = 130, .numeric = true}
            << ViewTableColumn{.id = "mToMAmt", .label = "M2M AMT", .width = 100, .numeric = true}
            << ViewTableColumn{.id = "ourPercent", .label = "OUR %", .width = 80, .numeric = true}
            << ViewTableColumn{.id = "user", .label = "USER", .width = 60, .numeric = true}
            << ViewTableColumn{.id = "days", .label = "DAYS", .width = 80, .numeric = true};
    return columns;
}

QCoro::Task<Result<QList<NetPosition>>> openPositionChildren(PositionsRemoteDataSourceImpl* positions, NetPosition row,
                                                             bool nested, std::optional<qint64> scopeProfileId) {
    const bool drillable = row.canDrill || row.hasChildren;
    const bool group = row.nodeType.trimmed().compare(u"group", Qt::CaseInsensitive) == 0;
    if (nested && !drillable && !group && !row.userName.trimmed().isEmpty())
        co_return QList<NetPosition>{row};
    if (!row.symbolId || *row.symbolId <= 0)
        co_return Failure(ServerFailure(QStringLiteral("Missing symbol id for drill-down.")));
    std::optional<qint64> profile;
    if (nested) {
        if (row.profileId && *row.profileId > 0 && drillable)
            profile = row.profileId;
    } else if (scopeProfileId && *scopeProfileId > 0) {
        profile = scopeProfileId;
    }
    if (!positions)
        co_return Failure(ServerFailure(QStringLiteral("Failed to fetch net position children: no client.")));
    auto reading = positions->fetchNetSummary(true, std::nullopt, profile, row.symbolId);
    Result<PositionsNetSummary> summary = co_await reading;
    if (!summary)
        co_return Failure(
            ServerFailure(QStringLiteral("Failed to fetch net position children: ") + summary.failure().message()));
    co_return QList<NetPosition>(summary.value().records);
}

CommonDialog* OpenPositionDialog::show(NetPositionBook* book, const NetPosition& row, bool nested,
                                       std::optional<qint64> scopeProfileId) {
    if (!book)
        return nullptr;
    auto host = std::make_shared<OpenPositionHost>();
    host->context = std::make_shared<const NetPositionBookContext>(book->context());
    QPointer<NetPositionBook> prices(book);
    host->followPrices = [prices](QObject* receiver, std::function<void()> changed) {
        if (prices)
            QObject::connect(prices, &NetPositionBook::livePricesChanged, receiver, std::move(changed));
    };
    return show(book, std::move(host), row, nested, scopeProfileId);
}

CommonDialog* OpenPositionDialog::show(QWidget* parent, std::shared_ptr<const OpenPositionHost> host,
                                       const NetPosition& row, bool nested, std::optional<qint64> scopeProfileId) {
    if (!parent || !host || !host->context)
        return nullptr;
    const NetPositionBookContext& context = *host->context;
    const bool client = context.isClient();
    std::function<PositionQuoteBook()> quotes = context.quotes;
    std::function<bool()> spreadAware = context.spreadAware;
    PositionsRemoteDataSourceImpl* positions = context.positions;
    QPointer<QWidget> owner(parent);

    ListScreen<NetPosition>::Options o;
    o.frame.title = QStringLiteral("Open Position");
    o.frame.table.columns = openPositionColumns(client);
    o.frame.table.emptyMessage = QStringLiteral("No positions found");
    o.frame.errorState = true;
    o.pageSize = 100000;
    o.source = [positions, row, nested, scopeProfileId](ScreenFilters, int page) {
        return openPositionPage(positions, row, nested, scopeProfileId, page);
    };
    o.rows.rowKey = [](const NetPosition& r) { return r.id; };
    o.rows.cellBuilder = [quotes, spreadAware, owner, host](const NetPosition& r,
                                                            const ViewTableColumn& c) -> CellContent {
        const QString& id = c.id;
        if (id == u"userName")
            return CellContent::textCell(r.userName.trimmed());
        if (id == u"pUser")
            return CellContent::textCell(r.pUser.trimmed().isEmpty() ? QStringLiteral("-") : r.pUser.trimmed());
        if (id == u"exchange")
            return CellContent::textCell(r.exchange);
        if (id == u"symbol")
            return CellContent::textCell(r.displaySymbol());
        if (id == u"buyQty")
            return openPositionNumber(r.buyQty, std::nullopt, true);
        if (id == u"sellQty")
            return openPositionNumber(r.sellQty, std::nullopt, true);
        if (id == u"netQty") {
            if (r.symbolId && *r.symbolId > 0 && (r.canDrill || r.hasChildren)) {
                const NetPosition next = r;
                return CellContent::linkCell(openPositionQtyText(r.netQty), [owner, host, next] {
                    if (owner)
                        OpenPositionDialog::show(owner, host, next, true);
                });
            }
            return openPositionNumber(r.netQty, std::nullopt, true);
        }
        if (id == u"lots")
            return openPositionNumber(r.lots, std::nullopt, true);
        if (id == u"netAvgPrice")
            return openPositionNumber(r.netAvgPrice, std::nullopt, true);
        if (id == u"cmp" || id == u"mToMAmt") {
            const PositionQuoteBook book = quotes();
            const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, r);
            if (id == u"cmp")
                return openPositionNumber(NetPositionLivePnl::markPrice(r, quote, book, spreadAware()).value_or(r.cmp),
                                          2, false);
            return openPositionNumber(NetPositionLivePnl::liveM2m(r, quote, book, spreadAware()), 2, true);
        }
        if (id == u"ourPercent")
            return openPositionNumber(NetPositionLivePnl::displayOurShare(r, quotes(), spreadAware()), 2, false);
        if (id == u"user")
            return r.userCount < 1 ? CellContent::textCell(QStringLiteral("-"))
                                   : openPositionNumber(double(r.userCount), 0, false);
        if (id == u"days")
            return openPositionNumber(double(r.days), 0, false);
        return CellContent::textCell(QString());
    };
    o.rows.sortValue = [quotes, spreadAware](const NetPosition& r, const QString& id) -> SortValue {
        if (id == u"buyQty")
            return SortValue(r.buyQty);
        if (id == u"sellQty")
            return SortValue(r.sellQty);
        if (id == u"netQty")
            return SortValue(r.netQty);
        if (id == u"lots")
            return SortValue(r.lots);
        if (id == u"netAvgPrice")
            return SortValue(r.netAvgPrice);
        if (id == u"cmp" || id == u"mToMAmt") {
            const PositionQuoteBook book = quotes();
            const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, r);
            return SortValue(id == u"cmp" ? NetPositionLivePnl::markPrice(r, quote, book, spreadAware()).value_or(r.cmp)
                                          : NetPositionLivePnl::liveM2m(r, quote, book, spreadAware()));
        }
        if (id == u"ourPercent")
            return SortValue(NetPositionLivePnl::displayOurShare(r, quotes(), spreadAware()));
        if (id == u"user")
            return SortValue(double(r.userCount));
        if (id == u"days")
            return SortValue(double(r.days));
        if (id == u"userName")
            return SortValue(r.userName.trimmed());
        if (id == u"pUser")
            return SortValue(r.pUser.trimmed());
        if (id == u"exchange")
            return SortValue(r.exchange);
        return SortValue(r.displaySymbol());
    };
    auto* screen = new ListScreen<NetPosition>(std::move(o));
    screen->setObjectName(QStringLiteral("openPositionScreen"));
    // Live prices rebuild the rows' cells; the connection ends with the dialog's screen.
    if (host->followPrices)
        host->followPrices(screen, [screen] {
            if (screen->table() && screen->table()->model().rows())
                screen->table()->model().refreshAllRows();
        });

    const QString symbol = row.displaySymbol().trimmed();
    CommonDialogOptions options;
    options.title = symbol.isEmpty() ? QStringLiteral("Open Position") : QStringLiteral("Open Position - ") + symbol;
    options.content = screen;
    QWidget* window = parent->window();
    options.width = window ? window->width() * 0.9 : 1100;
    options.height = window ? window->height() * 0.8 : 600;
    options.showButtons = false;
    options.scrollable = false;
    return CommonDialog::show(parent, std::move(options));
}

} // namespace brakenvale
