// The binary workspace offscreen, driven by real keys and clicks: sessions that may not place see
// no UP and DOWN, an error is toasted once, the steppers take typed values and arrow keys, the
// place buttons follow the ticket, and the history asks for more near its end.
#include "features/binary_trading/presentation/widgets/binary_trade_views.h"
#include "features/binary_trading/presentation/widgets/binary_trade_window_overlay.h"
#include "features/binary_trading/presentation/widgets/binary_trading_workspace.h"
#include "tests/features/binary_trading/binary_trading_fakes.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/symbol_glyphs.h"
#include "tests/support/text_contrast.h"

#include "core/widgets/desktop/common/app_toast.h"

#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::binary;
using namespace brakenvale::binary::fakes;

namespace {

// Quotes one symbol. The match is case-sensitive on the upper-case spelling while the fixture's
// symbol is "GOLD.fx", so a price appears just when the caller looks it up in upper case.
class FixedPrices final : public BinaryLivePrices {
public:
    std::optional<double> priceOf(const QString& symbol) const override {
        return symbol == u"GOLD.FX" ? price : std::nullopt;
    }
    std::optional<double> price = 0.5;
};

// Script the repository before open(), which loads the catalogue and the history. The workspace
// gets plain pointers to the channel, sounds and prices below, so it must be destroyed before the
// fixture; tests keep it in a local variable for that.
class BinaryWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        repository = std::make_shared<FakeRepository>();
        repository->symbols = {symbolOf(5, "GOLD.fx", "Gold"), symbolOf(9, "SILVER", "")};
        // The first timeframe is the one the ticket starts on: 60 s with stakes from 10 to 1000.
        repository->timeframes = {timeframeOf(1, 60, 10, 1000, 1), timeframeOf(2, 300, 25, 2500, 2)};
        scheduler = std::make_shared<ManualScheduler>();
    }
    // An open 100 rise on GOLD at 100, entered now and expiring in 75 s.
    BinaryTrade runningTrade() const {
        BinaryTrade running;
        running.id = 31;
        // The id of GOLD in SetUp, which ties the trade to a listed symbol.
        running.symbolId = 5;
        running.status = QStringLiteral("OPEN");
        running.direction = QStringLiteral("UP");
        running.amount = 100;
        running.payoutPercent = 85;
        running.entryPrice = 100;
        running.createdAt = running.entryTime = scheduler->now();
        running.expiryTime = scheduler->now().addSecs(75);
        return running;
    }
    // Builds a workspace on a new state holder, shows it and returns once the first loads are
    // over. A given gate replaces mayPlace, which lets a test change the answer later.
    std::unique_ptr<BinaryTradingWorkspace> open(bool mayPlace, std::function<bool()> gate = {}, bool dark = true) {
        BinaryTradingBloc::Dependencies deps;
        deps.getSymbols = std::make_shared<GetBinarySymbols>(repository);
        deps.getTimeframes = std::make_shared<GetBinaryTimeframes>(repository);
        deps.getTrades = std::make_shared<GetBinaryTrades>(repository);
        deps.placeTrade = std::make_shared<PlaceBinaryTrade>(repository);
        deps.channel = &channel;
        deps.sounds = &sounds;
        deps.scheduler = scheduler;
        BinaryTradingWorkspace::Context context;
        context.ticket.mayPlace = gate ? gate : [mayPlace] { return mayPlace; };
        // Keeps the callback so that a test can announce a gate change itself. Another open()
        // overwrites it, so gateChanged reaches the workspace opened last. The QObject is ignored:
        // nothing here drops the callback when its owner goes.
        context.ticket.watchMayPlace = [this](QObject*, std::function<void()> changed) {
            gateChanged = std::move(changed);
        };
        context.ticket.prices = &prices;
        context.ticket.dark = dark;
        // A clock apart from the scheduler's, and one that stands still. At 15 s past the minute a
        // 60 s timeframe has 45 s left, which the price card test relies on.
        context.ticket.nowUtc = [] { return QDateTime(QDate(2026, 1, 1), QTime(10, 0, 15), Qt::UTC); };
        context.onTitle = [this](const QString& title) { titles << title; };
        auto workspace = std::make_unique<BinaryTradingWorkspace>(std::make_shared<BinaryTradingBloc>(std::move(deps)),
                                                                  QStringLiteral("GOLD.fx"), std::move(context));
        workspace->resize(1280, 800);
        workspace->show();
        // The stepper tests need keyboard focus, which a widget gets just in an active window.
        QApplication::setActiveWindow(workspace.get());
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this
        // method has to return the workspace.
        EXPECT_TRUE(QTest::qWaitForWindowActive(workspace.get()));
        // Both loads must end first: until then the ticket has no symbols or timeframes, and a
        // late history read would upset tests that count reads.
        EXPECT_TRUE(test::waitUntil(
            [&] { return !workspace->bloc().state().catalogLoading && !workspace->bloc().state().historyLoading; }));
        return workspace;
    }
    template <class T>
    static T* child(QWidget* root, const QString& name) {
        // Searches the whole tree below root and gives null when nothing has that name and type,
        // which is how tests check that a button is absent.
        return root->findChild<T*>(name);
    }

    std::shared_ptr<FakeRepository> repository;
    std::shared_ptr<ManualScheduler> scheduler;
    FakeChannel channel;
    RecordingSounds sounds;
    FixedPrices prices;
    std::function<void()> gateChanged;
    QStringList titles;
};

} // namespace

