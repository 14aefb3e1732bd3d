// The staff read the books of their tree as the back office does, against the sandbox: an
// administrator a seeded master's books from its details and its edit saved unchanged; a master
// its share of a client's day on Net Position, its drill-down and its Roll Over dialog.
#include "tests/journeys/journey_harness.h"
#include "tests/journeys/user_details_journey.h"
#include "tests/support/run_task.h"

#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/screens/wizard_stepper.h"
#include "features/positions/presentation/net_position_footer_bar.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_position.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "sandbox/wallet_routes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <algorithm>
#include <functional>
#include <optional>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// The tabs of a master's details as an administrator sees them, in order.
const QStringList kReadMasterTabs{
    "Position",     "Trades",          "Pending Orders",  "Group Settings",        "Brk",
    "Equity",       "Credit",          "User List",       "Rejection Log",         "Sharing Details",
    "Trade Margin", "Change Password", "INT. Square off", "Ex. Wise Position Lmt", "Accounting"};

class StaffReadingJourney : public JourneyTest {
protected:
    // Opens Search User and clicks the row that names `userName` in brackets.
    ::testing::AssertionResult openDetailsOf(const QString& userName) {
        return openUserDetailsFromSearch(*this, userName);
    }
    ::testing::AssertionResult chooseTab(const QString& text) {
        return clickUserDetailsTab(*this, kReadMasterTabs, text);
    }
    // The hosted activity tab's table.
    QAbstractItemView* activityTable() {
        QWidget* holder =
            visibleNamed(QStringLiteral("activityTabTable"), dialogTitled(QStringLiteral("User Details")));
        const QList<QAbstractItemView*> tables = holder ? visibleTables(holder) : QList<QAbstractItemView*>{};
        return tables.isEmpty() ? nullptr : tables.first();
    }

