// The market watch page driven by real keys and clicks: the key map, the row menu per role,
// type-ahead, the order ticket and chart openers, the state toasts, the quote export and the
// client's position markers.
#include "core/export/table_export_service.h"
#include "core/router/global_escape_shortcut.h"
#include "core/router/navigator.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/presentation/desktop/page/market_watch_page.h"
#include "features/market_watch/presentation/desktop/panels/announcement_popup.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_dialog.h"
#include "features/market_watch/presentation/desktop/panels/market_filters.h"
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"
#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_rows.h"
#include "features/market_watch/presentation/desktop/quote_table/symbol_font_bloc.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/order_entry/domain/order_ticket_launcher.h"
#include "tests/core/export/export_test_support.h"
#include "tests/features/market_watch/market_watch_fakes.h"
#include "tests/features/market_watch/watchlist_fakes.h"
#include "tests/features/positions/net_position_source_fake.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/symbol_glyphs.h"
#include "tests/support/text_contrast.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "core/widgets/desktop/common/window_context.h"

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

using namespace market_watch_test;
using test::waitUntil;

struct TicketCall {
    bool sell = false;
    OrderTicketTarget target;
};

class RecordingLauncher final : public OrderTicketLauncher {
public:
    QList<TicketCall> calls;
    void showBuyOrder(QWidget*, const OrderTicketTarget& target) override { calls.append({false, target}); }
    void showSellOrder(QWidget*, const OrderTicketTarget& target) override { calls.append({true, target}); }
};

class RecordingOpener final : public MarketWatchChartOpener, public MarketWatchBinaryTradeOpener {
public:
    QList<MarketWatchSymbolRef> opened;
    void open(QWidget*, const MarketWatchSymbolRef& symbol) override { opened.append(symbol); }
};

MarketItem pageRow(const char* exchange, const char* symbol, const char* title) {
    MarketItem row;
    row.exchange = QString::fromLatin1(exchange);
    row.symbol = QString::fromLatin1(symbol);
    row.title = QString::fromLatin1(title);
    row.id = row.symbol + QStringLiteral("_1");
    row.lotSize = 1;
    row.symbolId = 11;
    row.buyPrice = 100;
    row.sellPrice = 101;
    row.ltp = 100.5;
    return row;
}

QString toastMessage(QWidget* context) {
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(context));
    if (!card)
        return {};
    // A neutral toast carries its text as its title.
    return card->options().message.isEmpty() ? card->options().title : card->options().message;
}

class MarketWatchPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        MarketWatchBloc::Options options;
        // The mark and the confirmation are read at once after a key; both end before a test does
        // (the confirmation first), so no handler is left waiting when the bloc goes.
        options.deleteMark = std::chrono::milliseconds(300);
        options.transientSuccess = std::chrono::milliseconds(100);
        options.sessionRole = [this] { return role; };
        bloc = std::make_unique<MarketWatchBloc>(connection, marketData, nullptr, options);
        // The rows' editing runs over a local store and a watchlist server that answers at once.
        repo.listAnswer = Result<QList<Watchlist>>(QList<Watchlist>{});
        repo.symbolsAnswer = Result<QList<MarketItem>>(QList<MarketItem>{});
        stores = std::make_unique<test::MarketWatchLocalRows>(
            repo, [this] { return bloc ? loadedStateOf(bloc->state()) : nullptr; });
        MarketWatchBloc::RowSources sources = stores->rowSources();
        // The binary exchange's symbols: one page of `binarySymbols`.
        sources.binarySymbols =
            [this](int, int) -> QCoro::Task<std::optional<Result<MarketWatchBloc::RowSources::BinarySymbolsPage>>> {
            co_return Result<MarketWatchBloc::RowSources::BinarySymbolsPage>(
                MarketWatchBloc::RowSources::BinarySymbolsPage{binarySymbols, false});
        };
        bloc->attachRowSources(std::move(sources));
        rows = {pageRow("NSE", "TCS", "Tata Consultancy"), pageRow("NSE", "INFY", ""),
                pageRow("BINARY", "BTCUSD", "Bitcoin")};
    }
    void TearDown() override {
        window.reset();
        bloc.reset();
        stores.reset();
    }

    MarketWatchPageContext context() {
        MarketWatchPageContext c;
        c.bloc = bloc.get();
        c.arrangement = &arrangement;
        c.font = &font;
        c.role = [this]() -> std::optional<QString> { return role; };
        c.canOpenMarketTrade = [this] { return marketTrade; };
        c.canUseBinaryTrading = [this] { return binaryAllowed; };
        c.orders = &launcher;
        c.chart = withChart ? &charts : nullptr;
        c.binaryTrade = withBinary ? &binaryScreens : nullptr;
        c.exporter = &exports.exporter;
        c.positions = &positions;
        c.replaceRoute = [this](const QString& route) { routes.append(route); };
        c.openMarketDepth = [this](QWidget*, const QString& exchange, const QString& symbol) {
            depths.append(exchange + QLatin1Char(' ') + symbol);
        };
        c.depthBoard = [this] { return board; };
        c.openArrangeSymbol = [this](QWidget*) { opened.append("arrange"); };
        c.openSymbolInfo = [this](QWidget*, const MarketItem& row) { opened.append("info " + row.symbol); };
        c.successToastDelay = std::chrono::milliseconds(20);
        if (withPanels) {
            c.filtersPanel = [this](QWidget* parent) -> QWidget* {
                MarketFiltersContext filters;
                filters.sessionRole = role.value_or(QString());
                return new MarketFilters(*bloc, std::move(filters), parent);
            };
            c.announcementLine = [](QWidget* parent) -> QWidget* {
                auto* line = new AnnouncementInfo(parent);
                line->setMessages({MessageEntity{"1", "Holiday", "Markets are closed on Friday.", {}, false}});
                return line;
            };
        }
        if (withUsers) {
            MarketWatchUserDropdown::Context users;
            users.loadHierarchy = []() -> QCoro::Task<Result<UserHierarchyTreeResult>> {
                co_return Result<UserHierarchyTreeResult>(UserHierarchyTreeResult{});
            };
            users.filterByUser = [this](std::optional<QString> user) { bloc->add(FilterByUserEvent{std::move(user)}); };
            c.users = std::move(users);
        }
        return c;
    }

    MarketWatchPage* open(std::optional<QString> selected = QStringLiteral("TCS_1")) {
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        (new ThemeController(dark))->attachTo(window.get());
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, ThemePalette::of(window.get()).role(VisualRole::pageBackground));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        field = new QLineEdit(window.get());
        layout->addWidget(field);
        page = new MarketWatchPage(context(), window.get());
        layout->addWidget(page, 1);
        window->show();
        QCoreApplication::processEvents();
        show(selected);
        page->setFocus();
        return page;
    }
    void show(std::optional<QString> selected, QList<MarketItem> shown = {}) {
        MarketWatchData state;
        state.items = rows;
        state.filteredItems = shown.isEmpty() ? rows : shown;
        state.selectedItemId = selected;
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
    }
    const MarketWatchData& loaded() const { return *loadedStateOf(bloc->state()); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, k, modifiers, text);
        QApplication::sendEvent(page, &event);
    }
    MarketWatchContextMenu* openMenu(QPoint at = {200, 200}) {
        page->openContextMenu(page->mapToGlobal(at));
        EXPECT_TRUE(waitUntil([&] { return page->contextMenu() != nullptr; }));
        return page->contextMenu();
    }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    test::FakeNetPositionSource positions;
    test::GatedWatchlistRepository repo;
    std::unique_ptr<test::MarketWatchLocalRows> stores;
    FakePriceConnection connection;
    FakeMarketData marketData;
    std::unique_ptr<MarketWatchBloc> bloc;
    ArrangeSymbolBloc arrangement;
    SymbolFontBloc font;
    RecordingLauncher launcher;
    RecordingOpener charts;
    RecordingOpener binaryScreens;
    QTemporaryDir temp;
    test::ScriptedTableExports exports;
    QList<MarketItem> rows;
    QList<SymbolSetting> binarySymbols;
    std::optional<QString> role = QStringLiteral("client");
    bool marketTrade = true;
    bool binaryAllowed = true;
    bool withChart = true;
    bool withBinary = true;
    bool dark = false;
    bool withUsers = false;
    bool withPanels = false;
    std::optional<MarketWatchDepthBoard> board;
    QStringList routes;
    QStringList depths;
    QStringList opened;
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    MarketWatchPage* page = nullptr;
};