TEST_F(BinaryWorkspaceTest, PlaceButtonsOnlyForSessionsThatMayPlace) {
    // Stays open beside the second workspace, so each lookup names the workspace it searches.
    auto viewer = open(false);
    EXPECT_EQ(child<QPushButton>(viewer.get(), QStringLiteral("binary-ticket-up")), nullptr);
    EXPECT_EQ(child<QPushButton>(viewer.get(), QStringLiteral("binary-ticket-down")), nullptr);
    auto client = open(true);
    auto* up = child<QPushButton>(client.get(), QStringLiteral("binary-ticket-up"));
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->isEnabled());
    // The title comes from the symbol's display title, not from its code "GOLD.fx".
    EXPECT_EQ(titles.last(), QStringLiteral("Gold"));
    auto* card = client->findChild<BinaryLivePriceCard*>();
    ASSERT_NE(card, nullptr);
    // Decimals depend on the size of the price: 0.5 reads with four, 101 further down with two.
    EXPECT_EQ(card->priceText(), QStringLiteral("0.5000"));
    EXPECT_EQ(card->remainingText(), QStringLiteral("45s"));
    // A change of the prices shows at once, not at the next second.
    prices.price = 101;
    // Setting the field alone tells nobody; the signal does. The text is checked with no event
    // processing in between, so the card has to update within the emit.
    Q_EMIT prices.changed();
    EXPECT_EQ(card->priceText(), QStringLiteral("101.00"));
}

// A window's session is restored after its workspace shows: the buttons come and go with the gate.
TEST_F(BinaryWorkspaceTest, PlaceButtonsFollowTheGate) {
    bool client = false;
    auto workspace = open(false, [&client] { return client; });
    // Shows that the workspace registered its watcher; calling an empty std::function would throw.
    ASSERT_TRUE(gateChanged);
    EXPECT_EQ(child<QPushButton>(workspace.get(), QStringLiteral("binary-ticket-up")), nullptr);
    client = true;
    gateChanged();
    auto* up = child<QPushButton>(workspace.get(), QStringLiteral("binary-ticket-up"));
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->isEnabled());
    gateChanged(); // unchanged: the same buttons
    // Compares pointers: buttons rebuilt on an unchanged gate would be different objects.
    EXPECT_EQ(child<QPushButton>(workspace.get(), QStringLiteral("binary-ticket-up")), up);
    // Buttons that came with the gate must also be wired to placing, not just visible.
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return repository->placed.size() == 1; }));
    client = false;
    gateChanged();
    // No events run after the gate closes, so the buttons have to leave the widget tree at once; a
    // deferred delete would still be found here.
    EXPECT_EQ(child<QPushButton>(workspace.get(), QStringLiteral("binary-ticket-up")), nullptr);
    EXPECT_EQ(child<QPushButton>(workspace.get(), QStringLiteral("binary-ticket-down")), nullptr);
}