    QAbstractButton* primary() const {
        return qobject_cast<QAbstractButton*>(visibleNamed(QStringLiteral("wizard_next")));
    }
    bool primaryReady() const {
        QAbstractButton* button = primary();
        return button && button->property("pressable").toBool();
    }
    QString wizardMessage() const {
        QWidget* message = visibleNamed(QStringLiteral("wizard_message"));
        if (message && !message->accessibleName().isEmpty())
            return message->accessibleName();
        QStringList texts;
        if (message)
            for (QLabel* label : message->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    texts << label->text();
        return texts.join(u' ');
    }
    // The title of the wizard's current step, empty when none shows.
    static QString currentStep() {
        auto* stepper = qobject_cast<WizardStepper*>(visibleNamed(QStringLiteral("wizard_stepper")));
        return stepper && stepper->currentStep() >= 0 && stepper->currentStep() < stepper->count()
                   ? stepper->title(stepper->currentStep())
                   : QString();
    }
    // Presses the wizard's primary button, whenever it can be pressed, until `reached` holds or
    // the wizard shows a message (what refused the step); every step passed is noted in `steps`.
    bool pressPrimaryUntil(const std::function<bool()>& reached, QStringList& steps,
                           std::chrono::milliseconds limit = 40s) {
        return waitUntil(
            [&] {
                if (const QString step = currentStep(); !step.isEmpty() && !steps.contains(step))
                    steps << step;
                if (reached() || !wizardMessage().isEmpty())
                    return true;
                // A person reads the equity table before going on: its exchanges are the ones
                // the step's save checks, and they come with the page's trade settings.
                if (QWidget* equity = visibleNamed(QStringLiteral("equitySettingStep"))) {
                    const QList<QAbstractItemView*> tables = visibleTables(equity);
                    const TableRows rows = tables.isEmpty() ? TableRows{} : tableRows(tables.first());
                    if (std::none_of(rows.begin(), rows.end(), [](const QStringList& row) {
                            return std::any_of(row.begin(), row.end(),
                                               [](const QString& cell) { return cell.startsWith(u"NSE"); });
                        })) {
                        settle();
                        return false;
                    }
                    if (!steps.contains(QStringLiteral("equity table with NSE")))
                        steps << QStringLiteral("equity table with NSE");
                }
                if (primaryReady())
                    click(primary());
                settle();
                return false;
            },
            limit);
    }

    // The money and rules of a user's saved sections that an edit saved unchanged must keep: per
    // exchange (and symbol) its brokerage rates and types, margins and interest, and the sharing.
    static QJsonObject savedFigures(const sandbox::DirectoryUser& user, const sandbox::DirectoryUser* parent) {
        const QJsonObject sections =
            user.sections.isEmpty() ? sandbox::directoryDefaultSections(user, parent) : user.sections;
        const auto pick = [](const QJsonObject& from, std::initializer_list<const char*> keys) {
            QJsonObject out;
            for (const char* key : keys)
                if (from.contains(QLatin1String(key)) && !from.value(QLatin1String(key)).isNull())
                    out.insert(QLatin1String(key), from.value(QLatin1String(key)).toDouble());
            return out;
        };
        QJsonObject out;
        for (const char* section : {"brokerage_settings", "trade_settings"}) {
            QJsonObject exchanges;
            for (const QJsonValue& e :
                 sections.value(QLatin1String(section)).toObject().value(u"exchanges").toArray()) {
                const QJsonObject entry = e.toObject();
                QJsonObject figures = pick(entry, {"brokerage_per_cr", "brokerage_per_lot", "intraday_per_cr",
                                                   "carry_forward_per_cr", "margin_pct", "margin_amt", "cf_margin_pct",
                                                   "cf_margin_amt", "interest_pct_per_annum", "interest_start_day"});
                for (const QJsonValue& s : entry.value(u"symbols").toArray())
                    figures.insert(QStringLiteral("symbol %1").arg(s[u"symbol_id"].toInteger()),
                                   pick(s.toObject(), {"brokerage_per_cr", "brokerage_per_lot", "intraday_per_cr",
                                                       "carry_forward_per_cr"}));
                exchanges.insert(QString::number(entry.value(u"exchange_id").toInteger()), figures);
            }
            out.insert(QLatin1String(section), exchanges);
        }
        out.insert(QStringLiteral("profit_loss_sharing"),
                   pick(sections.value(u"profit_loss_sharing").toObject(), {"pl_share_pct", "brokerage_share_pct"}));
        return out;
    }
};

// An administrator opens the seeded master's details: its users' positions, its own fills and its
// pending order read on the Position, Trades and Pending Orders tabs (reading a master is within the
// administrator's tree, trading for it is not asked). Then its edit, saved through every step
// without a change, is taken, and the sandbox holds the same brokerage, margins, interest and
// sharing as before.
TEST_F(StaffReadingJourney, AnAdministratorReadsTheSeededMastersBooksAndSavesItsEditUnchanged) {
    sandbox::TradingEngine& trading = *sandbox::TradingEngine::of(sandbox());
    sandbox::EngineOrderRequest order;
    order.profileId = 5; // the master's client: its positions are the master's book
    order.symbol = QStringLiteral("GOLD");
    order.lots = 1;
    ASSERT_TRUE(trading.place(order).ok()) << "the master's client holds GOLD";
    order.profileId = 3; // the master trades for itself too
    ASSERT_TRUE(trading.place(order).ok()) << "the master holds GOLD";
    order.type = sandbox::EngineOrderType::limit;
    order.price = 1;
    ASSERT_TRUE(trading.place(order).ok()) << "and has a pending GOLD order";

    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openDetailsOf(QStringLiteral("master")));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    ASSERT_TRUE(details);
    for (const char* tab : {"Position", "Trades", "Pending Orders"}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(chooseTab(QLatin1String(tab)));
        EXPECT_GE(waitForRowIn([&] { return activityTable(); }, {QStringLiteral("GOLD")}), 0)
            << "the master's GOLD row; toast: " << toastText().toStdString();
        EXPECT_FALSE(showsText(QStringLiteral("You are not allowed to trade for this client."), details));
        EXPECT_FALSE(toastText().contains(QStringLiteral("not allowed")));
    }
    ASSERT_TRUE(closeTopDialog());