TEST_F(MarketWatchPageTest, OrderKeysOpenTheTicketOnTheSelectedRow) {
    open();
    key(Qt::Key_F1);
    key(Qt::Key_Plus, Qt::NoModifier, "+");
    key(Qt::Key_Equal, Qt::NoModifier, "=");
    key(Qt::Key_Minus, Qt::NoModifier, "-");
    // Holding + opens the ticket once: repeats are ignored.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+", true);
    QApplication::sendEvent(page, &repeat);
    ASSERT_EQ(launcher.calls.size(), 4);
    for (const TicketCall& call : launcher.calls) {
        EXPECT_EQ(call.target.symbol, "TCS");
        EXPECT_EQ(call.target.exchange, "NSE");
        EXPECT_FALSE(call.target.preferMarketDepthTarget);
    }
    EXPECT_EQ(launcher.calls[0].target.price, 101); // ask for a buy
    EXPECT_TRUE(launcher.calls[3].sell);
    EXPECT_EQ(launcher.calls[3].target.price, 100); // bid for a sell

    // An open depth board on another symbol wins over the selection.
    board = MarketWatchDepthBoard{true, "NSE", "INFY", 55.5};
    key(Qt::Key_Plus, Qt::NoModifier, "+");
    ASSERT_EQ(launcher.calls.size(), 5);
    EXPECT_EQ(launcher.calls[4].target.symbol, "INFY");
    EXPECT_EQ(launcher.calls[4].target.price, 55.5);
    EXPECT_TRUE(launcher.calls[4].target.preferMarketDepthTarget);

    // A key the focused quote table leaves alone reaches the page.
    QApplication::setActiveWindow(window.get());
    QWidget* view = page->table()->focusProxy() ? page->table()->focusProxy() : page->table();
    for (QWidget* w : page->table()->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus) {
            view = w;
            break;
        }
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F1);
    ASSERT_EQ(launcher.calls.size(), 6);
    EXPECT_EQ(launcher.calls[5].target.symbol, "INFY");

    // With the focus in a text field the page's keys do nothing.
    field->setFocus();
    QApplication::setActiveWindow(window.get());
    key(Qt::Key_F1);
    EXPECT_EQ(launcher.calls.size(), 6);
}

TEST_F(MarketWatchPageTest, WithoutASelectionOrPermissionNoTicketOpens) {
    open(std::nullopt);
    key(Qt::Key_F1);
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_EQ(toastMessage(page), "Select a symbol before placing an order.");
    key(Qt::Key_Minus, Qt::NoModifier, "-");
    EXPECT_EQ(toastMessage(page), "Select a symbol before placing a sell order.");
    key(Qt::Key_F5);
    EXPECT_EQ(toastMessage(page), "Select a symbol to open market depth.");

    // An administrator without the market-trade setting: nothing at all.
    AppToast::dismiss(page);
    marketTrade = false;
    key(Qt::Key_F1);
    key(Qt::Key_Plus, Qt::NoModifier, "+");
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_EQ(AppToast::current(page), nullptr);
}

