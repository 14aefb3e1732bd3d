// One trading day of the client, read by the four roles one after another: what Trades, Net
// Position (its rows, the P&L formula and the margin footer), Deals, the dashboard, the P&L
// report, the statement, the bill summary and a bill show is recomputed by hand, in exact
// decimals, from the trades book the sandbox holds (the fills, their quantities over the
// symbols' lot sizes and their charges) and the sharing an administrator saved, and compared to
// the paisa, before and after a settlement run from the Settlement Progress wizard and in the
// next period.
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/wall_clock.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/screens/wizard_stepper.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"
#include "sandbox/bhav_copy_routes.h"
#include "sandbox/ledger.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "tests/core/export/export_test_support.h"

#include <QAbstractItemView>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

const QString kGold = QStringLiteral("GOLD");
const QString kSilver = QStringLiteral("SILVER");
const QString kCrude = QStringLiteral("CRUDEOIL");
const QString kClient = QStringLiteral("client");
// The GOLD bid the day is marked and settled at.
const DecimalAmount kBid = DecimalAmount::fromInteger(71'000);

std::optional<DecimalAmount> amountOf(QString text) {
    text.remove(QLatin1Char(',')).remove(QLatin1Char('+')).remove(QStringLiteral("\u20b9"));
    return DecimalAmount::fromText(text.trimmed());
}

DecimalAmount exact(double value) {
    return DecimalAmount::fromReal(value).value_or(DecimalAmount());
}

DecimalAmount money(const DecimalAmount& amount) {
    return amount.rounded(2);
}
std::optional<std::pair<DecimalAmount, DecimalAmount>> pair(const DecimalAmount& a, const DecimalAmount& b) {
    return std::pair{a.rounded(2), b.rounded(2)};
}

// A level's share of what reached it, `pct` per cent, to the paisa.
DecimalAmount shareOf(const DecimalAmount& amount, qint64 pct) {
    return amount.times(pct)->dividedBy(100)->rounded(2);
}

// The day by hand: each symbol's open quantity and its average (average cost, a close against
// it realises, a fill through zero closes all and opens the rest at its price), the realised
// P&L and the charges of the fills that stand (a deleted trade is none).
struct HandBook {
    struct Held {
        qint64 quantity = 0;
        DecimalAmount average;
    };
    std::map<QString, Held> held;
    DecimalAmount realised;
    DecimalAmount brokerage;
    int trades = 0;

    static HandBook of(const QList<sandbox::EngineOrder>& orders) {
        QList<sandbox::EngineOrder> fills;
        for (const sandbox::EngineOrder& o : orders)
            if (o.status == sandbox::EngineOrderStatus::filled && !o.settlementClose && !o.settlementCarry)
                fills << o;
        std::sort(fills.begin(), fills.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        HandBook book;
        for (const sandbox::EngineOrder& fill : fills) {
            ++book.trades;
            book.brokerage += exact(fill.brokerage);
            Held& h = book.held[fill.symbol];
            const DecimalAmount price = exact(fill.executionPrice);
            qint64 left = fill.side == sandbox::EngineOrderSide::buy ? fill.quantity : -fill.quantity;
            // The part that closes what is held realises against the average.
            if (h.quantity != 0 && (h.quantity > 0) != (left > 0)) {
                const qint64 closing = std::min(std::abs(h.quantity), std::abs(left));
                const DecimalAmount perUnit = h.quantity > 0 ? price - h.average : h.average - price;
                book.realised += *perUnit.times(closing);
                h.quantity += h.quantity > 0 ? -closing : closing;
                left += left > 0 ? -closing : closing;
                if (h.quantity == 0)
                    h.average = DecimalAmount();
            }
            if (left != 0) {
                const DecimalAmount cost = *h.average.times(std::abs(h.quantity)) + *price.times(std::abs(left));
                h.quantity += left;
                h.average = *cost.dividedBy(std::abs(h.quantity));
            }
        }
        return book;
    }
};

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
    // `period`, as the Bill Generate page writes it and the browser shows it: its lines' text.
    QString generatedBill(const QString& user, bool administrator, const QString& period) {
        if (!openMenu({QStringLiteral("Report"), QStringLiteral("Bill Generate")}))
            return QString();
        if (!waitForText(QStringLiteral("Select a settlement period and username, then click Generate")))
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
        const qsizetype opened = m_exports.opener.opened.size();
        if (!clickButton(QStringLiteral("Generate")) ||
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

// The day: the client buys GOLD from its ticket, adds a lot with a limit order, closes one lot
// (a partial close), sells two (through zero to a short lot); buys SILVER (another lot size)
// twice, one of them deleted by the administrator, and sells it flat; the administrator buys the
// client's short GOLD lot back from the staff ticket, rolls a SILVER lot of the client into
// CRUDEOIL and squares it off from the Net Position dialogs, and the client buys one more GOLD
// lot, left open and marked at the held bid (the fixture's playTheDay).

// Every role reads the day as it stands: the administrator edits the master's sharing in its
// edit wizard, and the master's and the super administrator's shares follow it.
TEST_F(ReconciliationJourney, EveryRoleReadsTheDaysFiguresAsTheTradesBookMakesThem) {
    ASSERT_NO_FATAL_FAILURE(playTheDay());
    // The administrator: the client's trades and their charges; the client's open GOLD lot; the
    // P&L report's master row is its client's day.
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    EXPECT_TRUE(waitUntil([&] {
        const TableRows rows = tableRows(pageTable());
        return std::count_if(rows.begin(), rows.end(), [](const QStringList& r) { return r.contains(kClient); }) ==
               hand.trades;
    })) << shownRows().toStdString();
    {
        const QStringList header = tableHeader(pageTable());
        const int brkAt = int(header.indexOf(QStringLiteral("BRK")));
        ASSERT_GE(brkAt, 0) << header.join(u'|').toStdString();
        DecimalAmount shown;
        for (const QStringList& row : tableRows(pageTable()))
            if (row.contains(kClient))
                shown += amountOf(row.value(brkAt)).value_or(DecimalAmount());
        EXPECT_EQ(money(shown), money(hand.brokerage)) << shownRows().toStdString();
    }
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    EXPECT_TRUE(waitUntil([&] { return cellAmount({kGold}, QStringLiteral("M2M AMT")) == money(m2m); }))
        << "M2M by hand " << m2m.toFixed(2).toStdString() << "\n"
        << shownRows().toStdString();
    expectChosenUsersFormula(hand);
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    EXPECT_TRUE(waitUntil([&] {
        return pnlCell(QStringLiteral("master"), QStringLiteral("RELEASE P/L")) == money(treeRealised);
    })) << "realised by hand "
        << hand.realised.toFixed(2).toStdString() << "\n"
        << shownRows().toStdString();
    EXPECT_EQ(pnlCell(QStringLiteral("master"), QStringLiteral("M2M")), money(m2m)) << shownRows().toStdString();
    EXPECT_EQ(pnlCell(QStringLiteral("master"), QStringLiteral("NET P/L")), money(treeNet))
        << shownRows().toStdString();
    // The administrator sets the master's sharing to 30 % and 25 % from its edit wizard.
    editMastersSharing(QStringLiteral("30"), QStringLiteral("25"));
    // Its statement names the master by its new share; it keeps nothing itself, and what it passes
    // to the super administrator is what the master passed on.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
    EXPECT_TRUE(waitUntil([&] {
        return statementRows(QStringLiteral("master [M - 30]")) == pair(treePnlNow, hand.brokerage + other.brokerage);
    })) << statementShown().toStdString();
    EXPECT_EQ(statementRows(QStringLiteral("my")), std::nullopt) << statementShown().toStdString();
    EXPECT_EQ(statementRows(QStringLiteral("admin")), pair(treeShares.passedPnl, treeShares.passedBrk))
        << statementShown().toStdString();
    ASSERT_TRUE(signOut());

    // The client: its deals (each close of the day, its P&L against the average it closed), its
    // dashboard, its position, the formula and the equity over its credit.
    ASSERT_TRUE(signIn(kClient));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Deals")}));
    EXPECT_TRUE(waitUntil([&] { return dealsPnl() == money(hand.realised); }))
        << "realised by hand " << hand.realised.toFixed(2).toStdString() << "\n"
        << shownRows().toStdString();
    expectDashboard(hand.trades, 1, net);
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    EXPECT_TRUE(waitUntil([&] { return cellAmount({kGold}, QStringLiteral("M2M")) == money(m2m); }))
        << shownRows().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        const QStringList f = formulaTexts();
        return f.size() == 5 && amountOf(f[0]) == money(hand.realised) && amountOf(f[1]) == money(m2m) &&
               amountOf(f[2]) == money(hand.brokerage) && amountOf(f[4]) == money(net);
    })) << "by hand "
        << hand.realised.toFixed(2).toStdString() << " + " << m2m.toFixed(2).toStdString() << " - "
        << hand.brokerage.toFixed(2).toStdString() << "; shown " << formulaTexts().join(u' ').toStdString();
    const DecimalAmount credit = exact(trading().wallet(clientId()).creditBalance);
    EXPECT_TRUE(waitUntil([&] { return amountOf(marginStat(QStringLiteral("Equity"))) == money(credit + net); }))
        << "equity by hand " << (credit + net).toFixed(2).toStdString() << "; shown "
        << marginStat(QStringLiteral("Equity")).toStdString();
    // A filter to an exchange the client did not trade empties the formula, never the account's
    // equity and free margin.
    const QString freeMargin = marginStat(QStringLiteral("Free Margin"));
    ASSERT_FALSE(freeMargin.isEmpty())
        << visibleNamed(QStringLiteral("netPositionMarginStats"))->accessibleName().toStdString();
    QWidget* exchanges = visibleNamed(QStringLiteral("filter_exchange"));
    ASSERT_TRUE(exchanges);
    ASSERT_TRUE(chooseFromDropdown(exchanges, QStringLiteral("NSE")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
    EXPECT_TRUE(waitUntil([&] {
        return findRow(pageTable(), {kGold}) < 0 && formulaTexts().value(4) == QStringLiteral("0.00");
    })) << shownRows().toStdString()
        << "\n"
        << formulaTexts().join(u' ').toStdString();
    EXPECT_EQ(amountOf(marginStat(QStringLiteral("Equity"))), money(credit + net));
    EXPECT_EQ(marginStat(QStringLiteral("Free Margin")), freeMargin);
    ASSERT_TRUE(signOut());

    // The master: its client's day in Net Position and in the P&L report.
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    ASSERT_GE(waitForRow({kGold}), 0) << shownRows().toStdString();
    // Unfiltered, the master's formula is its tree's day: both users' realised P&L and charges.
    EXPECT_TRUE(waitUntil([&] {
        const QStringList f = formulaTexts();
        return f.size() == 5 && amountOf(f[0]) == money(treeRealised) &&
               amountOf(f[2]) == money(hand.brokerage + other.brokerage);
    })) << "by hand "
        << treeRealised.toFixed(2).toStdString() << " and "
        << (hand.brokerage + other.brokerage).toFixed(2).toStdString() << "; shown "
        << formulaTexts().join(u' ').toStdString();
    expectChosenUsersFormula(hand);
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    EXPECT_TRUE(waitUntil([&] { return pnlCell(kClient, QStringLiteral("RELEASE P/L")) == money(hand.realised); }))
        << shownRows().toStdString();
    EXPECT_EQ(pnlCell(kClient, QStringLiteral("NET P/L")), money(net)) << shownRows().toStdString();
    // Its shares of the client's day follow the edited sharing.
    EXPECT_EQ(pnlCell(kClient, QStringLiteral("OUR PNL")), clientShares.keptPnl) << shownRows().toStdString();
    EXPECT_EQ(pnlCell(kClient, QStringLiteral("OUR BRK")), clientShares.keptBrk) << shownRows().toStdString();
    // The open period's statement: the client's row, what the master keeps ("my") and what it
    // passes to the administrator, by the edited sharing.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
    EXPECT_TRUE(waitUntil([&] { return statementRows(kClient) == pair(hand.realised + m2m, hand.brokerage); }))
        << statementShown().toStdString();
    EXPECT_EQ(statementRows(QStringLiteral("my")), pair(treeShares.keptPnl, treeShares.keptBrk))
        << "kept by hand " << treeShares.keptPnl.toFixed(2).toStdString() << " and "
        << treeShares.keptBrk.toFixed(2).toStdString() << "\n"
        << statementShown().toStdString();
    EXPECT_EQ(statementRows(QStringLiteral("admin")), pair(treeShares.passedPnl, treeShares.passedBrk))
        << statementShown().toStdString();
    expectDashboard(hand.trades + other.trades, 1, treeNet);
    ASSERT_TRUE(signOut());

    // The super admin: its administrator's row holds the same day.
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    EXPECT_TRUE(waitUntil([&] {
        return pnlCell(QStringLiteral("admin"), QStringLiteral("RELEASE P/L")) == money(treeRealised);
    })) << shownRows().toStdString();
    EXPECT_EQ(pnlCell(QStringLiteral("admin"), QStringLiteral("NET P/L")), money(treeNet)) << shownRows().toStdString();
    // The top keeps all that reaches it: what the master passed on.
    EXPECT_EQ(pnlCell(QStringLiteral("admin"), QStringLiteral("OUR PNL")), treeShares.passedPnl)
        << shownRows().toStdString();
    EXPECT_EQ(pnlCell(QStringLiteral("admin"), QStringLiteral("OUR BRK")), treeShares.passedBrk)
        << shownRows().toStdString();
    // Its statement: the administrator's tree's result, and what the top keeps of it ("my").
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
    EXPECT_TRUE(waitUntil([&] {
        return statementRows(QStringLiteral("admin")) == pair(treePnlNow, hand.brokerage + other.brokerage);
    })) << statementShown().toStdString();
    EXPECT_EQ(statementRows(QStringLiteral("my")), pair(treeShares.passedPnl, treeShares.passedBrk))
        << statementShown().toStdString();
    ASSERT_TRUE(signOut());
}

// The day settles through the Settlement Progress wizard, the master's sharing saved at 30 % and
// 25 % as its edit wizard saves it: the bills, the bill summary and the next period.
TEST_F(ReconciliationJourney, TheSettledDaysBillsAndTheNextPeriodAreTheDayByHand) {
    ASSERT_NO_FATAL_FAILURE(playTheDay());
    ASSERT_TRUE(signOut());
    {
        sandbox::UserDirectory* directory = sandbox::userDirectory(sandbox());
        sandbox::DirectoryUser* master = directory->byId(idOf(QStringLiteral("master")));
        ASSERT_TRUE(master);
        if (master->sections.isEmpty())
            master->sections = sandbox::directoryDefaultSections(*master, directory->byId(master->parentId));
        QJsonObject sharing = master->sections.value(u"profit_loss_sharing").toObject();
        sharing.insert(QStringLiteral("pl_share_pct"), 30);
        sharing.insert(QStringLiteral("brokerage_share_pct"), 25);
        master->sections.insert(QStringLiteral("profit_loss_sharing"), sharing);
    }
    const DecimalAmount credit = exact(trading().wallet(clientId()).creditBalance);
    // The period settles at 71,000.00 through the Settlement Progress wizard, the open GOLD lot
    // carried into the next period at it. The client's bill is the day by hand (its open lot
    // closed at the settlement price), booked into its credit; the next period starts with
    // nothing realised or charged.
    qint64 open = 0;
    QString openStart, settledLabel;
    for (const sandbox::SettlementDeskPeriod& period : sandbox::settlementDeskPeriods(sandbox()))
        if (period.status == u"OPEN") {
            open = period.id;
            openStart = period.start;
            settledLabel = period.start + QStringLiteral(" \u2192 ") + period.end + QStringLiteral("  (CLOSED)");
        }
    ASSERT_GT(open, 0);
    sandbox::loadBhavCopyPrices(sandbox(), QStringLiteral("MCX"), openStart);
    settleMcxThroughTheWizard();
    if (HasFatalFailure())
        return;
    const QList<sandbox::LedgerBill> bills = sandbox::ledgerSettlements(sandbox()).periods.value(open).bills;
    const auto billOf = [&](int profile) {
        for (const sandbox::LedgerBill& bill : bills)
            if (bill.profileId == profile)
                return bill;
        return sandbox::LedgerBill{};
    };
    EXPECT_EQ(billOf(clientId()).pnl, hand.realised + m2m);
    EXPECT_EQ(billOf(clientId()).brokerage, hand.brokerage);
    // The administrator reads the settled period's bills: the client's row of the bill summary
    // and the master's bill with its shares, by the edited sharing.
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User's Bill Summary")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("User's Bill Summary")));
    {
        QWidget* dialog = topDialog();
        const auto table = [&]() -> QAbstractItemView* { return visibleTables(dialog).value(0); };
        const int row = waitForRowIn(table, {kClient});
        ASSERT_GE(row, 0);
        const auto figure = [&](const QString& column) { return amountOf(cell(table(), row, column)); };
        EXPECT_EQ(figure(QStringLiteral("P&L")), money(hand.realised + m2m))
            << tableRows(table()).value(row).join(u'|').toStdString();
        EXPECT_EQ(figure(QStringLiteral("BRK")), money(hand.brokerage));
        EXPECT_EQ(figure(QStringLiteral("NET P/L")), money(net));
        ASSERT_TRUE(closeTopDialog());
    }
    const QString masterBill = generatedBill(QStringLiteral("master"), true, settledLabel);
    ASSERT_FALSE(masterBill.isEmpty()) << "no bill of the master (toast: " << toastText().toStdString() << ")";
    EXPECT_EQ(billLine(masterBill, QString(), 0), money(treePnlNow)) << masterBill.toStdString();
    EXPECT_EQ(billLine(masterBill, QString(), 1), money(hand.brokerage + other.brokerage));
    EXPECT_EQ(billLine(masterBill, QString(), 2), money(treePnlNow - hand.brokerage - other.brokerage));
    EXPECT_EQ(billLine(masterBill, QStringLiteral("Our P&L share")), treeShares.keptPnl) << masterBill.toStdString();
    EXPECT_EQ(billLine(masterBill, QStringLiteral("Our brokerage share")), treeShares.keptBrk);
    EXPECT_EQ(billLine(masterBill, QStringLiteral("Passed up")), treeShares.passedPnl + treeShares.passedBrk);
    ASSERT_TRUE(signOut());
    const DecimalAmount booked = credit + net;
    ASSERT_TRUE(signIn(kClient));
    // The client's own bill of the settled period: its day by hand.
    const QString clientBill = generatedBill(kClient, false, settledLabel);
    ASSERT_FALSE(clientBill.isEmpty()) << "no bill of the client (toast: " << toastText().toStdString() << ")";
    EXPECT_EQ(billLine(clientBill, QString(), 0), money(hand.realised + m2m)) << clientBill.toStdString();
    EXPECT_EQ(billLine(clientBill, QString(), 1), money(hand.brokerage));
    EXPECT_EQ(billLine(clientBill, QString(), 2), money(net));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    ASSERT_GE(waitForRow({kGold}), 0) << shownRows().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        const QStringList f = formulaTexts();
        return f.size() == 5 && f[0] == QStringLiteral("0.00") && f[1] == QStringLiteral("0.00") &&
               f[2] == QStringLiteral("0.00");
    })) << "the next period from nothing; shown "
        << formulaTexts().join(u' ').toStdString();
    EXPECT_TRUE(waitUntil([&] { return amountOf(marginStat(QStringLiteral("Credit"))) == money(booked); }))
        << "credit by hand " << booked.toFixed(2).toStdString() << "; shown "
        << marginStat(QStringLiteral("Credit")).toStdString();
    EXPECT_EQ(amountOf(marginStat(QStringLiteral("Equity"))), money(booked));
    // The next period: the carried lot marked at a new bid of 71,500.00.
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'500);
    const DecimalAmount nextM2m = DecimalAmount::fromInteger(500 * 100);
    EXPECT_TRUE(waitUntil([&] { return cellAmount({kGold}, QStringLiteral("M2M")) == money(nextM2m); }))
        << shownRows().toStdString();
    EXPECT_TRUE(waitUntil([&] { return amountOf(marginStat(QStringLiteral("Equity"))) == money(booked + nextM2m); }))
        << "equity by hand " << (booked + nextM2m).toFixed(2).toStdString() << "; shown "
        << marginStat(QStringLiteral("Equity")).toStdString();
}

} // namespace
} // namespace brakenvale::test