    sandbox::UserDirectory& directory = *sandbox::userDirectory(sandbox());
    const QJsonObject before = savedFigures(*directory.byId(3), directory.byId(2));
    ASSERT_TRUE(openUserEdit(QStringLiteral("master")));
    QStringList steps;
    ASSERT_TRUE(pressPrimaryUntil(
        [&] { return toastText().contains(QStringLiteral("User Details Saved Successfully")); }, steps))
        << "the wizard says: " << wizardMessage().toStdString() << "; passed " << steps.join(u',').toStdString()
        << "; on " << currentStep().toStdString() << "; equity rows " << [&] {
               QWidget* equity = visibleNamed(QStringLiteral("equitySettingStep"));
               const QList<QAbstractItemView*> tables = equity ? visibleTables(equity) : QList<QAbstractItemView*>{};
               QStringList out;
               for (const QStringList& r : tables.isEmpty() ? TableRows{} : tableRows(tables.first()))
                   out << r.join(u'|');
               return out.join(u';').toStdString();
           }();
    // A master allowed NSE (with MCX) checks its equity settings on this step, NSE's among them.
    EXPECT_TRUE(steps.contains(QStringLiteral("Brokerage & Spread"))) << steps.join(u',').toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("equity table with NSE"))) << steps.join(u',').toStdString();
    EXPECT_TRUE(wizardMessage().isEmpty()) << wizardMessage().toStdString();
    EXPECT_TRUE(toastText().contains(QStringLiteral("User Details Saved Successfully"))) << toastText().toStdString();
    const QJsonObject after = savedFigures(*directory.byId(3), directory.byId(2));
    EXPECT_EQ(after, before) << "before " << QJsonDocument(before).toJson().toStdString() << "after "
                             << QJsonDocument(after).toJson().toStdString();
}

// A figure of a shown cell, grouping removed, as an exact amount; none when it shows no number.
std::optional<DecimalAmount> shownAmount(const QAbstractItemView* view, int row, const QString& column) {
    QString text = JourneyTest::cell(view, row, column).remove(u',').trimmed();
    return row < 0 || text.isEmpty() ? std::nullopt : DecimalAmount::fromText(text);
}

