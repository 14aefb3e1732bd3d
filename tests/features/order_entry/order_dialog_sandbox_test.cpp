// The order ticket over the sandbox: its rows and quotes through the market watch's feed, its
// trade context and client list from the server, drawn in both themes.
#include "core/network/request_layer.h"
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/hierarchy/data/user_hierarchy_repository_impl.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/market_watch/data/market_rows_remote_source.h"
#include "features/market_watch/domain/market_rows_pages.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_order_feed.h"
#include "features/order_entry/data/trade_order_remote_data_source.h"
#include "features/order_entry/data/trade_wallet_remote_data_source.h"
#include "features/order_entry/domain/order_ticket_launcher.h"
#include "features/order_entry/order_entry_clients.h"
#include "features/order_entry/order_entry_module.h"
#include "features/order_entry/presentation/desktop/common_order_dialog.h"
#include "features/order_entry/presentation/desktop/trade_ticket_panels.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/presentation/session_net_position_source.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/symbol_settings/symbol_settings_module.h"
#include "features/trade_settings/domain/group_repository.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/trade_settings/presentation/trade_settings_bloc.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/users/domain/user_details_repository.h"
#include "features/users/users_module.h"
#include "sandbox/effective_settings.h"
#include "sandbox/market_stream.h"
#include "sandbox/trading_engine.h"
#include "tests/core/request/modules_sandbox_fixture.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/market_watch/market_watch_fakes.h"
#include "tests/features/positions/engine_position_message.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

// The market watch's order feed over a restored state, its price connection and market data faked.
struct RestoredMarketFeed {
    // The state goes in as an event to the bloc rather than by a load, so the rows and quotes in
    // `loaded` are the ones the feed starts from. Members are already built when the body runs, so
    // `bloc` can take the event here.
    explicit RestoredMarketFeed(const MarketWatchData& loaded) {
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(loaded)});
    }
    // Members are built in the order declared and destroyed in reverse: the fakes come first
    // because the bloc is constructed from them, and the feed comes last because it is constructed
    // from the bloc.
    market_watch_test::FakePriceConnection connection;
    market_watch_test::FakeMarketData marketData;
    market_watch_test::FakeSymbolSettings settings;
    // Shared, since the feed is handed the same pointer; the constructor's restore event and the
    // feed's snapshots therefore concern one bloc.
    std::shared_ptr<MarketWatchBloc> bloc =
        std::make_shared<MarketWatchBloc>(connection, marketData, &settings, MarketWatchBloc::Options{});
    MarketWatchOrderFeed feed{bloc};
};

// The ticket's pieces over the sandbox's request layer, quoting from `feed`, for a client's
// session or an administrator's.
struct SandboxOrderEntry {
    // Wires source, repositories and blocs by hand, without the module registry. The device lookup
    // is a callback, so the identity is resolved when the source asks for it and not at
    // construction. The callback keeps a pointer to `layer`, which must therefore outlive this
    // object.
    SandboxOrderEntry(RequestLayer& layer, OrderMarketFeed& feed, bool client)
        : orderSource(layer.apiType(), layer.api(),
                      [requests = &layer] { return requests->deviceIdentity().resolveLoginDeviceInfo(); }),
          orders(orderSource), wallet(layer.apiType(), layer.api()), placement{PlaceOrder(orders)} {
        // The services hold raw pointers to sibling members, so this object must stay where it was
        // built: a copy would carry services that still point into the original.
        services.dialog = &dialogBloc;
        services.placement = &placement;
        services.orders = &orders;
        services.wallet = &wallet;
        // Borrowed from the caller, unlike the pointers above, so the feed has to outlive every
        // ticket opened with these services.
        services.market = &feed;
        // The flag is captured by value because the constructor's parameter is gone by the time a
        // ticket asks.
        services.isClientSession = [client] { return client; };
        services.sessionUserName = [client] { return client ? QStringLiteral("client") : QStringLiteral("admin"); };
    }
    // The declaration order carries the dependencies: `orders` is built from `orderSource`, and
    // `placement` from `orders`. Moving one of them above what it is built from would use an
    // object not yet constructed.
    TradeOrderRemoteDataSourceImpl orderSource;
    TradeOrderRepositoryImpl orders;
    TradeWalletRepositoryImpl wallet;
    OrderDialogBloc dialogBloc;
    PlaceOrderBloc placement;
    OrderEntryServices services;
};

class OrderDialogSandboxTest : public test::RequestLayerFixture {};