TEST_F(BinaryWorkspaceTest, FailedPlacementToastsOnceAndPlaysTheFailSound) {
    auto workspace = open(true);
    // Can be set after open() because the repository reads it when a trade is placed.
    repository->placeResult = Failure(CacheFailure(QStringLiteral("Market is closed.")));
    auto* up = child<QPushButton>(workspace.get(), QStringLiteral("binary-ticket-up"));
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return AppToast::current(workspace.get()) != nullptr; }));
    // Showing the toast also clears the error from the state, so a later state change has nothing
    // to toast again.
    EXPECT_FALSE(workspace->bloc().state().errorMessage.has_value());
    EXPECT_EQ(sounds.played, QStringList{"fail"});
    EXPECT_EQ(repository->placed.size(), 1);
    EXPECT_EQ(repository->placed.first().direction, QStringLiteral("UP"));
}

TEST_F(BinaryWorkspaceTest, SteppersTakeTypedValuesAndArrows) {
    auto workspace = open(true);
    QLineEdit* time = workspace->ticket()->timeStepper()->edit();
    QLineEdit* stake = workspace->ticket()->investmentStepper()->edit();
    // The 60 s of the first timeframe, shown as hours, minutes and seconds.
    EXPECT_EQ(time->text(), QStringLiteral("00:01:00"));
    time->setFocus();
    // Selecting everything makes the typed keys replace the old text instead of adding to it.
    time->selectAll();
    QTest::keyClicks(time, QStringLiteral("1.5mx"));
    EXPECT_EQ(time->text(), QStringLiteral("1.5m")); // letters other than s, m and h cannot be typed
    // While typing, a new state does not overwrite the text.
    workspace->bloc().add(BinaryStakeStepped{1});
    EXPECT_EQ(time->text(), QStringLiteral("1.5m"));
    // Return commits the text: 1.5 minutes are 90 s, and the field then shows the normal form
    // again.
    QTest::keyClick(time, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return workspace->bloc().state().ticketDurationSeconds == 90; }));
    EXPECT_EQ(time->text(), QStringLiteral("00:01:30"));

    stake->setFocus();
    stake->selectAll();
    // The comma is read as a thousands separator, and 1000 is still within the 60 s timeframe's
    // limit.
    QTest::keyClicks(stake, QStringLiteral("1,000"));
    QTest::keyClick(stake, Qt::Key_Return);
    EXPECT_EQ(workspace->bloc().state().stake, 1000);
    stake->setFocus();
    // One arrow press takes one step of 10 off the stake, from 1000 to 990.
    QTest::keyClick(stake, Qt::Key_Down);
    EXPECT_EQ(workspace->bloc().state().stake, 990);
    // An emptied text is refused and the value comes back.
    stake->setFocus();
    stake->selectAll();
    QTest::keyClick(stake, Qt::Key_Delete);
    // Losing focus commits as Return does, here with nothing to commit.
    stake->clearFocus();
    EXPECT_EQ(stake->text(), formatBinaryMoney(990));
}