// The master (keeping 40 % of its client's P&L and 25 % of its brokerage) reads its share of a
// client's day: the client bought 2 GOLD lots and sold one, so it realised (sell - buy) x 100 by
// hand from its fills and holds the other lot at the M2M shown. OUR % on Net Position and in the
// symbol's drill-down is the house's side of both, minus (realised + M2M) x 40 %, plus 25 % of
// the day's brokerage, to the paisa. The Roll Over dialog for the client shows its prices whole.
TEST_F(StaffReadingJourney, TheMastersShareOfAClientsDayIsItsRealisedAndOpenPnlByHand) {
    const QString gold = QStringLiteral("GOLD");
    sandbox::UserDirectory& directory = *sandbox::userDirectory(sandbox());
    sandbox::DirectoryUser* master = directory.byId(3);
    ASSERT_TRUE(master);
    master->plSharePct = 40;
    master->brokerageSharePct = 25;
    sandbox::TradingEngine& trading = *sandbox::TradingEngine::of(sandbox());
    sandbox::MarketStream& market = *sandbox::MarketStream::of(sandbox());
    market.hold(gold, 71'000);
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = gold;
    order.lots = 2;
    const sandbox::EngineResult bought = trading.place(order);
    ASSERT_TRUE(bought.ok() && bought.order) << bought.message.toStdString();
    market.hold(gold, 70'500);
    order.side = sandbox::EngineOrderSide::sell;
    order.lots = 1;
    const sandbox::EngineResult sold = trading.place(order);
    ASSERT_TRUE(sold.ok() && sold.order) << sold.message.toStdString();
    market.hold(gold, 70'800);

    // By hand from the fills: what the sold lot realised and the day's brokerage.
    const auto amount = [](double value) { return DecimalAmount::fromReal(value).value_or(DecimalAmount()); };
    const qint64 closed = sold.order->quantity;
    ASSERT_EQ(bought.order->quantity, 2 * closed);
    const DecimalAmount realised =
        (amount(sold.order->executionPrice) - amount(bought.order->executionPrice)).times(closed).value();
    const DecimalAmount brokerage = amount(bought.order->brokerage) + amount(sold.order->brokerage);
    ASSERT_FALSE(realised.isZero()) << "the lot was sold below its buy";
    const DecimalAmount pct = DecimalAmount::fromInteger(40);
    const auto houseShare = [&](DecimalAmount m2m) {
        return (-(realised + m2m).times(pct).value().dividedBy(100).value() +
                brokerage.times(DecimalAmount::fromInteger(25)).value().dividedBy(100).value())
            .rounded(2);
    };

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    ASSERT_GE(waitForRow({gold}), 0);
    std::optional<DecimalAmount> m2m, share;
    EXPECT_TRUE(waitUntil([&] {
        const int row = findRow(pageTable(), {gold});
        m2m = shownAmount(pageTable(), row, QStringLiteral("M2M AMT"));
        share = shownAmount(pageTable(), row, QStringLiteral("OUR %"));
        return m2m && share && *share == houseShare(*m2m);
    })) << "OUR % "
        << (share ? share->toText().toStdString() : "none") << " for realised " << realised.toText().toStdString()
        << ", M2M " << (m2m ? m2m->toText().toStdString() : "none") << " and brokerage "
        << brokerage.toText().toStdString() << " (by hand " << (m2m ? houseShare(*m2m).toText().toStdString() : "-")
        << ")";

    // The symbol's drill-down shows the client's row with the same share.
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {gold}), QStringLiteral("NET QTY"),
                              [&] { return dialogTitles().contains(QStringLiteral("Open Position - GOLD")); }));
    QWidget* drill = dialogTitled(QStringLiteral("Open Position - GOLD"));
    const auto children = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> views = visibleTables(drill);
        return views.isEmpty() ? nullptr : views.first();
    };
    ASSERT_GE(waitForRowIn(children, {QStringLiteral("client"), gold}), 0);
    std::optional<DecimalAmount> drilled, drilledM2m;
    EXPECT_TRUE(waitUntil([&] {
        const int row = findRow(children(), {QStringLiteral("client"), gold});
        drilledM2m = shownAmount(children(), row, QStringLiteral("M2M AMT"));
        drilled = shownAmount(children(), row, QStringLiteral("OUR %"));
        return drilledM2m && drilled && *drilled == houseShare(*drilledM2m);
    })) << "the drill-down's OUR % "
        << (drilled ? drilled->toText().toStdString() : "none") << " for M2M "
        << (drilledM2m ? drilledM2m->toText().toStdString() : "none");
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialogTitles().contains(QStringLiteral("Open Position - GOLD")); }));

    // Roll Over for the client: every price the dialog lists shows whole in its cell.
    ASSERT_TRUE(clickButton(QStringLiteral("Roll Over"), visibleNamed(QStringLiteral("netPositionMarginFooter"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Select User")));
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("selectUserDropdown")), QStringLiteral("client")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Roll Over")));
    QWidget* roll = dialogTitled(QStringLiteral("Roll Over"));
    const auto rolled = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> views = visibleTables(roll);
        return views.isEmpty() ? nullptr : views.first();
    };
    const int row = waitForRowIn(rolled, {gold});
    ASSERT_GE(row, 0);
    for (const char* column : {"SYMBOL", "ROLL OVER TO", "QTY", "CMP", "ROLL OVER PRICE"}) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(cell(rolled(), row, QLatin1String(column)).isEmpty());
        EXPECT_TRUE(cellShownWhole(rolled(), row, QLatin1String(column)));
    }
}

// A shown figure ("1,00,000.00", "-5100.00") as an exact amount; none when it shows no number.
std::optional<DecimalAmount> shownFigure(QString text) {
    text.remove(u',');
    return DecimalAmount::fromText(text.trimmed());
}