// Reads real rows, prices one from the stream, restores them into a market feed and opens a buy
// ticket on it, once light and once dark. Both rounds share one feed and one dialog bloc; just the
// window is new each time.
TEST_F(OrderDialogSandboxTest, TicketFedByTheSandboxInBothThemes) {
    signIn();
    RequestLayer* requests = &layer();
    // The table knows nothing of the network: it calls back with page, flag and exchange, and this
    // lambda turns them into a request. The layer is captured as a pointer, so the lambda can be
    // copied freely.
    MarketRowsPageTable table([requests](int page, std::optional<bool> flag, QString exchangeId) {
        return fetchMarketRowsPage(requests->apiType(), requests->api(), page, flag, std::move(exchangeId));
    });
    const std::optional<MarketRowsRead> read =
        test::runTask(table.fetchPaginated(std::nullopt, kMarketRowsDefaultPageCeiling, std::nullopt, {}));
    // The optional is tested before the rows, since a task without a result leaves nothing to
    // dereference. The choice below also needs at least one row.
    ASSERT_TRUE(read && !read->rows.isEmpty());
    // A symbol with an active spread when there is one, priced as the sandbox's stream prices it.
    sandbox::MarketStream* stream = sandbox::MarketStream::of(server());
    ASSERT_NE(stream, nullptr);
    QList<MarketItem> shown = read->rows;
    // -1 means that no row has qualified yet; it is also what keeps the second half of the test in
    // the loop from indexing the list too early.
    qsizetype pickIndex = -1;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!shown[i].symbolId)
            continue;
        // The first row with a symbol id is taken, then replaced once at most, by the first row
        // whose spread is active. With rows inactive, active, active the pick ends at 1; with none
        // active it stays at 0.
        if (pickIndex < 0 || (shown[i].spreadIsActive && !shown[pickIndex].spreadIsActive))
            pickIndex = i;
    }
    ASSERT_GE(pickIndex, 0);
    // A reference, not a copy: the prices written below land in `shown` itself, and so in the
    // lists given to the market watch. `pick` is copied only after they are set.
    MarketItem& row = shown[pickIndex];
    const double bid = stream->priceOf(row.symbol);
    ASSERT_GT(bid, 0);
    // The row's field names are from the market's side: `buyPrice` holds the bid and `sellPrice`
    // the ask. A buy ticket is therefore quoted from `sellPrice`.
    row.buyPrice = bid;
    row.sellPrice = sandbox::MarketStream::askOf(bid);
    row.ltp = bid;
    const std::optional<MarketItem> pick = row;
    MarketWatchData loaded;
    loaded.items = shown;
    loaded.filteredItems = shown;
    MarketQuoteTick quote; // the row's prices as the stream last sent them
    // A side without a positive price falls back to the last traded price. Here the bid was just
    // checked to be above zero, so the quote takes the row's own bid.
    quote.bid = pick->buyPrice > 0 ? pick->buyPrice : pick->ltp;
    quote.ask = pick->sellPrice > 0 ? pick->sellPrice : pick->ltp;
    quote.last = pick->ltp;
    quote.spreadPct = pick->spreadPct;
    quote.spreadIsActive = pick->spreadIsActive;
    quote.useFloorCeiling = pick->useFloorCeiling;
    // The key is the symbol trimmed and in upper case, so spaces or lower case in the row's symbol
    // do not end up in the map's key.
    loaded.liveQuotesBySymbol.insert(pick->symbol.trimmed().toUpper(), quote);
    RestoredMarketFeed market(loaded);
    MarketWatchOrderFeed& feed = market.feed;

    // An administrator's session, which is why a client list is supplied below; the services'
    // session name is "admin".
    SandboxOrderEntry entry(layer(), feed, false);
    auto hierarchy = std::make_shared<GetUserHierarchy>(
        std::make_shared<UserHierarchyRepositoryImpl>(layer().apiType(), layer().api()));
    // The shared pointer is captured by value, so the hierarchy use case lives as long as the
    // callback stored in the services.
    entry.services.clients = [hierarchy] { return loadTradeClients(hierarchy); };
    const OrderEntryServices& services = entry.services;
    OrderDialogBloc& dialogBloc = entry.dialogBloc;

    const test::GalleryShots shots;
    for (bool dark : {false, true}) {
        auto window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        (new ThemeController(dark))->attachTo(window.get());
        window->show();
        CommonOrderDialog::showBuyOrder(window.get(), services, pick->exchange, std::nullopt, pick->symbol,
                                        {.symbolId = pick->symbolId});
        // Two things have to happen: the dialog must exist, and its trade context must have come
        // back from the server. Checking the dialog first keeps the lambda from dereferencing null
        // on early turns.
        ASSERT_TRUE(test::waitUntil([&] {
            CommonOrderDialog* dialog = CommonOrderDialog::current(window.get());
            return dialog && dialog->tradeContext().has_value();
        }));
        // A market buy is quoted at the feed's ask, which carries the symbol's buy spread.
        const std::optional<TradeMarketSnapshot> snap = feed.snapshot();
        ASSERT_TRUE(snap);
        // The expected price is read back from the feed at this moment rather than computed from
        // the row, so the check is that the ticket and the feed agree, spread included.
        const std::optional<MarketQuoteTick> seen = liveQuoteForSymbol(*snap, pick->symbol);
        ASSERT_TRUE(seen);
        EXPECT_DOUBLE_EQ(dialogBloc.state().price, seen->ask);
        // Lets pending layout and paint events run, so the picture shows the ticket with its
        // context applied.
        QApplication::processEvents();
        EXPECT_TRUE(shots.save(window.get(), dark ? QStringLiteral("order_dialog_sandbox_dark")
                                                  : QStringLiteral("order_dialog_sandbox_light")));
        // The ticket is closed and its events handled while the window still exists; the window
        // goes at the end of the round, before the next one reuses the same services.
        CommonDialog::closeAll(window.get());
        QApplication::processEvents();
    }
    // One subscribe call for the whole test, although the ticket was opened twice: a second ticket
    // must not subscribe again.
    EXPECT_EQ(market.marketData.subscribes.size(), 1);
}

