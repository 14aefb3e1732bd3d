/*
 * Opens one net-position row into a dialog that lists the rows beneath it. The show taking a book
 * wraps the book's context and price signal in a host and hands over to the show taking a widget,
 * which builds the list screen. That screen's source goes through openPositionPage to
 * openPositionChildren, which answers from the row itself or asks the repository for a net
 * summary. Cells and sort keys come from one column description, and its openNext calls show again
 * with the same host and nested set, so the stacked dialogs share one context.
 */
#include "features/positions/presentation/open_position_dialog.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/screens/list_screen.h"
#include "features/positions/domain/position_live_pnl.h"
#include "features/positions/domain/positions_repository.h"
#include "features/positions/presentation/net_position_book.h"
#include "features/positions/presentation/open_position_columns.h"

#include <QPointer>

namespace brakenvale {
namespace {

// Gives the child rows the page shape a list screen reads. The row is taken by value, because the
// coroutine can be suspended long after the caller's copy has gone.
QCoro::Task<Result<ListPage<NetPosition>>> openPositionPage(PositionsRepository* positions, NetPosition row,
                                                            bool nested, std::optional<qint64> scope, int page) {
    // Page 1 already carries all the rows, so a later page is answered empty and sends no second
    // request.
    if (page > 1)
        co_return ListPage<NetPosition>{{}, false, std::nullopt};
    auto reading = openPositionChildren(positions, std::move(row), nested, scope);
    Result<QList<NetPosition>> children = co_await reading;
    // The failure is passed on as it is; an empty page here would read as "No positions found"
    // instead of an error.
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
    // The symbol comes first because the request for child rows is made by symbol id: a row with a
    // user count of 3 but symbol id 0 does not open.
    if (!row.symbolId || *row.symbolId <= 0)
        return false;
    // One sign of rows beneath is enough. A row with only a user name counts too: in a nested
    // drill openPositionChildren answers it with the row itself.
    return row.canDrill || row.hasChildren || row.nodeType.compare(u"group", Qt::CaseInsensitive) == 0 ||
           !row.userName.trimmed().isEmpty() || row.userCount > 0;
}

QCoro::Task<Result<QList<NetPosition>>> openPositionChildren(PositionsRepository* positions, NetPosition row,
                                                             bool nested, std::optional<qint64> scopeProfileId) {
    // Narrower than netPositionDrillable: a user name or a user count does not count here. That
    // difference is what lets a named leaf be told from a row that still has rows under it.
    const bool drillable = row.canDrill || row.hasChildren;
    const bool group = row.nodeType.trimmed().compare(u"group", Qt::CaseInsensitive) == 0;
    // Tested before the symbol id and the repository, so a named leaf is answered even when it has
    // neither.
    if (nested && !drillable && !group && !row.userName.trimmed().isEmpty())
        co_return QList<NetPosition>{row};
    if (!row.symbolId || *row.symbolId <= 0)
        co_return Failure(ServerFailure(QStringLiteral("Missing symbol id for drill-down.")));
    // A nested drill never uses scopeProfileId, only the row's own profile. For example, a nested
    // row with canDrill and profile 42 asks for 42, a nested group with no drill flag asks with no
    // profile, and a first-level row with scope 7 asks for 7. A scope of 0 counts as none.
    std::optional<qint64> profile;
    if (nested) {
        if (row.profileId && *row.profileId > 0 && drillable)
            profile = row.profileId;
    } else if (scopeProfileId && *scopeProfileId > 0) {
        profile = scopeProfileId;
    }
    // Checked only once a request is really needed; the answers above do without a repository.
    if (!positions)
        co_return Failure(ServerFailure(QStringLiteral("Failed to fetch net position children: no client.")));
    auto reading = positions->fetchNetSummary(true, std::nullopt, profile, row.symbolId);
    Result<PositionsNetSummary> summary = co_await reading;
    // Whatever kind of failure the repository gave, the caller gets a ServerFailure holding its
    // message behind the prefix.
    if (!summary)
        co_return Failure(
            ServerFailure(QStringLiteral("Failed to fetch net position children: ") + summary.failure().message()));
    co_return QList<NetPosition>(summary.value().records);
}

CommonDialog* OpenPositionDialog::show(NetPositionBook* book, const NetPosition& row, bool nested,
                                       std::optional<qint64> scopeProfileId) {
    if (!book)
        return nullptr;
    // The host is shared rather than owned by one dialog: the openNext of each dialog keeps a
    // reference, so the context lives as long as some dialog can still open another.
    auto host = std::make_shared<OpenPositionHost>();
    host->context = std::make_shared<const NetPositionBookContext>(book->context());
    QPointer<NetPositionBook> prices(book);
    // The book is watched through a QPointer, as a deeper dialog may ask to follow prices after
    // the book has gone; then no connection is made. With the receiver as the connection's
    // context, Qt drops it when either side is destroyed.
    host->followPrices = [prices](QObject* receiver, std::function<void()> changed) {
        if (prices)
            QObject::connect(prices, &NetPositionBook::livePricesChanged, receiver, std::move(changed));
    };
    return show(book, std::move(host), row, nested, scopeProfileId);
}

CommonDialog* OpenPositionDialog::show(QWidget* parent, std::shared_ptr<const OpenPositionHost> host,
                                       const NetPosition& row, bool nested, std::optional<qint64> scopeProfileId) {
    // The context is dereferenced just below, so a host without one opens nothing and the caller
    // gets null.
    if (!parent || !host || !host->context)
        return nullptr;
    // This reference serves only for the length of the call. What the closures need later is
    // copied out of it, and the repository goes along as a plain pointer, so it has to outlive the
    // reads started from this screen.
    const NetPositionBookContext& context = *host->context;
    const bool client = context.isClient();
    std::function<PositionQuoteBook()> quotes = context.quotes;
    std::function<bool()> spreadAware = context.spreadAware;
    PositionsRepository* positions = context.positions;
    QPointer<QWidget> owner(parent);

    ListScreen<NetPosition>::Options o;
    o.frame.title = QStringLiteral("Open Position");
    // The next dialog opens over the same owner widget, not over the dialog that was clicked, so
    // closing a lower one does not take away its parent. It gets no scope, since a nested drill
    // takes the profile from its row.
    const TableColumnDescriptions<NetPosition> columns =
        openPositionColumns({.client = client,
                             .quotes = quotes,
                             .spreadAware = spreadAware,
                             .openNext = [owner, host](const NetPosition& next) {
                                 if (owner)
                                     OpenPositionDialog::show(owner, host, next, true);
                             }});
    // The table's layout and the two row functions below use copies of one description, so a
    // column's id finds the same cell and sort key in all of them.
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No positions found");
    o.frame.errorState = true;
    // The source ignores the page size and never reports a next page, so the whole answer is shown
    // as one page.
    o.pageSize = 100000;
    // The closure keeps its own copy of the row and passes a fresh one to the coroutine at each
    // call, so a repeated read starts from the same row.
    o.source = [positions, row, nested, scopeProfileId](ScreenFilters, int page) {
        return openPositionPage(positions, row, nested, scopeProfileId, page);
    };
    o.rows.rowKey = [](const NetPosition& r) { return r.id; };
    o.rows.cellBuilder = [columns](const NetPosition& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    o.rows.sortValue = [columns](const NetPosition& r, const QString& id) { return columns.sortKey(r, id); };
    auto* screen = new ListScreen<NetPosition>(std::move(o));
    screen->setObjectName(QStringLiteral("openPositionScreen"));
    // Live prices rebuild the rows' cells; the connection ends with the dialog's screen.
    if (host->followPrices)
        host->followPrices(screen, [screen] {
            // Prices can move before the first read has given the table any rows. The plain screen
            // pointer holds because the host ties this callback to the screen as its receiver; a
            // host that called on after the receiver went would reach a deleted widget.
            if (screen->table() && screen->table()->model().rows())
                screen->table()->model().refreshAllRows();
        });

    // A symbol of blanks counts as none: " GOLD " gives "Open Position - GOLD", and "  " gives
    // plain "Open Position".
    const QString symbol = row.displaySymbol().trimmed();
    CommonDialogOptions options;
    options.title = symbol.isEmpty() ? QStringLiteral("Open Position") : QStringLiteral("Open Position - ") + symbol;
    options.content = screen;
    // Sized from the top-level window, not from the parent, which may be a small widget in it: a
    // window of 1600 by 1000 gives a dialog of 1440 by 800.
    QWidget* window = parent->window();
    options.width = window ? window->width() * 0.9 : 1100;
    options.height = window ? window->height() * 0.8 : 600;
    options.showButtons = false;
    options.scrollable = false;
    return CommonDialog::show(parent, std::move(options));
}

} // namespace brakenvale
