// The reconciliation journeys' fixture: the program's clock set to the sandbox's day, the bills
// read as the browser would open them, the client's day played through the real window (the
// fixture's playTheDay) and the figures every screen shows read off it.
#pragma once

#include "tests/journeys/journey_harness.h"
#include "tests/journeys/reconciliation_hand_book.h"

#include "core/di/service_registry.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/wall_clock.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/screens/wizard_stepper.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "tests/core/export/export_test_support.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::test {

using namespace std::chrono_literals;

class ReconciliationJourney : public JourneyTest {
protected:
    void registerBeforeStart(ServiceRegistry& sl) override {
        // The program's clock runs on from noon India time of the sandbox's day (its settlement
        // weeks are of UTC days), so the next period's default start lies ahead at any hour.
        const QDateTime real = QDateTime::currentDateTimeUtc();
        const qint64 shift = real.secsTo(QDateTime(real.date(), QTime(6, 30), Qt::UTC));
        sl.registerInstance<WallClock>(
            std::make_shared<WallClock>([shift] { return QDateTime::currentDateTime().addSecs(shift); }));
        // The bills open outside the program: the journey reads the file as the browser would.
        sl.registerInstance<ExportFileSaver>(
            std::shared_ptr<ExportFileSaver>(std::shared_ptr<void>(), &m_exports.saver));
        sl.registerInstance<FileOpener>(std::shared_ptr<FileOpener>(std::shared_ptr<void>(), &m_exports.opener));
    }
    ScriptedTableExports m_exports;

    sandbox::TradingEngine& trading() { return *sandbox::TradingEngine::of(sandbox()); }
    static int idOf(const QString& user) { return sandbox::SandboxAccounts::byUserName(user)->id; }
    int clientId() const { return idOf(kClient); }

    // An order of the client (or another user) as its own session would place it; the filled order.
    sandbox::EngineOrder place(const QString& symbol, sandbox::EngineOrderSide side, double lots,
                               sandbox::EngineOrderType type = sandbox::EngineOrderType::market, double price = 0,
                               const QString& user = kClient) {
        sandbox::EngineOrderRequest request;
        request.profileId = idOf(user);
        request.symbol = symbol;
        request.side = side;
        request.type = type;
        request.lots = lots;
        request.price = price;
        sandbox::EngineResult result = trading().place(request);
        EXPECT_TRUE(result.ok() && result.order) << result.message.toStdString();
        if (!result.order)
            return {};
        if (result.order->status == sandbox::EngineOrderStatus::pending) {
            result = trading().fillAtMarket(result.order->id);
            EXPECT_TRUE(result.ok() && result.order) << result.message.toStdString();
        }
        return result.order.value_or(sandbox::EngineOrder());
    }