// The administrator saves a symbol's margin on the trade settings page while a ticket of it is
// open for a client without margins of its own: the ticket's margin figures follow the save
// without a reopen.
TEST_F(OrderDialogSandboxTest, AnOpenTicketsMarginsFollowATradeSettingsSave) {
    // `sl` is a reference into `mounted`, which has to stay alive for the whole test. The modules
    // are mounted first, then comes the sign-in, then the session scope, and services are looked
    // up only after all three.
    test::ScopedModules mounted(layer(), {makeTradeSettingsModule, makeOrderEntryModule});
    ServiceRegistry& sl = mounted.registry;
    signIn(QStringLiteral("superadmin"));
    sl.openSessionScope();
    const qint64 gold = 1;   // MCX's GOLD
    const qint64 client = 5; // no margins of its own on MCX
    std::shared_ptr<TradeWalletRepository> wallet = sl.get<TradeWalletRepository>();
    // Asks the server directly, apart from the ticket, to give an independent value to compare
    // with. It uses EXPECT because ASSERT returns without a value and cannot stand in a lambda
    // that returns one; a failed read is recorded and yields default margins.
    const auto serverMargins = [&] {
        const std::optional<Result<SymbolTradeContext>> read =
            test::runTask(wallet->getSymbolTradeContext(gold, client));
        EXPECT_TRUE(read && read->isOk());
        return read && read->isOk() ? read->value().marginSettings : SymbolTradeMarginSettings{};
    };
    const SymbolTradeMarginSettings before = serverMargins();

    auto window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    (new ThemeController(false))->attachTo(window.get());
    window->show();
    OrderTicketTarget target;
    target.exchange = QStringLiteral("MCX");
    target.symbol = QStringLiteral("GOLD");
    target.symbolId = gold;
    sl.get<OrderTicketLauncher>()->showBuyOrder(window.get(), target);
    // Filled in by the wait below and kept, so that the end of the test can tell this very dialog
    // from a reopened one.
    CommonOrderDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = CommonOrderDialog::current(window.get());
        return dialog && dialog->tradeContext().has_value();
    }));
    // The ticket opens without a client; choosing one afterwards makes its figures those of that
    // client, which the next wait confirms before anything is saved.
    sl.get<OrderDialogBloc>()->add(UpdateClientNameEvent{QStringLiteral("client"), client});
    ASSERT_TRUE(test::waitUntil([&] { return dialog->tradeContext()->marginSettings == before; }));

    // Taken from the same registry as the ticket's services, so the page and the ticket share one
    // session.
    std::shared_ptr<trade_settings::TradeSettingsBloc> page = sl.get<trade_settings::TradeSettingsBloc>();
    ASSERT_TRUE(test::runTask(page->load(QString())));
    trade_settings::TradeSettingsUpdatePayload payload;
    payload.marginType = QStringLiteral("AMOUNT");
    // Derived from the old amount so that it is sure to differ, whatever the sandbox holds: 5000
    // would become 6234.
    payload.marginAmt = before.marginAmt + 1234;
    ASSERT_TRUE(test::runTask(page->update({}, {int(gold)}, payload)));
    // The update may run to its end and still leave an error in the page's state, so the state is
    // checked as well as the task.
    ASSERT_FALSE(page->state().errorFeedback.has_value());
    const SymbolTradeMarginSettings after = serverMargins();
    // Without this the last wait could prove nothing: if the server had kept the old margins, the
    // ticket would match them at once.
    ASSERT_NE(after, before) << "the server holds the saved margin";

    // The dialog pointer is compared together with the margins, so a ticket that was closed and
    // opened again would not pass.
    EXPECT_TRUE(test::waitUntil([&] {
        return CommonOrderDialog::current(window.get()) == dialog && dialog->tradeContext()->marginSettings == after;
    })) << "the open ticket shows the saved margin";
    CommonDialog::closeAll(window.get());
    QApplication::processEvents();
}