TEST_F(MarketWatchPageTest, RouteSpacerEditAndTypeAheadKeys) {
    open(std::nullopt);
    struct Route {
        Qt::Key key;
        const char* route;
    };
    for (const Route& r : {Route{Qt::Key_F3, "/pending_order-orders"}, Route{Qt::Key_F6, "/net-position"},
                           Route{Qt::Key_F8, "/trades"}, Route{Qt::Key_F9, "/deals"}})
        key(r.key);
    EXPECT_EQ(routes, (QStringList{"/pending_order-orders", "/net-position", "/trades", "/deals"}));

    // Space without a selection selects the first row; then it adds a spacer under it.
    key(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(loaded().selectedItemId, "TCS_1");
    key(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(loaded().expandedRowCounts.value("TCS_1"), 1);
    // Delete on the spacer slot removes the spacer; on the row it deletes the row.
    bloc->add(SelectMarketItemEvent{"TCS_1", 1});
    key(Qt::Key_Delete);
    EXPECT_EQ(loaded().expandedRowCounts.value("TCS_1", 0), 0);
    bloc->add(SelectMarketItemEvent{"INFY_1", 0});
    key(Qt::Key_Delete, Qt::ControlModifier); // Ctrl+Delete is neither
    EXPECT_FALSE(loaded().deletingItemId);
    key(Qt::Key_Delete);
    EXPECT_EQ(loaded().deletingItemId, "INFY_1");

    // Ctrl+G toggles the grid and never reaches the type-ahead.
    key(Qt::Key_G, Qt::ControlModifier, "g");
    EXPECT_TRUE(loaded().showGrid);
    EXPECT_TRUE(page->typeAhead().buffer().isEmpty());
    key(Qt::Key_X, Qt::ControlModifier, "x");
    ASSERT_TRUE(loaded().clipboardItem || bloc->state().successMessage.has_value());

    // The confirmation gives way to the rows, then the marked row goes; the cut row stays on the clipboard.
    ASSERT_TRUE(waitUntil([&] { return (plainLoadedStateOf(bloc->state()) != nullptr) && !loaded().deletingItemId; }));
    EXPECT_FALSE(std::any_of(loaded().filteredItems.begin(), loaded().filteredItems.end(),
                             [](const MarketItem& row) { return row.id == QStringLiteral("INFY_1"); }));
    ASSERT_TRUE(loaded().clipboardItem);
    EXPECT_EQ(loaded().clipboardItem->id, "INFY_1");
}

TEST_F(MarketWatchPageTest, TypedLettersJumpToTheNextMatchingRow) {
    open(QStringLiteral("TCS_1"));
    QTest::keyClicks(page, "infy");
    EXPECT_EQ(page->typeAhead().buffer(), "INFY");
    EXPECT_EQ(loaded().selectedItemId, "INFY_1");
    page->typeAhead().reset();
    // "Bitcoin" is the binary row's title: the label matches too.
    QTest::keyClicks(page, "bitc");
    EXPECT_EQ(loaded().selectedItemId, "BTCUSD_1");
}

TEST_F(MarketWatchPageTest, ContextMenuEntriesFollowRoleRowAndOpeners) {
    struct Case {
        const char* what;
        bool marketTrade;
        bool binaryAllowed;
        bool withChart;
        bool withBinary;
        const char* selected;
        bool placeOrder;
        bool viewChart;
        bool binaryTrade;
    };
    for (const Case& c :
         {Case{"client", true, true, true, true, "TCS_1", true, true, false},
          Case{"admin without market trade", false, true, true, true, "TCS_1", false, true, false},
          Case{"no chart opener", true, true, false, true, "TCS_1", true, false, false},
          Case{"binary row", true, true, true, true, "BTCUSD_1", false, true, true},
          Case{"binary row without its screen", true, true, true, false, "BTCUSD_1", false, true, false},
          Case{"binary not allowed", true, false, true, true, "BTCUSD_1", true, true, false}}) {
        SCOPED_TRACE(c.what);
        marketTrade = c.marketTrade;
        binaryAllowed = c.binaryAllowed;
        withChart = c.withChart;
        withBinary = c.withBinary;
        open(QString::fromLatin1(c.selected));
        MarketWatchContextMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        const QStringList keys = menu->keys();
        EXPECT_EQ(keys.contains("place_order"), c.placeOrder);
        EXPECT_EQ(keys.contains("view_chart"), c.viewChart);
        EXPECT_EQ(keys.contains("binary_trade"), c.binaryTrade);
        EXPECT_TRUE(keys.contains("market_depth"));
        EXPECT_TRUE(keys.contains("delete"));
        window.reset();
    }
}

TEST_F(MarketWatchPageTest, ContextMenuActsClosesAndStaysInTheWindow) {
    open();
    // Near the right edge: the menu's right edge stays 10 inside.
    MarketWatchContextMenu* menu = openMenu({page->width() - 20, 100});
    EXPECT_EQ(menu->geometry().right() + 1, page->width() - 10);

    // Paste is greyed with an empty clipboard: a click does nothing and the menu stays.
    click(menu->item("paste"));
    EXPECT_EQ(page->contextMenu(), menu);

    click(menu->item("place_order"));
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].target.symbol, "TCS");
    EXPECT_EQ(page->contextMenu(), nullptr);

    // View Chart on a row with a blank title opens the chart titled "Chart".
    bloc->add(SelectMarketItemEvent{"INFY_1", 0});
    click(openMenu()->item("view_chart"));
    ASSERT_EQ(charts.opened.size(), 1);
    EXPECT_EQ(charts.opened[0], (MarketWatchSymbolRef{"NSE", "INFY", "Chart", 11}));

    click(openMenu()->item("symbol_info"));
    click(openMenu()->item("arrange_symbol"));
    EXPECT_EQ(opened, (QStringList{"info INFY", "arrange"}));
    click(openMenu()->item("market_depth"));
    EXPECT_EQ(depths, (QStringList{"NSE INFY"}));

    // Escape closes it; so does the last row going.
    openMenu();
    key(Qt::Key_Escape);
    EXPECT_EQ(page->contextMenu(), nullptr);
    openMenu();
    MarketWatchData empty = loaded();
    empty.filteredItems.clear();
    bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(empty)});
    EXPECT_TRUE(waitUntil([&] { return page->contextMenu() == nullptr; }));

    // A binary row with its screen: "Binary Trade" opens it.
    show(QStringLiteral("BTCUSD_1"));
    click(openMenu()->item("binary_trade"));
    ASSERT_EQ(binaryScreens.opened.size(), 1);
    EXPECT_EQ(binaryScreens.opened[0].symbol, "BTCUSD");
    EXPECT_EQ(binaryScreens.opened[0].title, "Bitcoin");
}