// What the Position tab's footer of the open User Details shows: its margin figures by label and
// its formula's values in order (Realised P&L, M2M, Brokerage, Interest, net).
struct ShownFooter {
    QHash<QString, QString> figures;
    QStringList formula;
};

class UserFiguresJourney : public StaffReadingJourney {
protected:
    ShownFooter footer() {
        ShownFooter out;
        QWidget* details = dialogTitled(QStringLiteral("User Details"));
        if (auto* stats = visibleNamedAs<NetPositionMarginFooterBar>(QStringLiteral("netPositionMarginStats"), details))
            for (const NetPositionMarginStat& stat : stats->stats())
                out.figures.insert(stat.label, stat.value);
        if (auto* bar = visibleNamedAs<NetPositionPnlFormulaBar>(QStringLiteral("netPositionPnlFormula"), details))
            out.formula = bar->valueTexts();
        return out;
    }
    // Clicks the tab titled `text` of the open User Details, once its row is whole (the Equity tab
    // joins it when the equity check answers).
    ::testing::AssertionResult chooseTabTitled(const QString& text, int tabs) {
        const auto bar = [this] {
            return qobject_cast<AppTabBar*>(
                visibleNamed(QStringLiteral("user_details_tabs"), dialogTitled(QStringLiteral("User Details"))));
        };
        if (!waitUntil(
                [&] { return bar() && bar()->tabText(tabs - 1).size() > 0 && bar()->tabRect(tabs - 1).width() > 60; }))
            return ::testing::AssertionFailure() << "no full tab row";
        for (int i = 0; i < tabs; ++i)
            if (bar()->tabText(i) == text)
                return clickTabOf(bar(), i);
        return ::testing::AssertionFailure() << "no tab " << text.toStdString();
    }
    // The "Balance" the Credit tab shows, as a whole number; none before it shows one.
    static std::optional<qint64> shownBalance(QWidget* details) {
        auto* label = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("creditBalance"), details));
        if (!label || !label->text().startsWith(u"Balance "))
            return std::nullopt;
        bool ok = false;
        const qint64 value = label->text().section(u' ', 1).remove(u',').toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
};