// The administrator saves, in the client's own details, the margin of the symbol of a ticket open
// for that client: the ticket's margin figures follow the save without a reopen.
TEST_F(OrderDialogSandboxTest, AnOpenTicketsMarginsFollowASaveOfTheClientsMargins) {
    // The users module is mounted as well, as this save goes through a section of the client's
    // details and not through the trade settings page.
    test::ScopedModules mounted(layer(), {makeTradeSettingsModule, makeUsersModule, makeOrderEntryModule});
    ServiceRegistry& sl = mounted.registry;
    signIn(QStringLiteral("superadmin"));
    sl.openSessionScope();
    const qint64 gold = 1;   // MCX's GOLD
    const qint64 client = 5; // no margins of its own on MCX
    std::shared_ptr<TradeWalletRepository> wallet = sl.get<TradeWalletRepository>();
    const auto serverMargins = [&] {
        const std::optional<Result<SymbolTradeContext>> read =
            test::runTask(wallet->getSymbolTradeContext(gold, client));
        EXPECT_TRUE(read && read->isOk());
        return read && read->isOk() ? read->value().marginSettings : SymbolTradeMarginSettings{};
    };
    // The baseline serves three times: the ticket must show it first, the new amount is built from
    // it, and the server must have moved away from it.
    const SymbolTradeMarginSettings before = serverMargins();

    auto window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    (new ThemeController(false))->attachTo(window.get());
    window->show();
    OrderTicketTarget target;
    target.exchange = QStringLiteral("MCX");
    target.symbol = QStringLiteral("GOLD");
    target.symbolId = gold;
    sl.get<OrderTicketLauncher>()->showBuyOrder(window.get(), target);
    CommonOrderDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = CommonOrderDialog::current(window.get());
        return dialog && dialog->tradeContext().has_value();
    }));
    sl.get<OrderDialogBloc>()->add(UpdateClientNameEvent{QStringLiteral("client"), client});
    ASSERT_TRUE(test::waitUntil([&] { return dialog->tradeContext()->marginSettings == before; }));

    // The entry names an exchange and no symbol, so it reaches GOLD through exchange 2, MCX. The
    // second amount is twice the first: a margin of 5000 gives 6234 and 12468.
    const QJsonObject margins{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2},
                                                                   {"margin_type", "AMOUNT"},
                                                                   {"margin_amt", before.marginAmt + 1234},
                                                                   {"cf_margin_amt", 2 * (before.marginAmt + 1234)}}}}};
    // The registry hands out a pointer to the use case, hence the dereference before the call. The
    // result carries no data, so what was stored is read back from the server below.
    const std::optional<Result<Unit>> saved = test::runTask((*sl.get<UpdateUserDetailsSection>())(
        UpdateUserDetailsSectionParams{QString::number(client), UserSectionUpdate{QStringLiteral("trade_settings"),
                                                                                  margins, UserSectionCheck::plain}}));
    // The message is read only if the optional holds a result; a task that gave none prints an
    // empty text.
    ASSERT_TRUE(saved && saved->isOk()) << (saved ? saved->failure().message().toStdString() : "");
    const SymbolTradeMarginSettings after = serverMargins();
    ASSERT_NE(after, before) << "the server holds the saved margin";

    EXPECT_TRUE(test::waitUntil([&] {
        return CommonOrderDialog::current(window.get()) == dialog && dialog->tradeContext()->marginSettings == after;
    })) << "the open ticket shows the saved margin";
    CommonDialog::closeAll(window.get());
    QApplication::processEvents();
}