SymbolSetting binarySymbolSetting(const char* symbol, const char* title, qint64 id) {
    SymbolSetting s;
    s.symbolId = id;
    s.exchangeName = QStringLiteral("BINARY");
    s.symbol = QString::fromLatin1(symbol);
    s.title = QString::fromLatin1(title);
    s.status = QStringLiteral("Open");
    return s;
}

// The depth dialog's exchange list offers BINARY (the filter bar does not); choosing it opens the
// binary-trading window of the exchange's first symbol and never an ordinary chart, also where the
// engine has no binary window to open.
TEST_F(MarketWatchPageTest, ChoosingBinaryInTheDepthDialogOpensTheBinaryWindowNeverAChart) {
    binarySymbols = {binarySymbolSetting("EURUSD", " Euro Dollar ", 41), binarySymbolSetting("GBPUSD", "", 42)};
    for (bool screen : {true, false}) {
        SCOPED_TRACE(screen ? "with the binary window" : "without the binary window");
        withBinary = screen;
        charts.opened.clear();
        binaryScreens.opened.clear();
        open();
        MarketWatchData state = loaded();
        state.tradeExchanges = {{1, QStringLiteral("NSE")}, {4, QStringLiteral("BINARY")}};
        state.selectedExchange.reset();
        state.exchangeSymbols.clear();
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
        MarketDepthBloc depth{connection};
        MarketDepthDialogServices services;
        services.depth = &depth;
        services.marketWatch = bloc.get();
        services.orders = &launcher;
        services.canOpenMarketTrade = [] { return true; };
        services.chooseBinaryExchange = [this](const QString& exchange) {
            bloc->add(FilterByExchangeEvent{exchange, std::nullopt});
        };
        MarketDepthDialog::show(page, services, QString(), QStringLiteral("TCS"));
        AppDropdown* exchanges = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            MarketDepthDialog* dialog = window->findChild<MarketDepthDialog*>();
            const QList<AppDropdown*> fields = dialog ? dialog->findChildren<AppDropdown*>() : QList<AppDropdown*>{};
            for (AppDropdown* field : fields)
                if (field->options().items.contains(QStringLiteral("BINARY")))
                    exchanges = field;
            return exchanges != nullptr;
        }));
        if (!exchanges->isOpen())
            QTest::mouseClick(exchanges, Qt::LeftButton);
        ASSERT_TRUE(exchanges->isOpen());
        AppDropdownList* list = exchanges->card()->list();
        QTest::mouseClick(list, Qt::LeftButton, {},
                          list->rowRect(exchanges->options().items.indexOf(QStringLiteral("BINARY"))).center());
        ASSERT_TRUE(waitUntil([&] {
            return isBinaryExchange(loaded().selectedExchange) && !loaded().exchangeSymbolsLoading &&
                   !loaded().exchangeSymbols.isEmpty();
        }));
        QTest::qWait(50);
        if (screen) {
            ASSERT_EQ(binaryScreens.opened.size(), 1);
            EXPECT_EQ(binaryScreens.opened[0], (MarketWatchSymbolRef{"BINARY", "EURUSD", "Euro Dollar", 41}));
        } else {
            EXPECT_TRUE(binaryScreens.opened.isEmpty());
        }
        EXPECT_TRUE(charts.opened.isEmpty()) << "a binary symbol opened an ordinary chart";
        window.reset();
    }
}