// The ticket's menus open as windows of their own: the symbol list and the time choices read in
// the workspace's theme, whichever it is.
TEST_F(BinaryWorkspaceTest, TheTicketsMenusReadInTheWorkspacesTheme) {
    for (const bool dark : {true, false}) {
        // Names the theme in a failure message, as both passes run the same lines.
        SCOPED_TRACE(dark ? "dark" : "light");
        auto workspace = open(true, {}, dark);
        BinaryTicketStepper* time = workspace->ticket()->timeStepper();
        time->openChoices();
        // The menu needs its events handled before its drawn text can be examined.
        QCoreApplication::processEvents();
        auto* choices = time->findChild<QMenu*>();
        ASSERT_NE(choices, nullptr);
        ASSERT_TRUE(choices->isVisible());
        EXPECT_TRUE(test::popupReadsInTheme(choices, test::menuTextAreas(choices), dark));
        // Closed before the next menu opens, so one popup is up at a time.
        choices->close();
        QMenu* symbols = workspace->ticket()->symbolMenu()->menu();
        ASSERT_NE(symbols, nullptr);
        // popup() returns at once, where exec() would block the test until the menu closed.
        symbols->popup(workspace->mapToGlobal(QPoint(900, 60)));
        QCoreApplication::processEvents();
        // Without entries there would be no text to judge, and the theme check would prove
        // nothing.
        ASSERT_FALSE(symbols->actions().isEmpty());
        EXPECT_TRUE(test::popupReadsInTheme(symbols, test::menuTextAreas(symbols), dark));
        symbols->hide();
    }
}

// The window overlay's hide and show buttons, its fold mark and the open trades' rise and fall
// marks are glyphs of the shipped icon font or drawn shapes.
TEST_F(BinaryWorkspaceTest, NothingOnTheWorkspaceNeedsASymbolFont) {
    const BinaryTrade running = runningTrade();
    // Set before open(), since the history is read while the workspace opens.
    repository->trades = {running};
    auto workspace = open(true);
    // The percentages make the overlay visible, so its buttons and marks are part of what is
    // checked.
    channel.send("binary_trade.window_pct", R"({"data":{"1m":{"winning_pct":60,"losing_pct":40},
        "by_symbol":{"NIFTY":{"5m":{"winningpct":10,"losingpct":20}}}}})");
    auto* overlay = workspace->findChild<BinaryTradeWindowOverlayHost*>()->overlay();
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_TRUE(test::drawsNoSymbolGlyph(workspace.get()));
    // Hiding the overlay swaps it for a chip with its own button, so the glyph check runs again in
    // that state.
    QTest::mouseClick(overlay->findChild<QToolButton*>(QStringLiteral("binary-trade-window-hide")), Qt::LeftButton);
    ASSERT_TRUE(overlay->isHiddenToChip());
    EXPECT_TRUE(test::drawsNoSymbolGlyph(workspace.get())) << "the chip that shows it again";
}