// The administrator imports, in the client's own details, a spread file naming the symbol of a
// ticket open for that client: the ticket prices under the spread the server now fills it at.
TEST_F(OrderDialogSandboxTest, AnOpenTicketsSpreadFollowsASpreadFileImportedForItsClient) {
    test::ScopedModules mounted(layer(), {makeTradeSettingsModule, makeUsersModule, makeOrderEntryModule});
    ServiceRegistry& sl = mounted.registry;
    signIn(QStringLiteral("superadmin"));
    sl.openSessionScope();
    const qint64 gold = 1; // MCX's GOLD
    const qint64 client = 5;
    std::shared_ptr<TradeWalletRepository> wallet = sl.get<TradeWalletRepository>();
    // An empty optional stands both for a client without a spread and for a failed read; the
    // EXPECT tells them apart by failing the test in the second case.
    const auto serverSpread = [&] {
        const std::optional<Result<SymbolTradeContext>> read =
            test::runTask(wallet->getSymbolTradeContext(gold, client));
        EXPECT_TRUE(read && read->isOk());
        return read && read->isOk() ? read->value().spread : std::nullopt;
    };
    const std::optional<TradeSpread> before = serverSpread();

    auto window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    (new ThemeController(false))->attachTo(window.get());
    window->show();
    OrderTicketTarget target;
    target.exchange = QStringLiteral("MCX");
    target.symbol = QStringLiteral("GOLD");
    target.symbolId = gold;
    sl.get<OrderTicketLauncher>()->showBuyOrder(window.get(), target);
    CommonOrderDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = CommonOrderDialog::current(window.get());
        return dialog && dialog->tradeContext().has_value();
    }));
    sl.get<OrderDialogBloc>()->add(UpdateClientNameEvent{QStringLiteral("client"), client});
    // Two empty optionals compare equal, so this wait also works for a client that has no spread
    // yet.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->tradeContext()->spread == before; }));

    // The directory is removed with its contents when this object goes out of scope, so it has to
    // outlive the import, which gets only a path.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("spreads.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A header and one row: symbol id 1, the same as `gold`, at a spread of 2.75.
    file.write("symbol_id,spread_pct\n1,2.75\n");
    // Closing flushes the buffered text to disk; the import opens the file by its path and could
    // otherwise find it empty.
    file.close();
    const auto imported = test::runTask((*sl.get<ImportUserDetailsSpreadSettings>())(
        ImportUserDetailsSpreadSettingsParams{QString::number(client), QStringLiteral("MCX"), path}));
    ASSERT_TRUE(imported && imported->isOk()) << (imported ? imported->failure().message().toStdString() : "");
    const std::optional<TradeSpread> after = serverSpread();
    ASSERT_NE(after, before) << "the server holds the imported spread";

    // Nothing touches the ticket between the import and this wait, so the new spread has to reach
    // it by itself.
    EXPECT_TRUE(test::waitUntil([&] {
        return CommonOrderDialog::current(window.get()) == dialog && dialog->tradeContext()->spread == after;
    })) << "the open ticket prices under the imported spread";
    CommonDialog::closeAll(window.get());
    QApplication::processEvents();
}

// The administrator changes, on the symbol settings page, the lot size of the symbol of a ticket
// open for a client: the ticket counts its lots in the size the server now holds the symbol to.
TEST_F(OrderDialogSandboxTest, AnOpenTicketsLotSizeFollowsASymbolSettingsSave) {
    test::ScopedModules mounted(layer(), {makeTradeSettingsModule, makeSymbolSettingsModule, makeOrderEntryModule});
    ServiceRegistry& sl = mounted.registry;
    signIn(QStringLiteral("superadmin"));
    sl.openSessionScope();
    const qint64 gold = 1; // MCX's GOLD
    const qint64 client = 5;
    auto window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    (new ThemeController(false))->attachTo(window.get());
    window->show();
    OrderTicketTarget target;
    target.exchange = QStringLiteral("MCX");
    target.symbol = QStringLiteral("GOLD");
    target.symbolId = gold;
    sl.get<OrderTicketLauncher>()->showBuyOrder(window.get(), target);
    CommonOrderDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = CommonOrderDialog::current(window.get());
        return dialog && dialog->tradeContext().has_value();
    }));
    sl.get<OrderDialogBloc>()->add(UpdateClientNameEvent{QStringLiteral("client"), client});
    // Waits for the flag before reading the size, so that `before` is a size the context reports
    // as given.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->tradeContext()->lotSizeGiven; }));
    const qint64 before = dialog->tradeContext()->lotSize;

    std::shared_ptr<symbol_settings::SymbolMasterSource> master = sl.get<symbol_settings::SymbolMasterSource>();
    // The three checks below are separate outcomes: the task gave a result, the result is no
    // failure, and the lookup found a symbol.
    const auto found = test::runTask(master->findSymbolSetting(QStringLiteral("MCX"), 2, QStringLiteral("GOLD"), 0));
    ASSERT_TRUE(found && found->isOk() && found->value());
    // A copy of the whole setting with one field changed, so the save sends the other fields as
    // they were found.
    SymbolSetting edited = *found->value();
    // Relative to the ticket's own size, so it always differs: 100 would become 107.
    edited.lotSize = before + 7;
    const auto saved = test::runTask(master->updateAdminSymbol(edited));
    ASSERT_TRUE(saved && saved->isOk()) << (saved ? saved->failure().message().toStdString() : "");
    const auto server = test::runTask(sl.get<TradeWalletRepository>()->getSymbolTradeContext(gold, client));
    // Confirms the server's side first; a failure here is the save's, a failure in the wait below
    // is the ticket's.
    ASSERT_TRUE(server && server->isOk() && server->value().lotSize == before + 7) << "the server holds the saved size";

    EXPECT_TRUE(test::waitUntil([&] {
        return CommonOrderDialog::current(window.get()) == dialog && dialog->tradeContext()->lotSize == before + 7;
    })) << "the open ticket counts lots of the saved size";
    CommonDialog::closeAll(window.get());
    QApplication::processEvents();
}