TEST_F(MarketWatchPageTest, TheTablesLoadMoreRequestReachesTheHolder) {
    open();
    MarketWatchData more = loaded();
    more.hasMoreItems = true;
    bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(more)});
    auto* table = page->findChild<MarketDataTable*>();
    ASSERT_NE(table, nullptr);
    Q_EMIT table->loadMoreRequested();
    // The rows source has no second page: the paging ends and the rows stay.
    ASSERT_TRUE(waitUntil([&] { return !loaded().hasMoreItems && !loaded().isLoadingMore; }));
    EXPECT_EQ(loaded().items, rows);
}

TEST_F(MarketWatchPageTest, StateTogglesViewsAndToasts) {
    open();
    EXPECT_EQ(page->shownView(), "loaded");
    const int builds = page->bodyBuilds();
    // A tick changes no structure: no rebuild.
    MarketWatchData ticked = loaded();
    MarketQuoteTick tick;
    tick.bid = 5;
    ticked.liveQuotesBySymbol.insert("TCS", tick);
    bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(ticked)});
    EXPECT_EQ(page->bodyBuilds(), builds);

    // Two confirmations close together: one toast, the second message.
    bloc->add(RestoreMarketWatchStateEvent{succeededMarketWatch("Script cut", ticked)});
    bloc->add(RestoreMarketWatchStateEvent{succeededMarketWatch("Script pasted", ticked)});
    EXPECT_EQ(AppToast::current(page), nullptr);
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(page) != nullptr; }));
    EXPECT_EQ(toastMessage(page), "Script pasted");

    // An error with rows keeps the table and hands the rows back after this turn.
    bloc->add(RestoreMarketWatchStateEvent{failedMarketWatch("Refused", ticked)});
    EXPECT_EQ(page->shownView(), "loaded");
    EXPECT_EQ(toastMessage(page), "Refused");
    ASSERT_TRUE(waitUntil([&] { return (plainLoadedStateOf(bloc->state()) != nullptr); }));

    bloc->add(
        RestoreMarketWatchStateEvent{MarketWatchState{.status = LoadStatus::failure, .errorMessage = "Server down"}});
    EXPECT_EQ(page->shownView(), "error");
    EXPECT_NE(page->findChild<QWidget*>("market_watch_retry"), nullptr);
    bloc->add(RestoreMarketWatchStateEvent{MarketWatchState{.status = LoadStatus::loading}});
    EXPECT_EQ(page->shownView(), "loading");
}

TEST_F(MarketWatchPageTest, ExportWritesTheQuoteTableAndACancelShowsNothing) {
    open();
    const QString target = temp.filePath("quotes");
    exports.saveDialog.answer = target;
    ASSERT_TRUE(test::runTask(page->exportQuotes(TableExportService::Format::xlsx)));
    ASSERT_EQ(exports.opener.opened.size(), 1);
    QFile written(exports.opener.opened[0]);
    ASSERT_TRUE(written.exists());
    EXPECT_TRUE(exports.opener.opened[0].endsWith(".xlsx"));
    EXPECT_GT(written.size(), 1000);
    const QString sheet = test::runTool("unzip", {"-p", exports.opener.opened[0], "xl/sharedStrings.xml"});
    EXPECT_TRUE(sheet.contains("Tata Consultancy"));
    EXPECT_TRUE(sheet.contains("BINARY"));

    exports.saveDialog.answer = temp.filePath("quotes-pdf");
    ASSERT_TRUE(test::runTask(page->exportQuotes(TableExportService::Format::pdf)));
    ASSERT_EQ(exports.opener.opened.size(), 2);
    QFile pdf(exports.opener.opened[1]);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    // Cancelled: neither success nor failure, no toast left.
    exports.saveDialog.answer.reset();
    AppToast::dismiss(page);
    ASSERT_TRUE(test::runTask(page->exportQuotes(TableExportService::Format::xlsx)));
    EXPECT_EQ(exports.saveDialog.calls, 3);
    EXPECT_EQ(exports.opener.opened.size(), 2);
    EXPECT_EQ(AppToast::current(page), nullptr);

    // A file that cannot be written: the error toast, the table as it was.
    exports.saveDialog.answer = temp.filePath("missing/again");
    ASSERT_TRUE(test::runTask(page->exportQuotes(TableExportService::Format::xlsx)));
    EXPECT_TRUE(toastMessage(page).startsWith("Failed to export spreadsheet: Could not write the file"))
        << toastMessage(page).toStdString();
    EXPECT_EQ(page->shownView(), "loaded");
}