    // A market order from the market watch row's ticket; staff choose the client on it.
    void placeFromTicket(const QString& symbol, bool staff) {
        ASSERT_TRUE(openRowMenu(symbol));
        ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Place Order")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("common_order_dialog"))) << "the order ticket opens";
        if (staff) {
            QWidget* picker = waitForNamed(QStringLiteral("order_client_picker"));
            ASSERT_TRUE(picker) << "staff choose the client on the ticket";
            ASSERT_TRUE(chooseFromDropdown(picker, kClient));
        }
        ASSERT_TRUE(waitUntil([&] {
            auto* maxLot = visibleNamedAs<QLabel>(QStringLiteral("margin_value_3"));
            return maxLot && maxLot->text() != QLatin1String("...") && maxLot->text() != QLatin1String("0");
        })) << "the ticket shows the symbol's limits";
        QWidget* submit = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            submit = visibleNamed(QStringLiteral("order_submit_button"));
            return submit && submit->isEnabled() && submit->accessibleName().startsWith(QStringLiteral("Buy")) &&
                   submit->accessibleName().contains(QLatin1String(" @ "));
        })) << "the place button quotes the order";
        click(submit);
        QWidget* answer = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (answer = visibleNamed(QStringLiteral("order_success_dialog"))) ||
                   (answer = visibleNamed(QStringLiteral("order_error_dialog")));
        })) << "the ticket answers (toast: "
            << toastText().toStdString() << ")";
        ASSERT_EQ(answer->objectName(), QStringLiteral("order_success_dialog"));
        waitUntil([&] { return !visibleNamed(QStringLiteral("order_success_dialog")); });
        if (QWidget* close = visibleNamed(QStringLiteral("order_close_button")))
            click(close);
        ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("common_order_dialog")); }));
    }

    // A column's figure in the shown row whose cells hold all of `cells`.
    std::optional<DecimalAmount> cellAmount(const QStringList& cells, const QString& column) {
        const int row = findRow(pageTable(), cells);
        const int at = int(tableHeader(pageTable()).indexOf(column));
        if (row < 0 || at < 0)
            return std::nullopt;
        return amountOf(tableRows(pageTable()).value(row).value(at));
    }

    // The P&L report's row of a child, named "<name> (<type>)".
    std::optional<DecimalAmount> pnlCell(const QString& child, const QString& column) {
        const TableRows rows = tableRows(pageTable());
        const int at = int(tableHeader(pageTable()).indexOf(column));
        for (const QStringList& row : rows)
            if (std::any_of(row.begin(), row.end(),
                            [&](const QString& cell) { return cell.startsWith(child + QStringLiteral(" (")); }))
                return at >= 0 ? amountOf(row.value(at)) : std::nullopt;
        return std::nullopt;
    }

    QString shownRows() {
        QStringList lines{tableHeader(pageTable()).join(u'|')};
        for (const QStringList& row : tableRows(pageTable()))
            lines << row.join(u'|');
        return lines.join(u'\n');
    }

    // The formula bar's texts: realised, M2M, brokerage, interest and the result.
    QStringList formulaTexts() {
        auto* bar = visibleNamedAs<NetPositionPnlFormulaBar>(QStringLiteral("netPositionPnlFormula"));
        return bar ? bar->valueTexts() : QStringList();
    }

    // Staff filter Net Position to the client: the formula is the client's day, its closed legs'
    // realised P&L and charges too.
    void expectChosenUsersFormula(const HandBook& hand) {
        QWidget* users = visibleNamed(QStringLiteral("filter_user"));
        ASSERT_TRUE(users);
        ASSERT_TRUE(chooseFromDropdown(users, kClient));
        ASSERT_TRUE(
            clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
        EXPECT_TRUE(waitUntil([&] {
            const QStringList f = formulaTexts();
            return f.size() == 5 && amountOf(f[0]) == hand.realised.rounded(2) &&
                   amountOf(f[2]) == hand.brokerage.rounded(2);
        })) << "by hand realised "
            << hand.realised.toFixed(2).toStdString() << ", brokerage " << hand.brokerage.toFixed(2).toStdString()
            << "; shown " << formulaTexts().join(u' ').toStdString();
    }

    // The Net Position footer's Square Off or Roll Over for the client (staff choose the client
    // first): the dialog lists `cells`, its button is pressed and the confirmation answered.
    ::testing::AssertionResult actOnPositions(const QString& action, const QStringList& cells, bool staff) {
        if (auto opened = clickButton(action, visibleNamed(QStringLiteral("netPositionMarginFooter"))); !opened)
            return opened;
        if (staff) {
            if (!waitForDialog(QStringLiteral("Select User")))
                return ::testing::AssertionFailure() << "no user choice";
            if (auto chosen = chooseFromDropdown(waitForNamed(QStringLiteral("selectUserDropdown")), kClient); !chosen)
                return chosen;
        }
        if (!waitForDialog(action))
            return ::testing::AssertionFailure() << "no " << action.toStdString() << " dialog";
        QWidget* dialog = dialogTitled(action);
        const auto table = [&]() -> QAbstractItemView* {
            const QList<QAbstractItemView*> views = visibleTables(dialog);
            return views.isEmpty() ? nullptr : views.first();
        };
        if (waitForRowIn(table, cells) < 0)
            return ::testing::AssertionFailure()
                   << cells.join(u',').toStdString() << " is not offered: "
                   << (table() ? tableRows(table()).value(0).join(u'|').toStdString() : std::string("no table"));
        if (auto pressed = clickButton(action, visibleNamed(QStringLiteral("positionActionSubmit"))); !pressed)
            return pressed;
        if (!waitForDialog(QStringLiteral("Confirm")))
            return ::testing::AssertionFailure() << "no confirmation";
        if (auto yes = clickButton(QStringLiteral("Yes"), topDialog()); !yes)
            return yes;
        if (auto done = waitForText(QStringLiteral("1 position(s) processed successfully.")); !done)
            return done << " (toast: " << toastText().toStdString() << ")";
        waitForStill();
        if (dialogTitles().contains(action))
            pressKey(Qt::Key_Escape);
        if (!waitUntil([&] { return !dialogTitles().contains(action); }))
            return ::testing::AssertionFailure() << "the " << action.toStdString() << " dialog stays";
        return ::testing::AssertionSuccess();
    }

    QWidget* wizard() { return dialogTitled(QStringLiteral("Settlement Process")); }
    ::testing::AssertionResult press(const QString& objectName) {
        QWidget* widget = waitForNamed(objectName, wizard());
        if (!widget)
            return ::testing::AssertionFailure() << "no " << objectName.toStdString();
        click(widget);
        settle();
        return ::testing::AssertionSuccess();
    }

    // The super administrator settles MCX through the Settlement Progress wizard at the prices
    // loaded earlier in the period, the open positions carried (square-off turned off), and
    // starts the next period.
    void settleMcxThroughTheWizard() {
        ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
        ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Progress")}));
        ASSERT_TRUE(clickButton(QStringLiteral("Start Settlement")));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Settlement Process")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("settlementWizardExchange-MCX"), wizard(), 15s));
        ASSERT_TRUE(press(QStringLiteral("settlementWizardSelectAll"))); // every exchange was chosen: none now
        ASSERT_TRUE(waitUntil(
            [&] { return !visibleNamedAs<AppCheckbox>(QStringLiteral("settlementWizardSelectAll"))->value(); }));
        ASSERT_TRUE(press(QStringLiteral("settlementWizardExchange-MCX")));
        ASSERT_TRUE(press(QStringLiteral("wizard_next")));
        ASSERT_TRUE(press(QStringLiteral("settlementWizardCloseMarket")));
        ASSERT_TRUE(waitForText(QStringLiteral("Market closed successfully. Closed exchange ids: 2."), wizard()));
        ASSERT_TRUE(press(QStringLiteral("wizard_next"))); // the price file: loaded already
        ASSERT_TRUE(press(QStringLiteral("wizard_next")));
        ASSERT_TRUE(waitUntil([&] {
            QWidget* row = visibleNamed(QStringLiteral("settlementReadiness-MCX"), wizard());
            auto* status = row ? row->findChild<QLabel*>(QStringLiteral("settlementReadinessStatus")) : nullptr;
            return status && status->text().startsWith(u"Ready");
        }));
        ASSERT_TRUE(press(QStringLiteral("wizard_next")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("settlementRun"), wizard()));
        ASSERT_TRUE(press(QStringLiteral("settlementSquareOff")));
        ASSERT_TRUE(press(QStringLiteral("settlementRun")));
        ASSERT_TRUE(waitForText(QStringLiteral("Weekly settlement completed."), wizard(), 40s));
        ASSERT_TRUE(press(QStringLiteral("wizard_next")));
        ASSERT_TRUE(press(QStringLiteral("settlementStartMarket")));
        ASSERT_TRUE(waitForText(QStringLiteral("Settlement period opened. Market started."), wizard(), 15s));
        ASSERT_TRUE(press(QStringLiteral("wizard_done")));
        ASSERT_TRUE(waitUntil([&] { return wizard() == nullptr; }));
        ASSERT_TRUE(signOut());
    }

    // An administrator edits the master's P&L and brokerage sharing on the first step of its
    // edit wizard and presses Next through the steps until the edit is saved; the master is
    // allowed on NSE, whose equity brokerage (its 500 a crore) the brokerage step asks to be
    // applied. The user's details the wizard was opened from are closed after it.
    void editMastersSharing(const QString& pnlPct, const QString& brokeragePct) {
        ASSERT_TRUE(openUserEdit(QStringLiteral("master")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("plSharing_input"), nullptr, 15s));
        ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), pnlPct));
        ASSERT_TRUE(typeInto(QStringLiteral("brokerageSharing_input"), brokeragePct));
        const auto stepTitle = [&] {
            auto* stepper = visibleNamedAs<WizardStepper>(QStringLiteral("wizard_stepper"));
            return stepper ? stepper->title(stepper->currentStep()) : QString();
        };
        const auto nextUntil = [&](const std::function<bool()>& reached) {
            return waitUntil(
                [&] {
                    if (reached())
                        return true;
                    auto* next = visibleNamed(QStringLiteral("wizard_next"));
                    if (next && next->property("pressable").toBool())
                        click(next);
                    settle();
                    return false;
                },
                40s);
        };
        ASSERT_TRUE(nextUntil([&] { return stepTitle().startsWith(u"Brokerage"); }))
            << "not on the brokerage step: " << stepTitle().toStdString();
        waitForStill();
        QWidget* tick = waitForNamed(QStringLiteral("equityTick_NSE"));
        ASSERT_TRUE(tick);
        click(tick);
        settle();
        for (const char* field : {"equityBulk_intraday_per_cr", "equityBulk_carry_forward_per_cr"})
            ASSERT_TRUE(typeInto(QLatin1String(field), QStringLiteral("500")));
        click(visibleNamed(QStringLiteral("equityApply")));
        settle();
        ASSERT_TRUE(nextUntil([&] { return toastText().contains(QStringLiteral("User Details Saved Successfully")); }))
            << "the edit is never saved: " << stepTitle().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("user_form_wizard")); }));
        for (int open = 0; open < 3 && !dialogTitles().isEmpty(); ++open)
            ASSERT_TRUE(closeTopDialog());
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); })) << dialogTitles().join(u',').toStdString();
    }

    // The dashboard's figure tile `name` ("Success Trades", "Symbol P&L", ...) as it reads.
    QString dashboardTile(const QString& name) {
        for (QWidget* w : window().findChildren<QWidget*>(QStringLiteral("dashboard_kpi_tile")))
            if (w->isVisible() && w->accessibleName().startsWith(name + u' '))
                return w->accessibleName().mid(name.size() + 1);
        return QString();
    }
    void expectDashboard(int trades, int stopped, const DecimalAmount& net) {
        ASSERT_TRUE(openMenu({QStringLiteral("Dashboard")}));
        EXPECT_TRUE(
            waitUntil([&] { return dashboardTile(QStringLiteral("Success Trades")) == QString::number(trades); }, 15s))
            << "Success Trades " << dashboardTile(QStringLiteral("Success Trades")).toStdString() << ", by hand "
            << trades;
        EXPECT_TRUE(waitUntil([&] {
            return dashboardTile(QStringLiteral("Cancelled / Deleted")) == QString::number(stopped);
        })) << "Cancelled / Deleted "
            << dashboardTile(QStringLiteral("Cancelled / Deleted")).toStdString();
        EXPECT_TRUE(waitUntil([&] { return amountOf(dashboardTile(QStringLiteral("Symbol P&L"))) == net.rounded(2); }))
            << "Symbol P&L " << dashboardTile(QStringLiteral("Symbol P&L")).toStdString() << ", by hand "
            << net.toFixed(2).toStdString();
    }

    // The statement's rows of `name` ("my", "admin", or a user shown as "<name> [..]") on both
    // cards: their P&L and middle (brokerage) columns summed; none while no such row shows.
    std::optional<std::pair<DecimalAmount, DecimalAmount>> statementRows(const QString& name) {
        QWidget* page = visibleNamed(QStringLiteral("settlement_statement_page"));
        if (!page)
            return std::nullopt;
        std::optional<std::pair<DecimalAmount, DecimalAmount>> sum;
        for (QAbstractItemView* view : visibleTables(page)) {
            const int user = columnOf(view, QStringLiteral("Username"));
            const int pnl = columnOf(view, QStringLiteral("P&L"));
            const int brokerage = columnOf(view, QStringLiteral("Brk"));
            for (const QStringList& row : tableRows(view)) {
                const QString who = row.value(user);
                if (who != name && !who.startsWith(name + u' '))
                    continue;
                if (!sum)
                    sum.emplace();
                sum->first += amountOf(row.value(pnl)).value_or(DecimalAmount());
                sum->second += amountOf(row.value(brokerage)).value_or(DecimalAmount());
            }
        }
        return sum;
    }
    QString statementShown() {
        QStringList lines;
        if (QWidget* page = visibleNamed(QStringLiteral("settlement_statement_page")))
            for (QAbstractItemView* view : visibleTables(page)) {
                lines << tableHeader(view).join(u'|');
                for (const QStringList& row : tableRows(view))
                    lines << row.join(u'|');
            }
        return lines.join(u'\n');
    }

    // The sum of the P/L column of the deals the Deals book shows.
    std::optional<DecimalAmount> dealsPnl() {
        const int at = int(tableHeader(pageTable()).indexOf(QStringLiteral("P/L")));
        if (at < 0 || tableRows(pageTable()).isEmpty())
            return std::nullopt;
        DecimalAmount sum;
        for (const QStringList& row : tableRows(pageTable()))
            sum += amountOf(row.value(at)).value_or(DecimalAmount());
        return sum.rounded(2);
    }

    // The bill of `user` (a master, chosen by an administrator by its type) of the period shown as
    // `period`, as the Bill Generate page writes it for the browser: its lines' text.
    QString generatedBill(const QString& user, bool administrator, const QString& period) {
        if (!openMenu({QStringLiteral("Report"), QStringLiteral("Bill Generate")}))
            return QString();
        if (!waitForText(user == kClient
                             ? QStringLiteral("Select a settlement period, then click Generate")
                             : QStringLiteral("Select a settlement period and username, then click Generate")))
            return QString();
        if (!chooseFromDropdown(waitForNamed(QStringLiteral("bill_period")), period))
            return QString();
        if (administrator &&
            !chooseFromDropdown(waitForNamed(QStringLiteral("bill_user_type")), QStringLiteral("Master")))
            return QString();
        // A client's page has no user to choose: the bill is its own.
        if (QWidget* username = user == kClient ? nullptr : waitForNamed(QStringLiteral("bill_username"))) {
            if (!waitUntil([&] { return username->isVisible() && username->isEnabled(); }) ||
                !chooseFromDropdown(username, user))
                return QString();
        }
        // The bill shows in the window; its file is what Open in Browser hands the browser.
        const qsizetype opened = m_exports.opener.opened.size();
        if (!clickButton(QStringLiteral("Generate")) ||
            !waitUntil([&] { return visibleNamed(QStringLiteral("bill_html_view")) != nullptr; }) ||
            !clickButton(QStringLiteral("Open in Browser")) ||
            !waitUntil([&] { return m_exports.opener.opened.size() > opened; }))
            return QString();
        QFile file(m_exports.opener.opened.last());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QString text = QString::fromUtf8(file.readAll());
        text.replace(QStringLiteral("</p>"), QStringLiteral("\n"))
            .replace(QStringLiteral("</td>"), QStringLiteral("|"));
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }
    // A figure of a bill's line "<label>: <amount>"; `label` empty: the P&L, brokerage and net
    // of its table, as "P&L|brokerage|net".
    static std::optional<DecimalAmount> billLine(const QString& bill, const QString& label, int column = 0) {
        const QRegularExpressionMatch m =
            label.isEmpty()
                ? QRegularExpression(QStringLiteral("(-?[0-9.]+)\\|(-?[0-9.]+)\\|(-?[0-9.]+)\\|")).match(bill)
                : QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(": (-?[0-9.]+)")).match(bill);
        return m.hasMatch() ? DecimalAmount::fromText(m.captured(column + 1)) : std::nullopt;
    }

    // The scripted day (as described at the journeys), left with the administrator signed in, and
    // its figures by hand from the sandbox's trades book.
    struct Shares {
        DecimalAmount keptPnl, keptBrk, passedPnl, passedBrk;
    };
    HandBook hand, other;
    DecimalAmount m2m, net, treeRealised, treeNet, treePnlNow;
    Shares clientShares, treeShares;
    void playTheDay() {
        using Side = sandbox::EngineOrderSide;
        sandbox::MarketStream::of(sandbox())->hold(kGold, 71'000);
        sandbox::MarketStream::of(sandbox())->hold(kSilver, 88'000);
        sandbox::MarketStream::of(sandbox())->hold(kCrude, 6'300);

        ASSERT_TRUE(signIn(kClient));
        placeFromTicket(kGold, false);
        ASSERT_TRUE(signOut());
        place(kGold, Side::buy, 1, sandbox::EngineOrderType::limit, 90'000);
        place(kGold, Side::sell, 1);
        place(kGold, Side::sell, 2);
        place(kSilver, Side::buy, 2);
        const sandbox::EngineOrder twice = place(kSilver, Side::buy, 1);
        ASSERT_TRUE(trading().deleteFilled(twice.id, QStringLiteral("Entered twice"), QStringLiteral("admin")).ok());
        place(kSilver, Side::sell, 2);

        ASSERT_TRUE(signIn(QStringLiteral("admin")));
        placeFromTicket(kGold, true);
        // The client buys a SILVER lot; the administrator rolls it into CRUDEOIL (the symbol master's
        // mapping) and squares the carried units off, both from the Net Position footer.
        place(kSilver, Side::buy, 1);
        sandbox::symbolSettingsDesk(sandbox())->rollovers.append(QJsonObject{{QStringLiteral("id"), 1},
                                                                             {QStringLiteral("exchange_id"), 2},
                                                                             {QStringLiteral("from_symbol"), kSilver},
                                                                             {QStringLiteral("to_symbol"), kCrude},
                                                                             {QStringLiteral("is_active"), true}});
        ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
        ASSERT_TRUE(actOnPositions(QStringLiteral("Roll Over"), {kSilver, kCrude}, true));
        ASSERT_TRUE(actOnPositions(QStringLiteral("Square Off"), {kCrude}, true));
        place(kGold, Side::buy, 1);
        // The master's other user closes a GOLD lot the same day: in the master's and the
        // administrator's totals, never in the client's.
        const QString demo = QStringLiteral("demo");
        place(kGold, Side::buy, 1, sandbox::EngineOrderType::market, 0, demo);
        place(kGold, Side::sell, 1, sandbox::EngineOrderType::market, 0, demo);
        other = HandBook::of(trading().orders(idOf(demo)));
        ASSERT_EQ(other.held.at(kGold).quantity, 0);

        // By hand from the sandbox's trades book.
        hand = HandBook::of(trading().orders(clientId()));
        ASSERT_EQ(hand.trades, 12);
        const HandBook::Held gold = hand.held.at(kGold);
        ASSERT_EQ(gold.quantity, 100) << "one GOLD lot of 100 open";
        EXPECT_EQ(hand.held.at(kSilver).quantity, 0);
        EXPECT_EQ(hand.held.at(kCrude).quantity, 0) << "the rolled units squared off";
        m2m = *(kBid - gold.average).times(gold.quantity);
        net = hand.realised + m2m - hand.brokerage;
        // The tree above both users: the two days together.
        treeRealised = hand.realised + other.realised;
        treeNet = net + other.realised - other.brokerage;
        // The shares once the administrator has set the master's to 30 % of the P&L and 25 % of the
        // brokerage: each user's result enters the tree at the master, house side (a loss is the
        // master's gain), the master keeps its share to the paisa and passes the rest up; the
        // administrator keeps 0 % and passes all of it to the super administrator, the top.
        const auto sharesOf = [](const QList<std::pair<DecimalAmount, DecimalAmount>>& results) {
            Shares s;
            for (const auto& [pnl, brokerage] : results) {
                const DecimalAmount house = -pnl.rounded(2);
                const DecimalAmount keptPnl = shareOf(house, 30);
                const DecimalAmount keptBrk = shareOf(brokerage.rounded(2), 25);
                s.keptPnl += keptPnl;
                s.keptBrk += keptBrk;
                s.passedPnl += house - keptPnl;
                s.passedBrk += brokerage.rounded(2) - keptBrk;
            }
            return s;
        };
        clientShares = sharesOf({{hand.realised + m2m, hand.brokerage}});
        treeShares = sharesOf({{hand.realised + m2m, hand.brokerage}, {other.realised, other.brokerage}});
        treePnlNow = hand.realised + m2m + other.realised;
    }

    QString marginStat(const QString& name) {
        QWidget* stats = visibleNamed(QStringLiteral("netPositionMarginStats"));
        if (!stats)
            return QString();
        for (const QString& stat : stats->accessibleName().split(QStringLiteral("; ")))
            if (stat.startsWith(name + QStringLiteral(": ")))
                return stat.mid(name.size() + 2);
        return QString();
    }
};
} // namespace brakenvale::test