// The administrator saves, on the groups page, the limit of the symbol of a ticket open for a
// client of that group: the ticket's limit follows the save without a reopen.
TEST_F(OrderDialogSandboxTest, AnOpenTicketsLimitFollowsASaveOfItsClientsGroup) {
    test::ScopedModules mounted(layer(), {makeTradeSettingsModule, makeOrderEntryModule});
    ServiceRegistry& sl = mounted.registry;
    signIn(QStringLiteral("superadmin"));
    sl.openSessionScope();
    const qint64 nifty = 4;  // NSE's NIFTY
    const qint64 client = 5; // its own limits saved nowhere: its group's bind it
    std::shared_ptr<TradeWalletRepository> wallet = sl.get<TradeWalletRepository>();
    // A failed read returns -1, besides failing the test.
    const auto serverLimit = [&] {
        const std::optional<Result<SymbolTradeContext>> read =
            test::runTask(wallet->getSymbolTradeContext(nifty, client));
        EXPECT_TRUE(read && read->isOk());
        return read && read->isOk() ? read->value().groupSymbol.quantityMax : -1.0;
    };
    // Finds a group the client may trade in on exchange 1, NSE. The first allowed one wins, and a
    // group without an `is_allowed` flag counts as allowed: with 3 refused, 8 unflagged and 9
    // allowed, the result is "8".
    QString group;
    for (const QJsonValue& item : sandbox::effectiveSection(server(), int(client), QStringLiteral("exchange_allow"))
                                      .value(QLatin1String("exchanges"))
                                      .toArray())
        if (item.toObject().value(QLatin1String("exchange_id")).toInt() == 1)
            for (const QJsonValue& allowed : item.toObject().value(QLatin1String("groups")).toArray())
                if (group.isEmpty() && allowed.toObject().value(QLatin1String("is_allowed")).toBool(true))
                    group = QString::number(allowed.toObject().value(QLatin1String("group_id")).toInt());
    ASSERT_FALSE(group.isEmpty());
    std::shared_ptr<trade_settings::GroupRepository> groups = sl.get<trade_settings::GroupRepository>();
    const std::optional<Result<QList<trade_settings::GroupSymbol>>> symbols =
        test::runTask(groups->getGroupSymbols(QStringLiteral("1"), group));
    ASSERT_TRUE(symbols && symbols->isOk());
    // Holds a copy of the group's row, which is edited and sent back below; it stays empty when
    // the group does not list the symbol.
    std::optional<trade_settings::GroupSymbol> row;
    for (const trade_settings::GroupSymbol& symbol : symbols->value())
        if (symbol.symbolName == u"NIFTY")
            row = symbol;
    ASSERT_TRUE(row);

    auto window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    (new ThemeController(false))->attachTo(window.get());
    window->show();
    OrderTicketTarget target;
    target.exchange = QStringLiteral("NSE");
    target.symbol = QStringLiteral("NIFTY");
    target.symbolId = nifty;
    sl.get<OrderTicketLauncher>()->showBuyOrder(window.get(), target);
    CommonOrderDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = CommonOrderDialog::current(window.get());
        return dialog && dialog->tradeContext().has_value();
    }));
    sl.get<OrderDialogBloc>()->add(UpdateClientNameEvent{QStringLiteral("client"), client});
    const double before = serverLimit();
    // The ticket has to show the group's old limit before the save, or the later change could be
    // mistaken for the first load.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->tradeContext()->groupSymbol.quantityMax == before; }));

    // The type is set along with the maximum, so the row is saved as a QUANTITY limit whatever
    // type it was read with.
    row->type = QStringLiteral("QUANTITY");
    // The cast drops any fraction, while the check below adds 77 to the uncut number, so the two
    // agree for whole limits: 500 gives 577 on both sides.
    row->quantityMax = qint64(before) + 77;
    const std::optional<Result<QString>> saved = test::runTask(groups->updateGroupSymbol(*row));
    ASSERT_TRUE(saved && saved->isOk()) << (saved ? saved->failure().message().toStdString() : "");
    const double after = serverLimit();
    ASSERT_EQ(after, before + 77) << "the server holds the saved limit";

    EXPECT_TRUE(test::waitUntil([&] {
        return CommonOrderDialog::current(window.get()) == dialog &&
               dialog->tradeContext()->groupSymbol.quantityMax == after;
    })) << "the open ticket shows the saved limit";
    CommonDialog::closeAll(window.get());
    QApplication::processEvents();
}

