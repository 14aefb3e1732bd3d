// The server's documents of the staff books against their screens: every type the sandbox's
// trading export writes holds what the administrator's screen of the same book shows of the same
// records, its columns, their order and each cell's text, row for row.
#include "core/export/admin_trading_export_filter_mapper.h"
#include "core/export/admin_trading_export_launcher.h"
#include "core/export/admin_trading_export_service.h"
#include "core/export/network_byte_downloader.h"
#include "core/export/table_export_service.h"
#include "core/network/api_root.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/quantity_text.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "features/deals/data/deals_remote_data_source.h"
#include "features/deals/presentation/desktop/deals_book.h"
#include "features/deals/presentation/desktop/deals_book_columns.h"
#include "features/histories/data/rejection_log_data_source.h"
#include "features/histories/presentation/desktop/rejection_log_columns.h"
#include "features/histories/presentation/desktop/rejection_log_page.h"
#include "features/order_books/presentation/admin_order_columns.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/pending_order_columns.h"
#include "features/orders/data/orders_remote_data_source.h"
#include "features/pnl_reports/data/user_wise_pnl_remote_data_source.h"
#include "features/pnl_reports/presentation/desktop/user_wise_pnl_columns.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/presentation/net_position_book.h"
#include "features/positions/presentation/net_position_columns.h"
#include "features/trades/domain/trade.h"
#include "features/trades/presentation/trades_book_columns.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/request/signed_in_engine_fixture.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/order_books/books_engine_fixture.h"
#include "tests/features/order_books/engine_order_relay.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"
#include "tests/support/table_columns.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/trading_export_routes.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace brakenvale;
using test::makeWindow;
using test::runTask;
using test::waitUntil;

namespace {

class StaffDocumentsTest : public test::BooksEngineFixture {
protected:
    OrderBooksContext context() {
        OrderBooksContext c;
        c.orders = orders.get();
        c.pages = &pages;
        c.isClient = [] { return false; };
        c.isAdmin = [] { return true; };
        c.today = [] { return QDate::currentDate(); };
        return c;
    }
    // The market watch's quotes: the engine's own, the ask with the symbol's spread on it.
    PositionQuoteBook quotes() const {
        PositionQuoteBook book;
        for (const QString& symbol : {QStringLiteral("GOLD"), QStringLiteral("SILVER")}) {
            const std::optional<sandbox::EngineQuote> q = engine->quote(symbol);
            const sandbox::CatalogueSymbol* s = sandbox::catalogueSymbolByName(symbol);
            if (q && s)
                book.quotes.insert(symbol, PositionQuote{.bid = q->bid,
                                                         .ask = q->ask,
                                                         .spreadPct = s->spreadPct,
                                                         .spreadActive = s->spreadActive,
                                                         .useFloorCeiling = s->floorCeiling,
                                                         .spreadIncluded = true});
        }
        return book;
    }
    QString adminToken() const {
        return sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName("admin"));
    }
};

// What a screen shows of its rows as a document: the export columns' headings in the screen's
// order, then a row of cell texts a shown row, each the text the screen's column gives it; and
// which of its columns its descriptions mark as figures.
struct ScreenDocument {
    QList<QStringList> rows;
    QList<bool> figures;
};

template <class Row, class Rows>
ScreenDocument screenDocument(const TableColumnDescriptions<Row>& columns, const Rows& shown) {
    const QList<ViewTableColumn> exported = columns.exportColumns();
    ScreenDocument out{{test::columnLabelsOf(exported)}, QList<bool>(exported.size(), false)};
    for (int i = 0; i < int(shown.size()); ++i) {
        QStringList texts;
        for (qsizetype c = 0; c < exported.size(); ++c) {
            texts << columns.exportText(shown[i], exported[c]);
            // A figure: a column marked numeric whose cells are numbers (an address aligned like
            // one is not).
            out.figures[c] = out.figures[c] || (exported[c].numeric &&
                                                columns.cell(shown[i], exported[c]).kind == CellContent::Kind::number);
        }
        out.rows << texts;
    }
    return out;
}

// Whether `text`, a figure's cell, is one a shared formatter writes: the one money text (two
// places), the one quantity text (whole without places, else two) or the price text (grouped,
// with the price's places); "-" or nothing for none.
bool writtenBySharedFormatter(const QString& text) {
    const QString shown = text.trimmed();
    if (shown.isEmpty() || shown == u"-")
        return true;
    QString plain = shown;
    plain.remove(u',');
    const std::optional<DecimalAmount> value = DecimalAmount::fromText(plain);
    if (!value)
        return false;
    const double v = value->toDouble();
    return shown == realToFixed(v) || shown == quantityText(v) || shown == priceCellText(v);
}