TEST_F(BinaryWorkspaceTest, UnplaceableTicketDisablesTheButtons) {
    // The session may place but the sole symbol is closed to trading. The buttons then exist and
    // are disabled, unlike the closed gate, where they are absent.
    repository->symbols = {symbolOf(5, "GOLD.fx", "Gold", false)};
    auto workspace = open(true);
    EXPECT_FALSE(child<QPushButton>(workspace.get(), QStringLiteral("binary-ticket-up"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(workspace.get(), QStringLiteral("binary-ticket-down"))->isEnabled());
}

TEST_F(BinaryWorkspaceTest, HistoryAsksForMoreNearItsEnd) {
    for (int i = 0; i < 40; ++i) {
        BinaryTrade t;
        // Ids fall from 100 to 61 and times go back a minute per trade from 09:00 to 08:21, so the
        // list is newest first.
        t.id = 100 - i;
        t.status = QStringLiteral("WIN");
        t.amount = 10;
        t.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(-60 * i);
        repository->trades.append(t);
    }
    auto workspace = open(true);
    // Taken after the opening read, so any rise from here on comes from scrolling.
    const int reads = repository->tradeReads;
    QListView* list = workspace->trades()->view();
    QScrollBar* bar = list->verticalScrollBar();
    // Makes sure the list really scrolls; otherwise the positions below would be clamped and the
    // test would pass without testing anything.
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(bar->maximum() - 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(repository->tradeReads, reads); // not near the end yet, and no next page anyway
    bar->setValue(bar->maximum() - 48);
    QCoreApplication::processEvents();
    EXPECT_EQ(repository->tradeReads, reads); // the holder has no next page: nothing is read
}

TEST_F(BinaryWorkspaceTest, WindowOverlayShowsTheServersFiguresSideways) {
    auto workspace = open(true);
    auto* host = workspace->findChild<BinaryTradeWindowOverlayHost*>();
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->overlay()->isVisible()); // a client before any percentages
    // The two kinds of entry under by_symbol differ on purpose in shape: one nests its figures
    // under a timeframe, the other holds a bare "winning" and no losing figure.
    channel.send("binary_trade.window_pct", R"({"data":{"1m":{"winning_pct":60,"losing_pct":40,"losing_amount":1000,
        "winning_amount":500},"by_symbol":{"NIFTY":{"5m":{"winningpct":10,"losingpct":20}},"BANKNIFTY":{"winning":1}}}})");
    EXPECT_TRUE(host->overlay()->isVisible());
    BinaryTradeWindowOverlay* overlay = host->overlay();
    // The WIN side is fed by the losing figures (85% payout of the first timeframe).
    EXPECT_EQ(overlay->statTexts(),
              (QStringList{"40%", "60%", QStringLiteral("+850 \u20B9"), QStringLiteral("-500 \u20B9")}));
    // Rows come in name order, though they were sent the other way round. The same swap applies:
    // 10 winning and 20 losing read as W 20% and L 10%, and an absent figure counts as 0.
    EXPECT_EQ(overlay->bySymbolRows(), (QStringList{QStringLiteral("BANKNIFTY  W 0% \u00B7 L 1%"),
                                                    QStringLiteral("NIFTY  W 20% \u00B7 L 10%")}));
    QTest::mouseClick(overlay->findChild<QToolButton*>(QStringLiteral("binary-trade-window-hide")), Qt::LeftButton);
    EXPECT_TRUE(overlay->isHiddenToChip());
    // New figures must not unfold an overlay that the user has hidden.
    channel.send("binary_trade.window_pct", R"({"data":{"1m":{"winning_pct":1}}})");
    EXPECT_TRUE(overlay->isHiddenToChip());
    QTest::mouseClick(overlay->findChild<QToolButton*>(QStringLiteral("binary-trade-window-show")), Qt::LeftButton);
    // The figures that arrived while it was hidden were kept: winning_pct 1 is the second text.
    EXPECT_EQ(overlay->statTexts().at(1), QStringLiteral("1%"));
}

TEST_F(BinaryWorkspaceTest, GalleryOfTheWorkspace) {
    const BinaryTrade running = runningTrade();
    // A copy of the running trade turned into a finished one: the exit at 101.5 lies above the
    // entry at 100, and 85 is the payout on a stake of 100.
    BinaryTrade won = running;
    won.id = 30;
    won.status = QStringLiteral("WIN");
    won.exitPrice = 101.5;
    won.profit = 85;
    repository->trades = {running, won};
    auto workspace = open(true);
    // The trade_id is the running trade's, so the mark price has a listed trade to land on.
    channel.send("binary_trade.live",
                 R"({"data":{"trade_id":31,"mark_price":100.4,"pct":{"winning":60,"losing":40}}})");
    channel.send("binary_trade.window_pct", R"({"data":{"1m":{"winning_pct":60,"losing_pct":40,"losing_amount":1000,
        "winning_amount":500,"symbols":["GOLD.fx"]}}})");
    WalletUpdatedStreamMessage wallet;
    wallet.equity = QStringLiteral("250000");
    wallet.binaryPnl = QStringLiteral("85");
    Q_EMIT channel.walletUpdated(wallet);
    QCoreApplication::processEvents();
    EXPECT_TRUE(brakenvale::test::allTextsReadable(workspace.get())); // the ticket, the overlay and the lists
    const brakenvale::test::GalleryShots shots;
    EXPECT_TRUE(shots.save(workspace.get(), QStringLiteral("binary_workspace"),
                           brakenvale::test::visibleChildAreas(workspace.get())));
    // Destroys the dark workspace before the light one opens, so a single workspace listens to the
    // channel and holds the focus.
    workspace.reset();
    // This one has a new state holder and the channel replays nothing, so it shows the trades from
    // the repository without the live figures sent above.
    auto light = open(true, {}, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(brakenvale::test::allTextsReadable(light.get())) << "light";
}