// A limit price typed while the trade context is still on its way: the context's tick size
// arrives, the text and the focus stay, and Place sends the typed price.
TEST_F(OrderDialogSandboxTest, ATypedLimitPriceOutlivesALateTradeContext) {
    signIn(QStringLiteral("client"));
    const QString contextPath = QStringLiteral("/api/v1/admin/symbol/3");
    // The genuine answer is fetched before the delay is installed and then played back late, so
    // only its timing differs from a normal read.
    const std::optional<ApiResponse> context = test::runTask(api().getApi(url(contextPath)));
    ASSERT_TRUE(context);
    ASSERT_EQ(context->status(), 200);
    controls().delay(QStringLiteral("GET"), contextPath, 400, sandbox::SandboxReply::json(context->data));

    MarketItem crude;
    crude.id = QStringLiteral("3");
    crude.exchange = QStringLiteral("MCX");
    crude.symbol = QStringLiteral("CRUDEOIL");
    crude.title = QStringLiteral("Crude Oil");
    // The same id as in the delayed path, so this ticket's context request is the one held back.
    crude.symbolId = 3;
    crude.lotSize = 100;
    crude.buyPrice = 6100;
    crude.sellPrice = 6102;
    crude.ltp = 6101;
    MarketWatchData loaded;
    loaded.items = {crude};
    loaded.filteredItems = {crude};
    RestoredMarketFeed market(loaded);
    // A client's session, so the order needs no client chosen before it can be placed.
    SandboxOrderEntry entry(layer(), market.feed, true);
    const OrderEntryServices& services = entry.services;
    OrderDialogBloc& dialogBloc = entry.dialogBloc;

    auto window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    (new ThemeController(false))->attachTo(window.get());
    window->show();
    // A widget reports focus only in the active window, and the focus check after the context's
    // arrival depends on it.
    window->activateWindow();
    // Drops what the set-up requested, so the requests captured from here on come from the ticket.
    server().clearCaptured();
    CommonOrderDialog::showBuyOrder(window.get(), services, QStringLiteral("MCX"), std::nullopt,
                                    QStringLiteral("CRUDEOIL"), {.symbolId = 3});
    // The test turns the event loop a few times instead of waiting for the context, because that
    // wait would let the delayed reply in before the price is typed.
    QApplication::processEvents();
    QApplication::processEvents();
    CommonOrderDialog* dialog = CommonOrderDialog::current(window.get());
    ASSERT_NE(dialog, nullptr);
    auto* limit = window->findChild<QAbstractButton*>(QStringLiteral("order_type_limit"));
    ASSERT_NE(limit, nullptr);
    QTest::mouseClick(limit, Qt::LeftButton);
    QApplication::processEvents();
    QApplication::processEvents();
    auto* field = window->findChild<QWidget*>(QStringLiteral("order_price_input"));
    ASSERT_NE(field, nullptr);
    // A guarded pointer turns null when the field is deleted. Should the arriving context rebuild
    // the price field, the later check would catch it instead of reading a dead widget.
    QPointer<QLineEdit> price = field->findChild<QLineEdit*>();
    ASSERT_FALSE(price.isNull());
    // The premise of the test: had the context come already, the typing below would not overlap
    // its arrival.
    ASSERT_FALSE(dialog->tradeContext().has_value()) << "the context is still on its way";
    price->setFocus();
    // Selecting the text first makes the typed price replace the starting one instead of being
    // added to it.
    price->selectAll();
    QTest::keyClicks(price, "6123.4");
    ASSERT_TRUE(test::waitUntil([&] { return dialog->tradeContext().has_value(); }));
    QApplication::processEvents();
    // Shows that the context was really applied to the ticket. The typed 6123.4 is a whole number
    // of these ticks, 61234, so it is a valid price under the new tick size too.
    EXPECT_DOUBLE_EQ(dialogBloc.state().tickSize, 0.1);
    ASSERT_FALSE(price.isNull());
    EXPECT_TRUE(price->hasFocus());
    EXPECT_EQ(price->text(), "6123.4");
    const test::GalleryShots shots;
    EXPECT_TRUE(shots.save(window.get(), QStringLiteral("order_dialog_typed_limit_price")));

    auto* place = window->findChild<OrderPlaceButton*>(QStringLiteral("order_submit_button"));
    ASSERT_NE(place, nullptr);
    QTest::mouseClick(place, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !controls().captured(QStringLiteral("/api/v1/orders/")).isEmpty(); }));
    const QJsonObject sent = controls().captured(QStringLiteral("/api/v1/orders/")).first().json();
    EXPECT_EQ(sent.value(QLatin1String("order_type")).toString(), "LIMIT");
    // The price travels as a JSON string, so it is read as text and then converted; a JSON number
    // would read as empty text here and come out as 0.
    EXPECT_DOUBLE_EQ(sent.value(QLatin1String("price")).toString().toDouble(), 6123.4);
    CommonDialog::closeAll(window.get());
    QApplication::processEvents();
}