// An administrator reads a new client of the seeded master (created with 10,00,000 of credit,
// one GOLD lot bought and sold) and then the master itself: every figure of each footer, the
// Credit tab's balance and the master's share in the header are the sandbox's books. The
// master's realised P&L and brokerage are its tree's (here its new client's day); the client's
// equity is its credit plus what it realised less its brokerage, with nothing open.
TEST_F(UserFiguresJourney, AMastersAndANewClientsFiguresAreTheSandboxsBooks) {
    const QString gold = QStringLiteral("GOLD");
    sandbox::UserDirectory& directory = *sandbox::userDirectory(sandbox());
    sandbox::DirectoryUser fresh;
    fresh.userName = QStringLiteral("freshclient");
    fresh.role = QStringLiteral("CLIENT");
    fresh.parentId = 3;
    fresh.credit = 1'000'000;
    const int id = directory.add(fresh);
    sandbox::TradingEngine& trading = *sandbox::TradingEngine::of(sandbox());
    sandbox::MarketStream& market = *sandbox::MarketStream::of(sandbox());
    market.hold(gold, 71'000);
    sandbox::EngineOrderRequest order;
    order.profileId = id;
    order.symbol = gold;
    order.lots = 1;
    const sandbox::EngineResult bought = trading.place(order);
    ASSERT_TRUE(bought.ok()) << bought.message.toStdString();
    market.hold(gold, 70'437.35);
    order.side = sandbox::EngineOrderSide::sell;
    const sandbox::EngineResult sold = trading.place(order);
    ASSERT_TRUE(sold.ok()) << sold.message.toStdString();

    // The sandbox's books of a profile's tree: what it realised and paid this period.
    const auto books = [&](int profile) {
        const QSet<int> tree = directory.scopeOf(profile);
        DecimalAmount realised, brokerage;
        for (const sandbox::LedgerPosition& p :
             sandbox::ledgerOpenPeriod(sandbox(), [&tree](int who) { return tree.contains(who); })) {
            realised += p.realised;
            brokerage += p.brokerage;
        }
        return std::pair{realised, brokerage};
    };
    const auto [clientRealised, clientBrokerage] = books(id);
    ASSERT_FALSE(clientRealised.isZero());
    ASSERT_FALSE(clientBrokerage.isZero());
    const auto money = [](double value) { return DecimalAmount::fromReal(value).value_or(DecimalAmount()).rounded(2); };
    const sandbox::WalletLedger& wallets = *sandbox::walletLedger(sandbox());

    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    struct Viewed {
        QString userName;
        int profile;
        int tabs;
        bool client;
    };
    for (const Viewed& viewed : {Viewed{QStringLiteral("freshclient"), id, 12, true},
                                 Viewed{QStringLiteral("master"), 3, int(kReadMasterTabs.size()), false}}) {
        SCOPED_TRACE(viewed.userName.toStdString());
        const auto [realised, brokerage] = books(viewed.profile);
        const DecimalAmount credit = money(trading.wallet(viewed.profile).creditBalance);
        const DecimalAmount used = money(trading.wallet(viewed.profile).usedMargin);
        const DecimalAmount net = (realised - brokerage).rounded(2);
        ASSERT_TRUE(openDetailsOf(viewed.userName));
        QWidget* details = dialogTitled(QStringLiteral("User Details"));
        ASSERT_TRUE(chooseTabTitled(QStringLiteral("Position"), viewed.tabs));
        // The formula: realised + M2M - brokerage - interest = net, two decimals, no grouping.
        const QStringList formula{realised.toFixed(2), QStringLiteral("0.00"), brokerage.toFixed(2),
                                  QStringLiteral("0.00"), net.toFixed(2)};
        ShownFooter shown;
        EXPECT_TRUE(waitUntil([&] {
            shown = footer();
            return shown.formula == formula;
        })) << "formula "
            << shown.formula.join(u' ').toStdString() << ", books " << formula.join(u' ').toStdString();
        EXPECT_EQ(shownFigure(shown.figures.value(QStringLiteral("Credit"))), credit)
            << shown.figures.value(QStringLiteral("Credit")).toStdString();
        EXPECT_EQ(shownFigure(shown.figures.value(QStringLiteral("Used Margin"))), used)
            << shown.figures.value(QStringLiteral("Used Margin")).toStdString();
        EXPECT_EQ(shownFigure(shown.figures.value(QStringLiteral("Equity"))), (credit + net).rounded(2))
            << shown.figures.value(QStringLiteral("Equity")).toStdString();
        if (viewed.client) {
            EXPECT_EQ(shownFigure(shown.figures.value(QStringLiteral("Free Margin"))), (credit + net - used).rounded(2))
                << shown.figures.value(QStringLiteral("Free Margin")).toStdString();
        }

        ASSERT_TRUE(chooseTabTitled(QStringLiteral("Credit"), viewed.tabs));
        const qint64 balance = wallets.balanceOf(viewed.profile, QStringLiteral("FUTURES"));
        EXPECT_TRUE(waitUntil([&] { return shownBalance(details) == balance; }))
            << "Balance " << shownBalance(details).value_or(-1) << ", the wallet holds " << balance;
        if (viewed.client) {
            EXPECT_EQ(balance, 1'000'000) << "the credit it was created with";
        }

        // The header names a master's share of its clients' P&L as the sandbox shares by it.
        if (!viewed.client) {
            const QString share = QString::number(sandbox::ledgerSharingOf(&directory, 3).pnlPct) + u'%';
            auto* header = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("user_details_header_label"), details));
            EXPECT_TRUE(waitUntil([&] { return header && header->text().contains(QStringLiteral("- ") + share); }))
                << (header ? header->text().toStdString() : "no header") << " against " << share.toStdString();
        }
        ASSERT_TRUE(closeTopDialog());
        ASSERT_TRUE(waitUntil([&] { return !dialogTitled(QStringLiteral("User Details")); }));
    }
}

} // namespace
} // namespace brakenvale::test