TEST_F(MarketWatchPageTest, GalleryInBothThemesAndSizes) {
    const test::GalleryShots shots;
    for (const bool d : {false, true})
        for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
            dark = d;
            role = QStringLiteral("Master");
            withUsers = true;
            withPanels = true;
            open();
            EXPECT_NE(page->userPicker(), nullptr);
            window->resize(size);
            QCoreApplication::processEvents();
            openMenu({300, 160});
            QCoreApplication::processEvents();
            const QString name =
                QStringLiteral("market_watch_%1_%2x%3").arg(d ? "dark" : "light").arg(size.width()).arg(size.height());
            MarketWatchContextMenu* menu = page->contextMenu();
            ASSERT_NE(menu, nullptr);
            EXPECT_TRUE(shots.save(window.get(), name,
                                   {QRect(page->mapTo(window.get(), menu->pos()), menu->size()),
                                    QRect(page->mapTo(window.get(), QPoint(0, 0)), page->size())}));
            window.reset();
        }
}

// Escape with a filter list open closes that list and nothing behind it: the page stays; the next
// Escape is the window's again.
TEST_F(MarketWatchPageTest, EscapeWithAFilterListOpenClosesOnlyTheList) {
    withPanels = true;
    open();
    Navigator navigator;
    RouteTable routes;
    for (const char* name : {"/home", "/market-watch"})
        routes.add(QString::fromLatin1(name),
                   [](const RouteInfo&, Navigator&, QWidget* parent) { return new QWidget(parent); });
    navigator.setRoutes(std::move(routes));
    navigator.pushNamed(QStringLiteral("/home"));
    navigator.pushNamed(QStringLiteral("/market-watch"));
    GlobalEscapeShortcut escape(page, navigator);
    QApplication::setActiveWindow(window.get());
    AppDropdown* list = nullptr;
    for (AppDropdown* dropdown : page->findChildren<AppDropdown*>())
        if (dropdown->isVisible()) {
            list = dropdown;
            break;
        }
    ASSERT_NE(list, nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        click(list);
        ASSERT_TRUE(waitUntil([&] { return list->isOpen() && QApplication::focusWidget() != list; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !list->isOpen(); }));
        EXPECT_EQ(navigator.depth(), 2) << "the page stayed";
    }
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
    EXPECT_EQ(navigator.depth(), 1) << "without a list Escape is the window's";
}

TEST_F(MarketWatchPageTest, EveryTextOfThePageReadsInBothThemes) {
    for (const bool d : {false, true}) {
        SCOPED_TRACE(d ? "dark" : "light");
        dark = d;
        role = QStringLiteral("Master");
        withUsers = true;
        withPanels = true;
        open();
        window->resize(1280, 720);
        QCoreApplication::processEvents();
        QTableView& view = page->table()->table().view();
        EXPECT_TRUE(test::allTextsReadable(window.get(), page, test::itemTextAreas(window.get(), &view)));
        window.reset();
    }
}

// The window's filter toggle folds the page's filter bar and opens it again.
TEST_F(MarketWatchPageTest, TheWindowsFilterToggleFoldsTheFilterBar) {
    open();
    auto* card = page->findChild<QWidget*>(QStringLiteral("filters_open"));
    ASSERT_NE(card, nullptr);
    WindowContext* context = WindowContext::of(page);
    ASSERT_NE(context, nullptr);
    context->setHeaderFiltersVisible(true);
    EXPECT_TRUE(card->isVisible());
    context->setHeaderFiltersVisible(false);
    EXPECT_FALSE(card->isVisible()) << "folded";
    context->setHeaderFiltersVisible(true);
    EXPECT_TRUE(card->isVisible()) << "open again";
}

} // namespace
} // namespace brakenvale