// The summary over the session's net position source: the engine's fills reach it through the
// page registry as the account stream hands them over, and a sign-out empties it.
TEST_F(OrderDialogSandboxTest, AFillChangesTheNetPositionSummary) {
    signIn(QStringLiteral("client"));
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    // A fixed bid of 71000 and ask of 71010 replace the moving prices, so the averages below can
    // be compared exactly.
    engine->setPriceSource([](const QString&) { return std::optional<sandbox::EngineQuote>({71000, 71010}); });
    OrdersStreamPageRegistry pages;
    // The context object of the connection: when it is destroyed the connection ends. It is
    // declared after `pages`, so it goes first and the lambda cannot run with a registry that is
    // gone.
    QObject relay;
    QObject::connect(engine, &sandbox::TradingEngine::positionChanged, &relay,
                     [engine, &pages](const sandbox::EnginePosition& p) {
                         pages.dispatchPosition(test::enginePositionMessage(*engine, p));
                     });
    auto positions = std::make_shared<PositionsRemoteDataSourceImpl>(layer().apiType(), layer().api());
    SessionNetPositionSource source(positions, &pages);
    // One lot at the fixed quote for profile 5. The expectations after each fill do not wait, so
    // the way from the engine through the registry and the source to the summary has to run within
    // this call.
    auto fill = [engine](sandbox::EngineOrderSide side) {
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = QStringLiteral("GOLD");
        request.side = side;
        request.lots = 1;
        return engine->place(request).ok();
    };

    auto window = std::make_unique<QWidget>();
    window->resize(480, 120);
    (new ThemeController(false))->attachTo(window.get());
    // Owned by the window, its parent, and deleted with it; the last check relies on that.
    auto* summary = new TradeNetPositionSummary(&source, window.get());
    window->show();
    summary->setTarget(QStringLiteral("MCX"), QStringLiteral("GOLD"), QStringLiteral("Gold"), 1, {});
    // Waits for both the source and the summary, so the zeros below are the loaded answer and not
    // a placeholder.
    ASSERT_TRUE(test::waitUntil([&] { return source.isLoaded() && !summary->isLoading(); }));
    EXPECT_EQ(summary->openText(), "0");
    EXPECT_EQ(summary->averageText(), "0");

    ASSERT_TRUE(fill(sandbox::EngineOrderSide::buy));
    EXPECT_EQ(summary->openText(), "100 BUY") << "one lot of 100";
    EXPECT_EQ(summary->averageText(), "71,010.00") << "a market buy fills at the ask";
    // Reads the positions from the server again; a fill counted once live and once more by the
    // read would show up here as 200.
    ASSERT_TRUE(test::runTask(source.refresh()));
    EXPECT_EQ(summary->openText(), "100 BUY") << "a read agrees with the live merge";
    ASSERT_TRUE(fill(sandbox::EngineOrderSide::sell));
    EXPECT_EQ(summary->openText(), "0") << "the closed position leaves the summary";
    // From flat, a further sell opens a position the other way: 0 - 100 is shown as "100 SELL",
    // the side in words and the quantity without a sign.
    ASSERT_TRUE(fill(sandbox::EngineOrderSide::sell));
    EXPECT_EQ(summary->openText(), "100 SELL");

    // Done while 100 SELL is still open, so the zeros below can only come from the clearing.
    source.clear(); // the sign-out's step
    EXPECT_EQ(summary->openText(), "0");
    EXPECT_EQ(summary->averageText(), "0");
    // Destroys the summary while the source is still alive, which lets the source's follower count
    // be checked afterwards.
    window.reset();
    EXPECT_EQ(source.followers(), 0) << "the summary's follow ends with it";
    // Takes the fixed quote out of the engine again, which belongs to the server and not to this
    // test body.
    engine->setPriceSource({});
}

} // namespace
} // namespace brakenvale