// A server's document (its header row first) against the screen's: the header, the count of
// rows, then each row.
void expectDocumentReadsLikeTheScreen(const QList<QStringList>& document, const QList<QStringList>& screen) {
    ASSERT_FALSE(document.isEmpty());
    ASSERT_FALSE(screen.isEmpty());
    EXPECT_EQ(document.first(), screen.first()) << "the screen's columns in its order";
    ASSERT_EQ(document.size(), screen.size()) << "one row a shown row";
    for (qsizetype i = 1; i < screen.size(); ++i)
        EXPECT_EQ(document.at(i), screen.at(i)) << "row " << i;
}

// The screen's document as a spreadsheet holds it: where the sheet's cell is a number, the
// screen's figure without its grouping commas (a number cell holds the figure, not its grouping).
QList<QStringList> asSheetHolds(QList<QStringList> screen, const test::SavedSheet& sheet, int header) {
    for (int r = 1; r < screen.size(); ++r)
        for (int c = 0; c < screen[r].size(); ++c)
            if (sheet.numberAt(header + r, c))
                screen[r][c].remove(u',');
    return screen;
}

} // namespace

// Each document the server writes holds what the administrator's screen of its book shows of the
// same records: columns, order and cell texts, row for row, for every type the export route
// writes (a type without a row here fails); and every amount and quantity column of each book,
// as its column descriptions mark them, is written by a shared formatter. The records cover a whole price and a
// fraction of a paisa, stop and modified orders, an order cancelled by the administrator, a refused order, a closed
// deal, open positions of two users and a trade with a comment.
TEST_F(StaffDocumentsTest, TheServersDocumentsReadLikeTheirScreens) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(5, EngineOrderSide::buy, EngineOrderType::limit, 60000.005);
    place(2, EngineOrderSide::sell, EngineOrderType::limit, 100000);
    const sandbox::EngineOrder stop = place(5, EngineOrderSide::buy, EngineOrderType::stop, 80000);
    const sandbox::EngineOrder changed = place(2, EngineOrderSide::buy, EngineOrderType::limit, 65000);
    ASSERT_TRUE(engine->modify(changed.id, {.price = 64999.5}).ok());
    ASSERT_TRUE(engine->cancel(place(5, EngineOrderSide::sell, EngineOrderType::limit, 90000.125).id, "admin").ok());
    ASSERT_TRUE(engine->cancel(stop.id).ok());
    place(2, EngineOrderSide::buy, EngineOrderType::stop, 85000);
    // Fills: the client's SILVER bought and half sold back (a deal, an open position), the
    // administrator's GOLD bought (a second user's position).
    place(5, EngineOrderSide::buy, EngineOrderType::market, 0, QStringLiteral("SILVER"), 2);
    bids["SILVER"] = 88125.25;
    sandbox::EngineOrderRequest hedge;
    hedge.profileId = 5;
    hedge.symbol = QStringLiteral("SILVER");
    hedge.side = EngineOrderSide::sell;
    hedge.lots = 1;
    hedge.remark = QStringLiteral("hedge");
    ASSERT_TRUE(engine->place(hedge).ok());
    place(2, EngineOrderSide::buy, EngineOrderType::market);
    // GOLD is quoted in whole rupees, as the engine's own quotes round it.
    bids["GOLD"] = 71050;
    ASSERT_EQ(engine->rejectBurst(5, 2, QStringLiteral("Insufficient margin")).size(), 2);
    // A limit order its margin does not cover, refused at a price with places of its own.
    sandbox::EngineOrderRequest tooLarge;
    tooLarge.profileId = 5;
    tooLarge.symbol = QStringLiteral("SILVER");
    tooLarge.side = EngineOrderSide::buy;
    tooLarge.type = EngineOrderType::limit;
    tooLarge.price = 87000.125;
    tooLarge.lots = 100000;
    const sandbox::EngineResult refused = engine->place(tooLarge);
    ASSERT_FALSE(refused.ok());
    ASSERT_TRUE(refused.order && refused.order->status == sandbox::EngineOrderStatus::rejected);

    auto window = makeWindow({1400, 700});
    // The screens, each as an administrator's session reads it.
    OrderBooksContext c = context();
    c.spreadAware = [] { return true; }; // as an administrator's session prices
    c.quotes = [this] { return quotes(); };

    // The pending book's document through the download its export button starts.
    test::ScriptedTableExports exports;
    HttpNetwork network;
    const QString token = adminToken();
    NetworkByteDownloader downloader(network, [token] { return token; });
    const QString base = apiRoot(layer().api());
    AdminTradingExportService service(downloader, exports.saver, [base] { return base; });
    AdminTradingExportLauncher launcher(
        service,
        [] {
            return ExportSessionRoles{true, false};
        },
        [](bool, const QString&) {});
    AdminTradingExportFilterMapper mapper([](QString) -> QCoro::Task<int> { co_return 0; },
                                          [] { return QDate::currentDate(); });
    c.exporter = &exports.exporter;
    c.server = &launcher;
    c.pendingServerParams = [&mapper](ScreenFilters filters, QString format) {
        return mapper.forPendingOrders(filters.chosen(QString::fromLatin1(book_filter::kExchange)), format,
                                       std::nullopt, std::nullopt, std::nullopt);
    };
    auto* pending = new PendingOrdersBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return pending->screen()->recordCount() == 4; }));
    const TableColumnDescriptions<PendingOrder> pendingColumns =
        pendingOrderColumns({.client = false, .admin = true, .quotes = c.quotes, .spreadAware = c.spreadAware});
    exports.saveDialog.answer = exports.dir.filePath("pending.xlsx");
    ASSERT_EQ(runTask(pending->screen()->exportAs(TableExportService::Format::xlsx)), ScreenExportOutcome::server);
    const test::SavedSheet sheet = test::readSavedSheet(exports.dir.filePath("pending.xlsx"));
    const int header = sheet.findRow({"USER ID"});
    ASSERT_GE(header, 0);
    expectDocumentReadsLikeTheScreen(
        sheet.rows.mid(header),
        asSheetHolds(screenDocument(pendingColumns, pending->screen()->shownRows()).rows, sheet, header));
    QStringList prices;
    for (qsizetype r = header + 1; r < sheet.rows.size(); ++r)
        prices << sheet.rows[r].value(sheet.column(header, "T. PRICE"));
    EXPECT_TRUE(prices.contains("100000.00")) << "the screen's price text, not a number";
    // Every amount the book shows, grouped (CMP's 71,060.00) or not, is a number cell.
    const int cmp = sheet.column(header, "CMP");
    ASSERT_GE(cmp, 0);
    for (int r = header + 1; r < sheet.rows.size(); ++r)
        EXPECT_TRUE(sheet.numberAt(r, cmp)) << sheet.rows[r].value(cmp).toStdString() << " is text";

    BookScreen<CancelledOrder>* cancelled = makeCancelledOrdersBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return cancelled->recordCount() == 2; }));

    NetPositionBookContext net;
    net.positions = positions.get();
    net.pages = &pages;
    net.isClient = [] { return false; };
    net.quotes = [this] { return quotes(); };
    auto* netBook = new NetPositionBook(net, window.get());
    ASSERT_TRUE(waitUntil([&] { return netBook->screen()->recordCount() == 2; })) << "a node per symbol";

    DealsClientScope dealsScope;
    dealsScope.selectedProfileId = [] { return std::optional<qint64>(5); };
    DealsRemoteDataSourceImpl deals(layer().apiType(), layer().api(), std::move(dealsScope));
    DealsBookContext dealsContext;
    dealsContext.deals = &deals;
    dealsContext.pages = &pages;
    dealsContext.isAdminLike = [] { return true; };
    dealsContext.today = [] { return QDate::currentDate(); };
    auto* dealsBook = new DealsBook(std::move(dealsContext), window.get());
    ASSERT_TRUE(waitUntil([&] { return dealsBook->screen()->recordCount() == 1; }));

    RejectionLogRemoteSource rejections(layer().apiType(), layer().api());
    RejectionLogPageContext rejectionContext;
    rejectionContext.source = &rejections;
    rejectionContext.pages = &pages;
    rejectionContext.isAdministrator = true;
    rejectionContext.profileOf = [](const QString&) { return std::optional<qint64>(); };
    rejectionContext.today = [] { return QDate::currentDate(); };
    RejectionLogPage rejectionLog(std::move(rejectionContext));
    ASSERT_TRUE(waitUntil([&] { return rejectionLog.screen()->recordCount() == 3; }));

    // The trades and the users' P&L as their screens read them: the records through the
    // client's readers.
    GetOrdersParams filled;
    filled.status = QStringLiteral("FILLED");
    filled.pageSize = 500;
    const std::optional<Result<OrdersPage>> tradesPage = runTask(orders->fetchOrders(filled));
    ASSERT_TRUE(tradesPage && tradesPage->isOk());
    QList<Trade> trades;
    for (const OrderRecord& record : tradesPage->value().records)
        trades << OrderToTradeMapper::fromOrderRecord(record);
    ASSERT_EQ(trades.size(), 3);
    UserWisePnlRemoteDataSource userWise(layer().apiType(), layer().api());
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const std::optional<Result<UserWiseProfitAndLossPage>> userPage =
        runTask(userWise.getUserWiseProfitAndLossReport(UserWisePnlQuery{today, today, std::nullopt}, 1));
    ASSERT_TRUE(userPage && userPage->isOk());
    ASSERT_FALSE(userPage->value().records.isEmpty());

    struct DocumentCase {
        const char* type;
        QList<std::pair<QString, QString>> filters; // the export's query beyond its type
        std::function<ScreenDocument()> screen;     // the screen's document of the same records
    };
    const QList<DocumentCase> cases{
        {"pending_orders", {}, [&] { return screenDocument(pendingColumns, pending->screen()->shownRows()); }},
        {"cancelled_orders",
         {},
         [&] {
             return screenDocument(adminOrderColumns({"REASON", "CANCELLED BY", "CANCELLED AT", "cancelled_orders"}),
                                   cancelled->shownRows());
         }},
        {"trades", {}, [&] { return screenDocument(tradesBookColumns({.roles = {.admin = true}}), trades); }},
        {"net_position",
         {},
         [&] {
             return screenDocument(netPositionColumns({.client = false, .quotes = [this] { return quotes(); }}),
                                   netBook->screen()->shownRows());
         }},
        {"deals",
         {{"profile_id", "5"}},
         [&] {
             return screenDocument(dealsBookColumns({.client = false, .showLocation = true}),
                                   dealsBook->screen()->shownRows());
         }},
        {"rejection_logs",
         {},
         [&] { return screenDocument(rejectionLogColumns(false, true), rejectionLog.screen()->shownRows()); }},
        {"user_wise_pnl",
         {{"from", today}, {"to", today}},
         [&] {
             const PositionQuoteBook book = quotes();
             return screenDocument(userWisePnlColumns({.figures =
                                                           [book](const UserWiseProfitAndLossReport& r) {
                                                               return UserWiseProfitAndLossRules::figures(r, book,
                                                                                                          false);
                                                           }}),
                                   userPage->value().records);
         }},
    };
    const QStringList types = sandbox::tradingExportTypes();
    ASSERT_FALSE(types.isEmpty());
    for (const QString& type : types) {
        SCOPED_TRACE(type.toStdString());
        const auto found = std::find_if(cases.cbegin(), cases.cend(),
                                        [&type](const DocumentCase& k) { return type == QLatin1String(k.type); });
        if (found == cases.cend()) {
            ADD_FAILURE() << "no screen compared with the server's document of " << type.toStdString();
            continue;
        }
        sandbox::SandboxRequest request;
        request.headers.insert("authorization", "Bearer " + token);
        request.query.addQueryItem(QStringLiteral("type"), type);
        for (const auto& [key, value] : found->filters)
            request.query.addQueryItem(key, value);
        QString refusal;
        QString fault;
        const std::optional<QList<QStringList>> document =
            sandbox::tradingExportRows(server(), request, type, &refusal, &fault);
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        if (!document) {
            ADD_FAILURE() << "the server wrote no document";
            continue;
        }
        const ScreenDocument screen = found->screen();
        expectDocumentReadsLikeTheScreen(*document, screen.rows);
        // Every figure column of the book, as its descriptions mark them, is written by a shared
        // formatter in every row, on the screen and so in the server's document.
        EXPECT_TRUE(screen.figures.contains(true)) << "a book with no figure column read";
        // The one exception: the rejection log's price is the exact price an order was refused
        // at, written with the places it has.
        for (qsizetype c = 0; c < screen.figures.size(); ++c) {
            const bool exactPrice = type == u"rejection_logs" && screen.rows.first().value(c) == u"PRICE";
            if (!screen.figures[c] || exactPrice)
                continue;
            for (qsizetype r = 1; r < screen.rows.size(); ++r)
                EXPECT_TRUE(writtenBySharedFormatter(screen.rows[r].value(c)))
                    << screen.rows.first().value(c).toStdString() << " writes \""
                    << screen.rows[r].value(c).toStdString() << "\" in row " << r;
        }
    }
}