namespace brakenvale {
namespace {

// The side its symbol cell marks and the text of its "netQty" cell, for the row `id`.
struct MarkedRow {
    QuotePositionSide side = QuotePositionSide::none;
    QString netQty;
    bool operator==(const MarkedRow&) const = default;
};

MarkedRow markedRow(MarketDataTable& table, const QString& id) {
    ViewDataTableModel& model = table.table().model();
    const int row = model.displayRowOfKey(QuoteRow::instrumentKey(id));
    if (row < 0)
        return {};
    MarkedRow out;
    for (int c = 0; c < model.columns().size(); ++c) {
        if (model.columns()[c].id == u"symbol")
            out.side = QuotePositionSide((model.cellAt(row, c).look >> 3) & 3);
        if (model.columns()[c].id == u"netQty")
            out.netQty = model.data(model.index(row, c)).toString();
    }
    return out;
}

bool hasColumn(MarketDataTable& table, const char* id) {
    for (const ViewTableColumn& c : table.table().model().columns())
        if (c.id == QLatin1String(id))
            return true;
    return false;
}

} // namespace

TEST_F(MarketWatchPageTest, AClientsRowsCarryTheMarkersOfItsOpenPositionsLive) {
    positions.rows = {test::netPositionRow("1", "NSE", "TCS", "Tata Consultancy", 5),
                      test::netPositionRow("2", "NSE", "INFY", "", -2.5),
                      test::netPositionRow("3", "MCX", "INFY", "", 9)};
    positions.loaded = true;
    open();
    QAbstractItemModelTester tester(&page->table()->table().model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(positions.held, 1) << "the page follows the positions";
    MarketDataTable& table = *page->table();
    EXPECT_TRUE(hasColumn(table, "netQty"));
    EXPECT_EQ(markedRow(table, "TCS_1"), (MarkedRow{QuotePositionSide::buy, "5"}));
    EXPECT_EQ(markedRow(table, "INFY_1"), (MarkedRow{QuotePositionSide::sell, "-2.50"}))
        << "a position of another exchange does not mark the row";
    EXPECT_EQ(markedRow(table, "BTCUSD_1"), (MarkedRow{QuotePositionSide::none, "0"}));
    EXPECT_TRUE(test::drawsNoSymbolGlyph(page)) << "the position marks are drawn shapes";

    // A fill, a close and a sign-out reach the open page.
    struct Case {
        const char* what;
        QList<NetPosition> rows;
        bool loaded;
        MarkedRow tcs;
        MarkedRow infy;
    };
    const Case cases[] = {
        {"a fill reverses TCS",
         {test::netPositionRow("1", "NSE", "TCS", "", -1), test::netPositionRow("2", "NSE", "INFY", "", -2.5)},
         true,
         {QuotePositionSide::sell, "-1"},
         {QuotePositionSide::sell, "-2.50"}},
        {"INFY closes",
         {test::netPositionRow("1", "NSE", "TCS", "", -1)},
         true,
         {QuotePositionSide::sell, "-1"},
         {QuotePositionSide::none, "0"}},
        {"a flat row marks nothing",
         {test::netPositionRow("1", "NSE", "TCS", "", 0)},
         true,
         {QuotePositionSide::none, "0"},
         {QuotePositionSide::none, "0"}},
        {"signed out", {}, false, {QuotePositionSide::none, "0"}, {QuotePositionSide::none, "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.loaded)
            positions.set(c.rows);
        else
            positions.empty();
        EXPECT_EQ(markedRow(table, "TCS_1"), c.tcs);
        EXPECT_EQ(markedRow(table, "INFY_1"), c.infy);
    }
    EXPECT_TRUE(hasColumn(table, "netQty")) << "a client's table keeps its position column";

    window.reset();
    EXPECT_EQ(positions.held, 0) << "closing the page ends its follow";
}

TEST_F(MarketWatchPageTest, OtherRolesGetNoMarkersAndDoNotFollow) {
    positions.rows = {test::netPositionRow("1", "NSE", "TCS", "", 5)};
    positions.loaded = true;
    role = QStringLiteral("Master");
    open();
    EXPECT_EQ(positions.held, 0);
    EXPECT_FALSE(hasColumn(*page->table(), "netQty"));
    EXPECT_EQ(markedRow(*page->table(), "TCS_1").side, QuotePositionSide::none);
}

} // namespace brakenvale
