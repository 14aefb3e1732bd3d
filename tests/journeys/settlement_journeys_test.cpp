// The settlement run as a super administrator meets it against the sandbox: close two markets,
// take in a price file with an unmatched symbol and mend the exchange that is not ready with a
// workbook, run and follow the settlement (a double press queues one run; closing and reopening
// the wizard resumes the progress card), see the bill equal the period's P&L by hand and the
// positions carried at the settlement prices, then open the next period. An administrator who
// may not settle is moved on.
#include "tests/journeys/journey_files.h"
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "core/utils/wall_clock.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "features/settlement_reports/domain/settlement_sharing_records.h"
#include "features/settlement_reports/presentation/desktop/settlement_card_columns.h"
#include "sandbox/bhav_copy_routes.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_sharing.h"
#include "sandbox/master_sharing_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_details_routes.h"
#include "sandbox/user_directory.h"
#include "sandbox/xlsx_workbook.h"

#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

class SettlementJourney : public JourneyTest {
protected:
    void registerBeforeStart(ServiceRegistry& sl) override {
        sl.registerInstance<FilePickerDialog>(m_picker);
        sl.registerInstance<ExportFileSaver>(
            std::shared_ptr<ExportFileSaver>(std::shared_ptr<void>(), &m_exports.saver));
        sl.registerInstance<FileOpener>(std::shared_ptr<FileOpener>(std::shared_ptr<void>(), &m_exports.opener));
        // The program's clock runs on from noon India time of the sandbox's day (its settlement
        // weeks are of UTC days), so the next period's default start, the Monday after the open
        // week at 00:01 India time, lies ahead at any hour the journey runs.
        const QDateTime real = QDateTime::currentDateTimeUtc();
        const qint64 shift = real.secsTo(QDateTime(real.date(), QTime(6, 30), Qt::UTC));
        sl.registerInstance<WallClock>(
            std::make_shared<WallClock>([shift] { return QDateTime::currentDateTime().addSecs(shift); }));
    }

    ScriptedTableExports m_exports;

    QWidget* wizard() { return dialogTitled(QStringLiteral("Settlement Process")); }

    // Whether the sandbox has answered the signed-in session's details (its trigger settings).
    bool sessionDetailsRead() {
        for (const sandbox::SandboxRequest& request : sandbox().captured())
            if (request.path == u"/api/v1/users/me/details" && request.answeredStatus == 200)
                return true;
        return false;
    }

    ::testing::AssertionResult press(const QString& objectName) {
        QWidget* widget = waitForNamed(objectName, wizard());
        if (!widget)
            return ::testing::AssertionFailure() << "no " << objectName.toStdString();
        click(widget);
        settle();
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult next() { return press(QStringLiteral("wizard_next")); }

    // Imports the price file the picker holds for NSE and waits for the panel's message.
    ::testing::AssertionResult importPriceFile(const QByteArray& csv, const QString& expected,
                                               const QString& name = QStringLiteral("nse.csv")) {
        m_picker->name = name;
        m_picker->bytes = csv;
        // The step reads its exchanges after its first frame and lays its choices out again
        // then: choose once the exchange choice opens.
        if (!waitForNamed(QStringLiteral("bhavCopyManualExchange"), wizard()))
            return ::testing::AssertionFailure() << "no price-file step";
        if (!waitUntil([&] {
                QWidget* choice = visibleNamed(QStringLiteral("bhavCopyManualExchange"), wizard());
                return choice && choice->isEnabled();
            }))
            return ::testing::AssertionFailure() << "the price-file step's exchanges never came";
        if (auto chosen = chooseFromDropdown(waitForNamed(QStringLiteral("bhavCopyManualExchange"), wizard()),
                                             QStringLiteral("NSE"));
            !chosen)
            return chosen;
        if (auto picked = press(QStringLiteral("bhavCopyFile")); !picked)
            return picked;
        if (!waitUntil([&] {
                auto* file = visibleNamedAs<AppFilePicker>(QStringLiteral("bhavCopyFile"), wizard());
                return file && file->pickedFile() && file->pickedFile()->bytes == csv;
            }))
            return ::testing::AssertionFailure() << "the file was not taken";
        if (auto imported = press(QStringLiteral("bhavCopyImport")); !imported)
            return imported;
        return waitForText(expected, wizard(), 15s);
    }

    // Opens the wizard from the Settlement Progress page and closes NSE alone.
    ::testing::AssertionResult openWizardAndCloseNse() {
        if (!clickButton(QStringLiteral("Start Settlement")) || !waitForDialog(QStringLiteral("Settlement Process")))
            return ::testing::AssertionFailure() << "no wizard";
        if (!waitForNamed(QStringLiteral("settlementWizardExchange-NSE"), wizard(), 15s))
            return ::testing::AssertionFailure() << "no exchanges";
        if (!press(QStringLiteral("settlementWizardSelectAll")) || !waitUntil([&] {
                return !visibleNamedAs<AppCheckbox>(QStringLiteral("settlementWizardSelectAll"))->value();
            }) ||
            !press(QStringLiteral("settlementWizardExchange-NSE")) ||
            !press(QStringLiteral("settlementWizardCloseMarket")))
            return ::testing::AssertionFailure() << "NSE was not chosen";
        if (!waitForText(QStringLiteral("Market closed successfully. Closed exchange ids: 1."), wizard()))
            return ::testing::AssertionFailure() << "NSE was not closed";
        return ::testing::AssertionSuccess();
    }
    // From a halted NSE on the first step: takes in the price file, checks NSE, runs (squaring
    // off or carrying) and opens the next week with Start Market.
    ::testing::AssertionResult settleHaltedNse(const QByteArray& csv, bool carry) {
        if (!next())
            return ::testing::AssertionFailure() << "no Bhav Copy";
        if (auto imported = importPriceFile(csv, QStringLiteral("Bhavcopy imported: 1 prices updated.")); !imported)
            return imported;
        if (!next() || !waitUntil([&] { return readinessOf(QStringLiteral("NSE")).startsWith(u"Ready"); }))
            return ::testing::AssertionFailure() << "NSE reads " << readinessOf(QStringLiteral("NSE")).toStdString();
        if (!next() || (carry && !press(QStringLiteral("settlementSquareOff"))) ||
            !press(QStringLiteral("settlementRun")))
            return ::testing::AssertionFailure() << "no run";
        if (!waitForText(QStringLiteral("Weekly settlement completed."), wizard(), 40s))
            return ::testing::AssertionFailure() << "the run did not complete";
        if (!next() || !press(QStringLiteral("settlementStartMarket")) ||
            !waitForText(QStringLiteral("Settlement period opened. Market started."), wizard(), 15s))
            return ::testing::AssertionFailure() << "the next week did not open";
        return ::testing::AssertionSuccess();
    }

    // The open period's closing prices of an exchange, loaded from the feed earlier in the period.
    void loadPrices(const QString& exchange) {
        sandbox::loadBhavCopyPrices(sandbox(), exchange, sandbox::settlementDeskPeriods(sandbox()).last().start);
    }
    // A lot the client's own session buys, as the server answers it.
    sandbox::EngineResult clientBuys(const QString& symbol) {
        sandbox::EngineOrderRequest order;
        order.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
        order.symbol = symbol;
        order.lots = 1;
        return sandbox::TradingEngine::of(sandbox())->place(order);
    }
    ::testing::AssertionResult tradeForClient(const QString& symbol) {
        const sandbox::EngineResult placed = clientBuys(symbol);
        if (!placed.ok())
            return ::testing::AssertionFailure() << symbol.toStdString() << ": " << placed.message.toStdString();
        return ::testing::AssertionSuccess();
    }

    QString readinessOf(const QString& exchange) {
        QWidget* row = visibleNamed(QStringLiteral("settlementReadiness-") + exchange, wizard());
        auto* status = row ? row->findChild<QLabel*>(QStringLiteral("settlementReadinessStatus")) : nullptr;
        return status ? status->text() : QString();
    }

    // Shown whole: nothing of it cut off by the dialog or lying below its visible part.
    static ::testing::AssertionResult shownWhole(QWidget* widget) {
        if (!widget || !widget->isVisible())
            return ::testing::AssertionFailure() << "not shown";
        const QRect seen = widget->visibleRegion().boundingRect();
        if (seen != widget->rect())
            return ::testing::AssertionFailure() << widget->objectName().toStdString() << " shows " << seen.height()
                                                 << " of its " << widget->height() << " pixels' height";
        return ::testing::AssertionSuccess();
    }

    // A settled week of the client's one lot by hand: its P&L and its brokerage.
    struct HandWeek {
        sandbox::SettlementDeskPeriod week;
        DecimalAmount pnl;
        DecimalAmount brokerage;
    };
    // An amount of a settlement card, read back exactly.
    static std::optional<DecimalAmount> shownAmount(QString text) { return DecimalAmount::fromText(text.remove(u',')); }
    // The P&L, % Wise and Total a sharing card shows for `label`, exactly; none while no card does.
    static std::optional<QList<DecimalAmount>> sharingRow(const QString& label, QWidget* scope) {
        for (QAbstractItemView* view : visibleTables(scope))
            if (const int row = findRow(view, {label}); row >= 0) {
                QList<DecimalAmount> out;
                for (const char* column : {"Net P&L", "% Wise", "Total"})
                    if (const std::optional<DecimalAmount> amount =
                            shownAmount(cell(view, row, QString::fromLatin1(column))))
                        out.append(*amount);
                return out;
            }
        return std::nullopt;
    }
    static std::string amountsText(const std::optional<QList<DecimalAmount>>& amounts) {
        QStringList out;
        for (const DecimalAmount& a : amounts.value_or(QList<DecimalAmount>()))
            out << a.toFixed(4);
        return amounts ? out.join(QStringLiteral(" | ")).toStdString() : std::string("none");
    }
    // What `viewer` keeps of the client's result of `week`, by the sharing that week's run found.
    DecimalAmount keptOf(const QList<HandWeek>& weeks, int viewer) {
        const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
        DecimalAmount kept;
        for (const HandWeek& w : weeks) {
            QHash<int, sandbox::LedgerUserResult> results;
            results[clientId] = {w.pnl, w.brokerage};
            const sandbox::LedgerSettledPeriod settled = sandbox::ledgerSettlements(sandbox()).periods.value(w.week.id);
            kept +=
                sandbox::ledgerSharesAt(*sandbox::userDirectory(sandbox()), viewer, results, &settled.sharing).pnl.kept;
        }
        return kept;
    }
    // The P&L, the share `viewer` keeps and the total of `weeks` together.
    QList<DecimalAmount> sharedOf(const QList<HandWeek>& weeks, int viewer) {
        DecimalAmount pnl, brokerage;
        for (const HandWeek& w : weeks) {
            pnl += w.pnl;
            brokerage += w.brokerage;
        }
        return {pnl, keptOf(weeks, viewer), pnl - brokerage};
    }
    void readEachWeekAsTheAdministrator(const QList<HandWeek>& hand);

    std::shared_ptr<PickedFileAnswer> m_picker = std::make_shared<PickedFileAnswer>(QStringLiteral("nse.csv"));
};

// An administrator reads each settled week by its dates: the statement's master row and the
// master's statement dialog, the client's bill, the sharing's master row and the master's sharing
// dialog, each against the hand ledger to the paisa; then picks a custom period of the first two
// weeks on the calendar.
void SettlementJourney::readEachWeekAsTheAdministrator(const QList<HandWeek>& hand) {
    const int admin = sandbox::SandboxAccounts::byUserName(QStringLiteral("admin"))->id;
    const int master = sandbox::SandboxAccounts::byUserName(QStringLiteral("master"))->id;
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(QStringLiteral("admin")));

    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
    QWidget* statement = waitForNamed(QStringLiteral("settlement_statement_page"));
    ASSERT_NE(statement, nullptr);
    // The P&L and TOTAL of `label`'s row in `scope`'s statement cards.
    const auto statementRow = [&](const QString& label, QWidget* scope) {
        QList<std::optional<DecimalAmount>> out;
        for (QAbstractItemView* view : visibleTables(scope))
            if (const int row = findRow(view, {label}); row >= 0)
                out = {shownAmount(cell(view, row, QStringLiteral("P&L"))),
                       shownAmount(cell(view, row, QStringLiteral("TOTAL")))};
        return out;
    };
    const QString masterLabel = QStringLiteral("master [M - 40]");
    // A click on the chip of `label`'s row in `scope`'s cards.
    const auto clickChip = [this](const QString& label, QWidget* scope) -> ::testing::AssertionResult {
        for (QAbstractItemView* view : visibleTables(scope))
            if (const int row = findRow(view, {label}); row >= 0)
                return clickCell(view, row, QStringLiteral("Username"), Qt::LeftButton, 0.2);
        return ::testing::AssertionFailure() << "no row of " << label.toStdString();
    };
    for (const HandWeek& h : hand) {
        SCOPED_TRACE(h.week.start.toStdString());
        ASSERT_TRUE(
            chooseFromDropdown(waitForNamed(QStringLiteral("settlement_period"), statement),
                               h.week.start + QStringLiteral(" → ") + h.week.end + QStringLiteral("  (CLOSED)")));
        click(visibleNamed(QStringLiteral("viewButton"), statement));
        const QList<std::optional<DecimalAmount>> expected{h.pnl, h.pnl - h.brokerage};
        EXPECT_TRUE(waitUntil([&] { return statementRow(masterLabel, statement) == expected; }))
            << "the statement's master row";
        // The master's own statement of that week, in its dialog: the client's row.
        ASSERT_TRUE(clickChip(masterLabel, statement));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Settlement User: ") + masterLabel));
        QWidget* dialog = topDialog();
        EXPECT_TRUE(waitUntil([&] { return statementRow(QStringLiteral("client [C]"), dialog) == expected; }))
            << "the master's statement's client row";
        click(visibleNamed(QStringLiteral("dialog_close"), dialog));
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
    }

    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Bill Generate")}));
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("bill_user_type")), QStringLiteral("Client")));
    QWidget* username = waitForNamed(QStringLiteral("bill_username"));
    ASSERT_NE(username, nullptr);
    ASSERT_TRUE(waitUntil([&] { return username->isVisible() && username->isEnabled(); }));
    ASSERT_TRUE(chooseFromDropdown(username, QStringLiteral("client")));
    for (const HandWeek& h : hand) {
        SCOPED_TRACE(h.week.start.toStdString());
        ASSERT_TRUE(
            chooseFromDropdown(visibleNamed(QStringLiteral("bill_period")),
                               h.week.start + QStringLiteral(" → ") + h.week.end + QStringLiteral("  (CLOSED)")));
        ASSERT_TRUE(clickButton(QStringLiteral("Generate")));
        const QString period = QStringLiteral("Period: ") + h.week.start + QStringLiteral(" to ") + h.week.end;
        QStringList text;
        ASSERT_TRUE(waitUntil([&] {
            const auto* view = visibleNamedAs<QTextBrowser>(QStringLiteral("bill_html_view"));
            text = view ? view->toPlainText().split(u'\n') : QStringList();
            return text.contains(QStringLiteral("User: client")) && text.contains(period);
        })) << text.join(u'\n').toStdString();
        // The figures' table: "P&L", "Brokerage" and "Net" over their amounts.
        const qsizetype figures = text.indexOf(QStringLiteral("P&L"));
        ASSERT_TRUE(figures >= 0 && text.value(figures + 2) == u"Net") << text.join(u'\n').toStdString();
        EXPECT_EQ(DecimalAmount::fromText(text.value(figures + 3)), h.pnl);
        EXPECT_EQ(DecimalAmount::fromText(text.value(figures + 4)), h.brokerage);
        EXPECT_EQ(DecimalAmount::fromText(text.value(figures + 5)), h.pnl - h.brokerage);
    }

    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement With % Sharing")}));
    QWidget* page = waitForNamed(QStringLiteral("settlement_sharing_page"));
    ASSERT_NE(page, nullptr);
    const auto names = [](QWidget* scope, const QString& text) {
        auto* label = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("sharing_period_shown"), scope));
        return label && label->text() == text;
    };
    for (const HandWeek& h : hand) {
        SCOPED_TRACE(h.week.start.toStdString());
        ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("sharing_period"), page) != nullptr; }));
        ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("sharing_period"), page),
                                       settlementWeekName(h.week.start, h.week.end)));
        const QString period = QStringLiteral("Period: ") + h.week.start + QStringLiteral(" to ") + h.week.end;
        EXPECT_TRUE(waitUntil([&] { return names(page, period); }));
        EXPECT_TRUE(waitUntil([&] { return sharingRow(QStringLiteral("master [M]"), page) == sharedOf({h}, admin); }))
            << "the administrator's row of the master: " << amountsText(sharingRow(QStringLiteral("master [M]"), page))
            << " against " << amountsText(sharedOf({h}, admin));
        // The master's own sharing of that week, in its dialog.
        ASSERT_TRUE(clickChip(QStringLiteral("master [M]"), page));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Settlement Sharing User: master")));
        QWidget* dialog = topDialog();
        QWidget* inner = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (inner = visibleNamed(QStringLiteral("settlement_sharing_dialog"), dialog)); }));
        EXPECT_TRUE(waitUntil([&] { return names(inner, period); })) << "the dialog names the page's week";
        // A dialog's loss card writes its labels in parentheses.
        const QString client =
            (h.pnl - h.brokerage).isNegative() ? QStringLiteral("client (C)") : QStringLiteral("client [C]");
        EXPECT_TRUE(waitUntil([&] { return sharingRow(client, inner) == sharedOf({h}, master); }))
            << "the master's row of the client: " << amountsText(sharingRow(client, inner)) << " against "
            << amountsText(sharedOf({h}, master));
        click(visibleNamed(QStringLiteral("dialog_close"), dialog));
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
    }

    // A custom period picked on the calendar, from the first week's Monday to the second's Sunday,
    // reads the two weeks together, each shared by its own run.
    ASSERT_TRUE(
        chooseFromDropdown(visibleNamed(QStringLiteral("sharing_period"), page), QStringLiteral("Custom Period")));
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("custom_date_range_box")) != nullptr; }));
    const QDate from = QDate::fromString(hand[0].week.start, Qt::ISODate);
    const QDate to = QDate::fromString(hand[1].week.end, Qt::ISODate);
    ASSERT_TRUE(tapCalendarDay(QStringLiteral("custom_range"), from));
    ASSERT_TRUE(tapCalendarDay(QStringLiteral("custom_range"), to));
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("custom_date_range_box")) == nullptr; }));
    EXPECT_TRUE(waitUntil([&] {
        return names(page, QStringLiteral("Period: ") + hand[0].week.start + QStringLiteral(" to ") + hand[1].week.end);
    }));
    EXPECT_TRUE(waitUntil([&] {
        return sharingRow(QStringLiteral("master [M]"), page) == sharedOf({hand[0], hand[1]}, admin);
    })) << "the two weeks' master row: "
        << amountsText(sharingRow(QStringLiteral("master [M]"), page)) << " against "
        << amountsText(sharedOf({hand[0], hand[1]}, admin));
}

// On a 1920×1080 screen the wizard's steps fit its dialog: the price-file step shows its "Import
// Automatic" card whole, and the run step its Run button and, once a run is queued, its progress
// card, without scrolling.
TEST_F(SettlementJourney, OnAFullHdScreenTheWizardShowsEveryCardAndRunWithoutScrolling) {
    sandbox::setSettlementRunPace(sandbox(), 500, 12000);
    window().resize(1920, 1080); // the person's screen
    settle();
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Progress")}));
    ASSERT_TRUE(clickButton(QStringLiteral("Start Settlement")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Settlement Process")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("settlementWizardExchange-NSE"), wizard(), 15s));
    // Only NSE is priced below, and Next moves past Sync Symbol only with every chosen exchange ready.
    ASSERT_TRUE(press(QStringLiteral("settlementWizardSelectAll")));
    ASSERT_TRUE(
        waitUntil([&] { return !visibleNamedAs<AppCheckbox>(QStringLiteral("settlementWizardSelectAll"))->value(); }));
    ASSERT_TRUE(press(QStringLiteral("settlementWizardExchange-NSE")));
    ASSERT_TRUE(press(QStringLiteral("settlementWizardCloseMarket")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("settlementHaltResult"), wizard()));

    ASSERT_TRUE(next());
    QWidget* automatic = waitForNamed(QStringLiteral("bhavCopyAutomaticCard"), wizard());
    ASSERT_TRUE(automatic);
    settle();
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_settlement_full_hd_prices")));
    EXPECT_TRUE(shownWhole(automatic));
    EXPECT_TRUE(shownWhole(visibleNamed(QStringLiteral("bhavCopyImportData"), wizard())));
    // A run needs the period's closing prices: the open positions' symbols get theirs.
    ASSERT_TRUE(
        importPriceFile("symbol,exchange,close,open,high,low,volume\r\n"
                        "RELIANCE,NSE,2900.5,2890,2910,2880,1000\r\nNIFTY,NSE,22000.5,21950,22100,21900,120000\r\n",
                        QStringLiteral("Bhavcopy imported: 2 prices updated.")));

    ASSERT_TRUE(next());
    ASSERT_TRUE(waitUntil([&] { return readinessOf(QStringLiteral("NSE")).startsWith(u"Ready"); }));
    ASSERT_TRUE(next());
    QWidget* run = waitForNamed(QStringLiteral("settlementRun"), wizard());
    ASSERT_TRUE(run);
    settle();
    EXPECT_TRUE(shownWhole(run));
    click(run);
    ASSERT_TRUE(waitForText(QStringLiteral("Settlement QUEUED"), wizard()));
    settle();
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_settlement_full_hd_running")));
    EXPECT_TRUE(shownWhole(visibleNamed(QStringLiteral("settlementRunProgress"), wizard())));
    EXPECT_TRUE(shownWhole(visibleNamed(QStringLiteral("settlementRun"), wizard())));
}

TEST_F(SettlementJourney, CloseTwoMarketsMendThePricesRunOnceAndOpenTheNextPeriod) {
    // The client holds NIFTY on NSE, which has no closing price yet, and GOLD on MCX, whose
    // prices were loaded earlier in the period.
    ASSERT_TRUE(tradeForClient(QStringLiteral("NIFTY")));
    ASSERT_TRUE(tradeForClient(QStringLiteral("GOLD")));
    loadPrices(QStringLiteral("MCX"));
    sandbox::setSettlementRunPace(sandbox(), 500, 12000);
    const sandbox::SettlementDeskPeriod settled = sandbox::settlementDeskPeriods(sandbox()).last();
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Progress")}));
    ASSERT_TRUE(clickButton(QStringLiteral("Start Settlement")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Settlement Process")));

    // Stop Feeder: only NSE and MCX are closed. A binary exchange is not one the settlement prices.
    ASSERT_TRUE(waitForNamed(QStringLiteral("settlementWizardExchange-NSE"), wizard(), 15s));
    EXPECT_TRUE(visibleNamed(QStringLiteral("settlementWizardExchange-COMEX"), wizard()));
    EXPECT_FALSE(visibleNamed(QStringLiteral("settlementWizardExchange-BINARY"), wizard()));
    ASSERT_TRUE(press(QStringLiteral("settlementWizardSelectAll"))); // every exchange was chosen: none now
    ASSERT_TRUE(
        waitUntil([&] { return !visibleNamedAs<AppCheckbox>(QStringLiteral("settlementWizardSelectAll"))->value(); }));
    ASSERT_TRUE(press(QStringLiteral("settlementWizardExchange-NSE")));
    ASSERT_TRUE(press(QStringLiteral("settlementWizardExchange-MCX")));
    ASSERT_TRUE(next());
    EXPECT_TRUE(visibleNamed(QStringLiteral("settlementStopFeederStep"), wizard())) << "Next waits for the close";
    ASSERT_TRUE(press(QStringLiteral("settlementWizardCloseMarket")));
    ASSERT_TRUE(waitForText(QStringLiteral("Market closed successfully. Closed exchange ids: 1, 2."), wizard()));
    // The closed markets take no order until the market starts.
    const sandbox::EngineResult halted = clientBuys(QStringLiteral("NIFTY"));
    EXPECT_EQ(halted.status, 422);
    EXPECT_EQ(halted.message, QStringLiteral("NSE is halted for settlement until the market starts."));
    EXPECT_EQ(clientBuys(QStringLiteral("GOLD")).message,
              QStringLiteral("MCX is halted for settlement until the market starts."));

    // Bhav Copy: a price file with one unmatched name leaves NSE without NIFTY's price.
    ASSERT_TRUE(next());
    ASSERT_TRUE(importPriceFile("symbol,exchange,close,open,high,low,volume\r\nNOPE,NSE,1,1,1,1,1\r\n"
                                "RELIANCE,NSE,2900.5,2890,2910,2880,1000\r\n",
                                QStringLiteral("Unmatched: NOPE")));
    ASSERT_TRUE(next());
    ASSERT_TRUE(waitUntil([&] { return readinessOf(QStringLiteral("NSE")) == u"1 missing"; }));
    ASSERT_TRUE(waitUntil([&] { return readinessOf(QStringLiteral("MCX")).startsWith(u"Ready"); }));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_settlement_readiness")));

    // Back to the price file: NIFTY's price, in a workbook as the sample format is saved, makes
    // NSE ready.
    ASSERT_TRUE(press(QStringLiteral("wizard_back")));
    // Back shows the price-file step as it was left: its exchange and file still chosen.
    ASSERT_TRUE(waitForNamed(QStringLiteral("bhavCopyManualExchange"), wizard()));
    auto* exchangeChoice = visibleNamedAs<AppDropdown>(QStringLiteral("bhavCopyManualExchange"), wizard());
    ASSERT_TRUE(exchangeChoice);
    EXPECT_EQ(exchangeChoice->displayText(), QStringLiteral("NSE"));
    auto* chosenFile = visibleNamedAs<AppFilePicker>(QStringLiteral("bhavCopyFile"), wizard());
    ASSERT_TRUE(chosenFile);
    EXPECT_TRUE(chosenFile->pickedFile() && chosenFile->pickedFile()->name == u"nse.csv");
    const QByteArray workbook =
        sandbox::xlsxWorkbookOf({{"symbol", "exchange", "close", "open", "high", "low", "volume"},
                                 {"NIFTY", "NSE", "22000.5", "21950", "22100", "21900", "120000"}});
    ASSERT_TRUE(
        importPriceFile(workbook, QStringLiteral("Bhavcopy imported: 1 prices updated."), QStringLiteral("nse.xlsx")));
    ASSERT_TRUE(next());
    ASSERT_TRUE(waitUntil([&] { return readinessOf(QStringLiteral("NSE")) == u"Ready (2 symbols)"; }))
        << readinessOf(QStringLiteral("NSE")).toStdString();

    // Run: a double press queues one settlement, which carries the open positions into the next
    // period (square-off turned off).
    ASSERT_TRUE(next());
    QPointer<QWidget> run = waitForNamed(QStringLiteral("settlementRun"), wizard());
    ASSERT_TRUE(run);
    ASSERT_TRUE(press(QStringLiteral("settlementSquareOff")));
    EXPECT_TRUE(clickAt(run, run->rect().center(), Qt::LeftButton, Qt::NoModifier, true));
    click(run);
    ASSERT_TRUE(waitForText(QStringLiteral("Settlement QUEUED"), wizard()));
    EXPECT_TRUE(waitUntil([&] { return sandbox::settlementRunsQueued(sandbox()) == 1; }));
    // The card counts the run's time on between the server's answers.
    EXPECT_TRUE(waitUntil([&] {
        auto* line = visibleNamedAs<QLabel>(QStringLiteral("settlementRunProgressLine"), wizard());
        return line && line->text().contains(u"Elapsed") && !line->text().contains(u"Elapsed 0s");
    })) << "the elapsed time stands still";

    // Closing the wizard and opening it again follows the same run.
    ASSERT_TRUE(clickButton(QStringLiteral("Close"), wizard()));
    ASSERT_TRUE(waitUntil([&] { return wizard() == nullptr; }));
    ASSERT_TRUE(clickButton(QStringLiteral("Start Settlement")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Settlement Process")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("settlementRunProgress"), wizard(), 15s));
    ASSERT_TRUE(waitForText(QStringLiteral("Settlement RUNNING"), wizard(), 25s));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_settlement_running")));
    ASSERT_TRUE(waitForText(QStringLiteral("Weekly settlement completed."), wizard(), 40s));
    EXPECT_TRUE(showsText(QStringLiteral("Bills Issued"), wizard()));

    // The run's bill of the client is its period's P&L by hand: each lot bought closed at the
    // period's loaded price, less the fills' brokerage. The next period holds the two lots,
    // carried at those prices with nothing realised yet.
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    const QDate from = QDate::fromString(settled.start, Qt::ISODate);
    DecimalAmount pnl, brokerage;
    QHash<QString, DecimalAmount> closing;
    for (const sandbox::EngineOrder& order : sandbox::TradingEngine::of(sandbox())->orders(clientId)) {
        if (order.status != sandbox::EngineOrderStatus::filled)
            continue; // the orders the halted markets refused
        const QString close =
            sandbox::bhavCopyPrices(sandbox(), order.exchange, from, from.addDays(6)).value(order.symbol.toUpper());
        ASSERT_FALSE(close.isEmpty()) << order.symbol.toStdString();
        closing.insert(order.symbol, *DecimalAmount::fromText(close));
        pnl += *(closing.value(order.symbol) - *DecimalAmount::fromReal(order.executionPrice)).times(order.quantity);
        brokerage += *DecimalAmount::fromReal(order.brokerage);
    }
    const QList<sandbox::LedgerBill> bills = sandbox::ledgerSettlements(sandbox()).periods.value(settled.id).bills;
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills.first().profileId, clientId);
    EXPECT_EQ(bills.first().pnl, pnl) << pnl.toFixed(2).toStdString();
    EXPECT_EQ(bills.first().brokerage, brokerage);
    const QList<sandbox::LedgerPosition> carried =
        sandbox::ledgerOpenPeriod(sandbox(), [clientId](int id) { return id == clientId; });
    ASSERT_EQ(carried.size(), 2);
    for (const sandbox::LedgerPosition& position : carried) {
        EXPECT_EQ(position.averagePrice(), closing.value(position.symbol)) << position.symbol.toStdString();
        EXPECT_TRUE(position.realised.isZero());
        EXPECT_EQ(position.trades, 0);
    }
    EXPECT_EQ(sandbox::settlementRunsQueued(sandbox()), 1);

    // Start Market opens the next period.
    ASSERT_TRUE(next());
    ASSERT_TRUE(press(QStringLiteral("settlementStartMarket")));
    ASSERT_TRUE(waitForText(QStringLiteral("Settlement period opened. Market started."), wizard(), 15s));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_settlement_period_opened")));
    // The markets trade again.
    EXPECT_TRUE(tradeForClient(QStringLiteral("NIFTY")));
    ASSERT_TRUE(press(QStringLiteral("wizard_done")));
    EXPECT_TRUE(waitUntil([&] { return wizard() == nullptr; }));
}

// Three weeks settled in a row: the week after a settled one holds the carried position, takes a
// price file dated inside that week (which has not begun yet) and settles it; the carried
// position's bill is its move from the first close to the second, and it is carried on at the
// second close. Every earlier week's sharing then opens by its name; an administrator reads each
// week's statement, the client's bill, the sharing and its master's dialog against a hand ledger
// of the one lot, and a custom period picked on the calendar sums two weeks.
TEST_F(SettlementJourney, ThreeWeeksSettleInARowAndEachEarlierWeekReadsBackOnEveryReport) {
    const sandbox::EngineResult bought = clientBuys(QStringLiteral("NIFTY"));
    ASSERT_TRUE(bought.ok() && bought.order) << bought.message.toStdString();
    sandbox::setSettlementRunPace(sandbox(), 100, 300);
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    const auto held = [clientId] { return [clientId](int id) { return id == clientId; }; };
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Progress")}));

    // Closes NSE, takes in NIFTY's close, runs with the positions carried and opens the next week.
    const auto settleNse = [&](const QByteArray& csv) -> ::testing::AssertionResult {
        if (auto closed = openWizardAndCloseNse(); !closed)
            return closed;
        if (auto settled = settleHaltedNse(csv, true); !settled)
            return settled;
        if (!press(QStringLiteral("wizard_done")) || !waitUntil([&] { return wizard() == nullptr; }))
            return ::testing::AssertionFailure() << "the wizard stayed";
        return ::testing::AssertionSuccess();
    };

    const qint64 firstWeek = sandbox::settlementDeskPeriods(sandbox()).last().id;
    ASSERT_TRUE(settleNse("symbol,exchange,close,open,high,low,volume\r\nNIFTY,NSE,22000.5,1,1,1,1\r\n"));
    const QList<sandbox::LedgerPosition> carried = sandbox::ledgerOpenPeriod(sandbox(), held());
    ASSERT_EQ(carried.size(), 1);
    EXPECT_EQ(carried.first().averagePrice(), *DecimalAmount::fromText(QStringLiteral("22000.5")));
    const qint64 quantity = carried.first().netQuantity;

    const sandbox::SettlementDeskPeriod secondWeek = sandbox::settlementDeskPeriods(sandbox()).last();
    ASSERT_NE(secondWeek.id, firstWeek);
    ASSERT_TRUE(settleNse("symbol,exchange,close,open,high,low,volume\r\nNIFTY,NSE,22100.75,1,1,1,1\r\n"));
    // The second bill is the carried lot's move between the two closes, with no brokerage.
    const QList<sandbox::LedgerBill> bills = sandbox::ledgerSettlements(sandbox()).periods.value(secondWeek.id).bills;
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills.first().profileId, clientId);
    EXPECT_EQ(bills.first().pnl, *(*DecimalAmount::fromText(QStringLiteral("100.25"))).times(quantity))
        << bills.first().pnl.toFixed(2).toStdString();
    EXPECT_TRUE(bills.first().brokerage.isZero());
    const QList<sandbox::LedgerPosition> again = sandbox::ledgerOpenPeriod(sandbox(), held());
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.first().averagePrice(), *DecimalAmount::fromText(QStringLiteral("22100.75")));

    // A third week, then every settled week's sharing opened by its name: the dates it names and
    // the administrator's row as that week's bills of its tree sum it.
    const sandbox::SettlementDeskPeriod thirdWeek = sandbox::settlementDeskPeriods(sandbox()).last();
    ASSERT_TRUE(settleNse("symbol,exchange,close,open,high,low,volume\r\nNIFTY,NSE,22050.25,1,1,1,1\r\n"));
    const auto weekOf = [this](qint64 id) { return sandbox::settlementDeskPeriodOf(sandbox(), id); };
    const sandbox::UserDirectory& directory = *sandbox::userDirectory(sandbox());
    const int admin = sandbox::SandboxAccounts::byUserName(QStringLiteral("admin"))->id;
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement With % Sharing")}));
    QWidget* page = waitForNamed(QStringLiteral("settlement_sharing_page"));
    ASSERT_NE(page, nullptr);
    const auto adminShown = [&] {
        for (QAbstractItemView* view : visibleTables(page))
            if (const int row = findRow(view, {QStringLiteral("admin [A]")}); row >= 0)
                return cell(view, row, QStringLiteral("Net P&L"));
        return QString();
    };
    for (const qint64 id : {firstWeek, secondWeek.id, thirdWeek.id}) {
        const sandbox::SettlementDeskPeriod week = weekOf(id);
        SCOPED_TRACE(week.start.toStdString());
        DecimalAmount pnl;
        for (const sandbox::LedgerBill& bill : sandbox::ledgerSettlements(sandbox()).periods.value(id).bills)
            if (directory.scopeOf(admin).contains(bill.profileId))
                pnl += bill.pnl;
        // The chooser shows once a report is on the page.
        ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("sharing_period"), page) != nullptr; }));
        ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("sharing_period"), page),
                                       settlementWeekName(week.start, week.end)));
        EXPECT_TRUE(waitUntil([&] {
            auto* named = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("sharing_period_shown"), page));
            return named &&
                   named->text() == QStringLiteral("Period: ") + week.start + QStringLiteral(" to ") + week.end;
        }));
        EXPECT_TRUE(waitUntil([&] { return adminShown() == settlementCardAmount(sandbox::ledgerMoney(pnl)); }))
            << adminShown().toStdString() << " against " << pnl.toFixed(2).toStdString();
    }

    // The hand ledger: the lot bought at its fill and marked from close to close, the fill its
    // only charge; the run's bills agree with it to the paisa.
    const auto price = [](const char* text) { return *DecimalAmount::fromText(QString::fromLatin1(text)); };
    const QList<DecimalAmount> closes{price("22000.5"), price("22100.75"), price("22050.25")};
    QList<HandWeek> hand;
    DecimalAmount bookedAt = sandbox::ledgerAmount(bought.order->executionPrice);
    for (const qint64 id : {firstWeek, secondWeek.id, thirdWeek.id}) {
        const DecimalAmount close = closes[hand.size()];
        hand.append({weekOf(id), *(close - bookedAt).times(quantity),
                     hand.isEmpty() ? sandbox::ledgerAmount(bought.order->brokerage) : DecimalAmount()});
        bookedAt = close;
        const QList<sandbox::LedgerBill> weekBills = sandbox::ledgerSettlements(sandbox()).periods.value(id).bills;
        ASSERT_EQ(weekBills.size(), 1);
        EXPECT_EQ(weekBills.first().pnl, hand.last().pnl) << weekBills.first().pnl.toFixed(2).toStdString();
        EXPECT_EQ(weekBills.first().net(), hand.last().pnl - hand.last().brokerage);
    }
    readEachWeekAsTheAdministrator(hand);
}

// The wizard closed after Close Market leaves NSE halted; opened again it starts from that halt,
// names the exchange and lets Next go on, so the run and Start Market follow and NSE trades again.
TEST_F(SettlementJourney, AWizardClosedAfterCloseMarketResumesFromTheHalt) {
    ASSERT_TRUE(tradeForClient(QStringLiteral("NIFTY")));
    sandbox::setSettlementRunPace(sandbox(), 100, 300);
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Progress")}));
    ASSERT_TRUE(openWizardAndCloseNse());
    click(visibleNamed(QStringLiteral("dialog_close"), wizard()));
    ASSERT_TRUE(waitUntil([&] { return wizard() == nullptr; }));
    EXPECT_FALSE(clientBuys(QStringLiteral("NIFTY")).ok()) << "NSE stays halted";

    ASSERT_TRUE(clickButton(QStringLiteral("Start Settlement")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Settlement Process")));
    ASSERT_TRUE(waitForText(QStringLiteral("NSE halted for settlement. Next goes on to the run; Start Market lifts the "
                                           "halt once the period is settled."),
                            wizard(), 15s));
    // The exchanges' choices are laid out once their list is read, which may follow the notice.
    ASSERT_TRUE(waitForNamed(QStringLiteral("settlementWizardExchange-NSE"), wizard(), 15s));
    auto* nse = visibleNamedAs<AppCheckbox>(QStringLiteral("settlementWizardExchange-NSE"));
    ASSERT_NE(nse, nullptr);
    EXPECT_TRUE(nse->value()) << "the halted exchange is the one chosen";
    ASSERT_TRUE(settleHaltedNse("symbol,exchange,close,open,high,low,volume\r\nNIFTY,NSE,22000.5,1,1,1,1\r\n", false));
    EXPECT_TRUE(clientBuys(QStringLiteral("NIFTY")).ok()) << "NSE trades again";
}

// A price file taken in on the Bhav Copy page lists its prices as the file wrote them, never as a
// double's long expansion (22000.35, not 22000.349999999999).
TEST_F(SettlementJourney, ImportedPricesReadAsTheFileWroteThem) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Bhav Copy")}));
    QWidget* page = waitForNamed(QStringLiteral("bhavCopyPage"));
    ASSERT_NE(page, nullptr);
    const QByteArray csv = "symbol,exchange,close,open,high,low,volume\r\n"
                           "NIFTY,NSE,22000.35,21950,22100,21900,120000\r\n"
                           "RELIANCE,NSE,100.35,99,101,98,1000\r\n";
    m_picker->bytes = csv;
    // The panel reads its exchanges after its first frame and lays its choices out again then:
    // the exchange choice opens once they are in.
    ASSERT_TRUE(waitUntil([&] {
        QWidget* choice = visibleNamed(QStringLiteral("bhavCopyManualExchange"), page);
        return choice && choice->isEnabled();
    }));
    ASSERT_TRUE(
        chooseFromDropdown(waitForNamed(QStringLiteral("bhavCopyManualExchange"), page), QStringLiteral("NSE")));
    click(waitForNamed(QStringLiteral("bhavCopyFile"), page));
    ASSERT_TRUE(waitUntil([&] {
        auto* file = visibleNamedAs<AppFilePicker>(QStringLiteral("bhavCopyFile"), page);
        return file && file->pickedFile() && file->pickedFile()->bytes == csv;
    }));
    click(waitForNamed(QStringLiteral("bhavCopyImport"), page));
    ASSERT_TRUE(waitForText(QStringLiteral("Bhavcopy imported: 2 prices updated."), page, 15s));

    ASSERT_TRUE(
        chooseFromDropdown(waitForNamed(QStringLiteral("bhavCopyPricesExchange"), page), QStringLiteral("NSE")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("bhavCopyPricesSection"), page)));
    const auto prices = [] {
        QWidget* scope = visibleNamed(QStringLiteral("bhavCopyPricesDataTable"));
        const QList<QAbstractItemView*> tables = scope ? visibleTables(scope) : QList<QAbstractItemView*>{};
        return tables.isEmpty() ? nullptr : tables.first();
    };
    ASSERT_GE(waitForRowIn(prices, {QStringLiteral("NIFTY"), QStringLiteral("22000.35")}), 0)
        << tableRows(prices()).value(0).join(u'|').toStdString();
    EXPECT_GE(waitForRowIn(prices, {QStringLiteral("RELIANCE"), QStringLiteral("100.35")}), 0);
    for (const QStringList& row : tableRows(prices()))
        for (const QString& cell : row) {
            bool number = false;
            cell.toDouble(&number);
            if (number) {
                EXPECT_LE(cell.size(), 9) << "no long expansion: " << cell.toStdString();
            }
        }

    // "Download Sample Format (CSV)" saves a CSV file, not a spreadsheet.
    const QString sample = m_exports.dir.filePath(QStringLiteral("sample.csv"));
    m_exports.saveDialog.answer = sample;
    click(waitForNamed(QStringLiteral("bhavCopySample"), page));
    ASSERT_TRUE(waitForText(QStringLiteral("Sample CSV downloaded."), page, 15s));
    EXPECT_TRUE(m_exports.saveDialog.suggested.startsWith(QStringLiteral("Bhavcopy_Sample_")));
    EXPECT_TRUE(m_exports.saveDialog.suggested.endsWith(QStringLiteral(".csv")))
        << m_exports.saveDialog.suggested.toStdString();
    QFile saved(sample);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("symbol,exchange,close,open,high,low,volume"),
                                  QStringLiteral("NIFTY,NSE,22000.50,21950,22100,21900,120000"),
                                  QStringLiteral("GOLD,MCX,62000,61800,62250,61700,5400")}));
    EXPECT_TRUE(m_exports.opener.opened.contains(sample)) << "the saved file opened";
}

// Settling needs both the Operations frame's right and the right to settle.
class SettlementRightsJourney : public SettlementJourney, public ::testing::WithParamInterface<const char*> {};

TEST_P(SettlementRightsJourney, AnAdministratorWithoutTheRightIsMovedToTheMarketWatch) {
    sandbox::withholdUserDetailsTrigger(sandbox(), QStringLiteral("ADMIN"), QString::fromLatin1(GetParam()));
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    openRoute(QStringLiteral("/settlement-progress"));
    ASSERT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; }, 10s)) << topRoute().toStdString();
    EXPECT_FALSE(visibleNamed(QStringLiteral("settlementStart")));
}

INSTANTIATE_TEST_SUITE_P(Rights, SettlementRightsJourney, ::testing::Values("can_do_settlement", "operation_allowed"));

TEST_F(SettlementJourney, BillComparisonShowsTheLatestClosedPeriodWithItsMismatches) {
    // The latest closed period was settled with a GOLD round trip of two clients; one of demo's
    // trades was deleted since, so its bill no longer agrees with the trades book.
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(sandbox());
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{1000, 1000.5}; });
    qint64 deletedLater = 0;
    for (const char* user : {"client", "demo"}) {
        for (const sandbox::EngineOrderSide side : {sandbox::EngineOrderSide::buy, sandbox::EngineOrderSide::sell}) {
            sandbox::EngineOrderRequest order;
            order.profileId = sandbox::SandboxAccounts::byUserName(QString::fromLatin1(user))->id;
            order.symbol = QStringLiteral("GOLD");
            order.side = side;
            order.lots = 1;
            const sandbox::EngineResult placed = engine->place(order);
            ASSERT_TRUE(placed.ok()) << placed.message.toStdString();
            deletedLater = placed.order->id;
        }
    }
    engine->setPriceSource({});
    qint64 closed = 0;
    for (const sandbox::SettlementDeskPeriod& period : sandbox::settlementDeskPeriods(sandbox()))
        if (period.status == u"CLOSED")
            closed = period.id;
    sandbox::ledgerSettle(sandbox(), closed, {QStringLiteral("MCX")},
                          {{QStringLiteral("GOLD"), *DecimalAmount::fromText(u"1000")}});
    ASSERT_TRUE(engine->deleteFilled(deletedLater, QStringLiteral("Booked twice"), QStringLiteral("admin")).ok());

    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Bill Comparision")}));
    ASSERT_TRUE(waitForText(QStringLiteral("Bill Comparison")));
    ASSERT_GE(waitForRow({QStringLiteral("client"), QStringLiteral("ALL Good")}, 15s), 0);
    // The bill that the trades book no longer bears out says so: -50 realised and 60 of brokerage
    // billed, -60 and 30 left in the book.
    ASSERT_GE(waitForRow({QStringLiteral("demo"), QStringLiteral("Mismatch")}), 0);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_bill_comparison")));
}

// The last assignment write the sandbox received.
sandbox::SandboxRequest lastSharingWrite(sandbox::SandboxServer& server) {
    const QList<sandbox::SandboxRequest>& seen = server.captured();
    for (auto it = seen.crbegin(); it != seen.crend(); ++it) {
        if (it->path.startsWith(u"/api/v1/root-masters/"))
            return *it;
    }
    return {};
}

TEST_F(SettlementJourney, ARootMasterIsSharedWithANewThirdPartyAndItsShareChangedLater) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Master % Sharing")}));
    ASSERT_GE(waitForRow({QStringLiteral("01"), QStringLiteral("Introducer One"), QStringLiteral("1 Master")}, 15s), 0);

    // A new third party: the table narrows to its one row.
    click(visibleNamed(QStringLiteral("masterSharingAddThirdParty")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Add Third Party")));
    QWidget* add = dialogTitled(QStringLiteral("Add Third Party"));
    ASSERT_TRUE(typeInto(QStringLiteral("thirdPartyUsername"), QStringLiteral("journeytp"), add));
    ASSERT_TRUE(typeInto(QStringLiteral("thirdPartyPassword"), QStringLiteral("tp-pass1"), add));
    ASSERT_TRUE(typeInto(QStringLiteral("thirdPartyDisplayName"), QStringLiteral("Journey TP"), add));
    click(visibleNamed(QStringLiteral("thirdPartyAdd"), add));
    ASSERT_TRUE(waitForToast(QStringLiteral("Root introducer created.")));
    const int row = waitForRow({QStringLiteral("Journey TP"), QStringLiteral("No Master Assigned")});
    ASSERT_GE(row, 0);
    EXPECT_EQ(sandbox::masterSharingCreations(sandbox()), 1);

    // rootmaster1 at 12.50 %.
    ASSERT_TRUE(clickLinkCell(pageTable(), row, QStringLiteral("ACTION"),
                              [&] { return dialogTitled(QStringLiteral("Assign master")) != nullptr; }));
    QWidget* assign = dialogTitled(QStringLiteral("Assign master"));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("assignMasterRow0"), assign),
                                   QStringLiteral("rootmaster1 (M)")));
    ASSERT_TRUE(typeInto(QStringLiteral("assignMasterShare0"), QStringLiteral("12.5"), assign));
    click(visibleNamed(QStringLiteral("assignMasterUpdate"), assign));
    ASSERT_TRUE(waitForToast(QStringLiteral("Master assignment saved.")));
    const int tied = waitForRow({QStringLiteral("Journey TP"), QStringLiteral("1 Master")});
    ASSERT_GE(tied, 0);
    EXPECT_EQ(lastSharingWrite(sandbox()).method, QStringLiteral("PUT"));
    EXPECT_EQ(lastSharingWrite(sandbox()).path, QStringLiteral("/api/v1/root-masters/7001/introducer"));

    // Later the share changes in place; a double press saves once.
    ASSERT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Assign master")) == nullptr; }));
    ASSERT_TRUE(clickLinkCell(pageTable(), tied, QStringLiteral("ASSIGNED MASTER"),
                              [&] { return dialogTitled(QStringLiteral("Assign master")) != nullptr; }));
    assign = dialogTitled(QStringLiteral("Assign master"));
    auto* share = qobject_cast<QLineEdit*>(visibleNamed(QStringLiteral("assignMasterShare0"), assign));
    ASSERT_TRUE(share);
    EXPECT_EQ(share->text(), QStringLiteral("12.50"));
    ASSERT_TRUE(typeInto(share, QStringLiteral("20")));
    QWidget* update = visibleNamed(QStringLiteral("assignMasterUpdate"), assign);
    const int writes = sandbox::masterSharingWrites(sandbox());
    // A double press: its second press is swallowed, so the share is saved once.
    ASSERT_TRUE(clickAt(update, update->rect().center(), Qt::LeftButton, Qt::NoModifier, true));
    // The first assignment's toast may still be up: wait for the write itself, then for the toast.
    ASSERT_TRUE(waitUntil([&] { return sandbox::masterSharingWrites(sandbox()) > writes; }));
    ASSERT_TRUE(waitForToast(QStringLiteral("Master assignment saved.")));
    settle();
    EXPECT_EQ(sandbox::masterSharingWrites(sandbox()), writes + 1);
    EXPECT_EQ(lastSharingWrite(sandbox()).method, QStringLiteral("PATCH"));
    EXPECT_EQ(lastSharingWrite(sandbox()).json(), (QJsonObject{{"share_pct", 20}}));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_master_sharing")));
}

TEST_F(SettlementJourney, AnAdministratorWithoutOperationsIsMovedOffTheSharingPage) {
    sandbox::withholdUserDetailsTrigger(sandbox(), QStringLiteral("ADMIN"), QStringLiteral("operation_allowed"));
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    // The session's trigger settings are in before the page is asked for: the sandbox has
    // answered the session's details, and the program has had them.
    ASSERT_TRUE(waitUntil([&] { return sessionDetailsRead(); }));
    waitForStill();
    openRoute(QStringLiteral("/settlement-master-sharing"));
    ASSERT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; }, 10s)) << topRoute().toStdString();
    EXPECT_FALSE(visibleNamed(QStringLiteral("masterSharingAddThirdParty")));
}

// Accounting: every root master's figures to four decimals, its book amount what the latest settled
// week's bills of its tree come to, by hand from the trades; recognizing the newest closed
// period's books reloads the table, and pressing again changes nothing (the server refuses a
// second recognition, the table stays). "Main Master" narrows the table to one root master.
TEST_F(SettlementJourney, AccountingShowsEveryRootMasterAndRecognizesTheBooksOnce) {
    // The two closed weeks before this one were settled: the client's round trips book to the demo
    // master, the latest week's as its book amount, the earlier one's as its opening balance.
    const QList<sandbox::SettlementDeskPeriod> periods = sandbox::settlementDeskPeriods(sandbox());
    ASSERT_GE(periods.size(), 3);
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    const QList<sandbox::LedgerBill> earlier =
        sandbox::ledgerSeedSettledPeriod(sandbox(), periods.at(periods.size() - 3).id, {clientId});
    const QList<sandbox::LedgerBill> latest =
        sandbox::ledgerSeedSettledPeriod(sandbox(), periods.at(periods.size() - 2).id, {clientId});
    ASSERT_EQ(earlier.size(), 1);
    ASSERT_EQ(latest.size(), 1);
    // A GOLD round trip: 100 bought at 1000 and sold at 1000 plus the id modulo 7, 30 a fill.
    const DecimalAmount booked = *DecimalAmount::fromText(QString::number(100 * (clientId % 7) - 60));
    EXPECT_EQ(latest.first().net(), booked);

    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Accounting")}));
    ASSERT_GE(waitForRow({QStringLiteral("master"), earlier.first().net().toFixed(4), booked.toFixed(4),
                          QStringLiteral("2500.0000"), QStringLiteral("1500.0000"), QStringLiteral("1000.0000")},
                         15s),
              0)
        << tableRows(pageTable()).value(0).join(u'|').toStdString();
    ASSERT_GE(waitForRow({QStringLiteral("rootmaster1"), QStringLiteral("0.0000")}), 0);
    ASSERT_GE(waitForRow({QStringLiteral("rootmaster2"), QStringLiteral("0.0000")}), 0);
    auto* comment = visibleNamed(QStringLiteral("operationsAccountingComment"));
    ASSERT_TRUE(comment);
    auto* commentText = comment->findChild<QLineEdit*>();
    ASSERT_TRUE(commentText);
    EXPECT_TRUE(commentText->text().startsWith(QStringLiteral("recognize-"))) << commentText->text().toStdString();
    ASSERT_TRUE(typeInto(commentText, QStringLiteral("Books of the week")));

    const QString recognize = QStringLiteral("/api/v1/accounting/settlement-books/recognize");
    const QString summaries = QStringLiteral("/api/v1/accounting/settlement-summary/roots");
    const qsizetype readsBefore = sandbox().captured(summaries).size();
    QWidget* submit = visibleNamed(QStringLiteral("operationsAccountingSubmit"));
    ASSERT_TRUE(submit);
    // A double press: its second press repeats the first and is swallowed, so the books are
    // recognized once and the success line stays.
    ASSERT_TRUE(clickAt(submit, submit->rect().center(), Qt::LeftButton, Qt::NoModifier, true));
    ASSERT_TRUE(waitForText(QStringLiteral("Settlement cash books recognized.")));
    ASSERT_TRUE(waitUntil([&] { return sandbox().captured(summaries).size() == readsBefore + 1; }));
    ASSERT_GE(waitForRow({QStringLiteral("master"), booked.toFixed(4)}), 0);
    EXPECT_EQ(sandbox().captured(recognize).size(), 1);
    EXPECT_EQ(sandbox().captured(recognize).first().json().value("remark").toString(),
              QStringLiteral("Books of the week"));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_operations_accounting")));

    // Again: refused by the server, said in the error line, the table as it was.
    const TableRows shown = tableRows(pageTable());
    click(submit);
    ASSERT_TRUE(waitForText(QStringLiteral("Settlement books already recognized for this period.")));
    EXPECT_EQ(sandbox().captured(recognize).size(), 2);
    EXPECT_EQ(sandbox().captured(summaries).size(), readsBefore + 1);
    EXPECT_EQ(tableRows(pageTable()), shown);
    EXPECT_FALSE(showsText(QStringLiteral("Settlement cash books recognized.")));

    // One root master.
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("operationsAccountingMainMaster")),
                                   QStringLiteral("rootmaster1")));
    ASSERT_TRUE(waitUntil([&] {
        const TableRows rows = tableRows(pageTable());
        return rows.size() == 1 && rows.first().contains(QStringLiteral("rootmaster1"));
    }));
    EXPECT_EQ(sandbox().captured(summaries).last().query.queryItemValue(QStringLiteral("root_master_profile_id")),
              QStringLiteral("7001"));
}

TEST_F(SettlementJourney, AnAdministratorWithoutOperationsIsMovedOffTheAccountingPage) {
    sandbox::withholdUserDetailsTrigger(sandbox(), QStringLiteral("ADMIN"), QStringLiteral("operation_allowed"));
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    // The session's trigger settings are in before the page is asked for: the sandbox has
    // answered the session's details, and the program has had them.
    ASSERT_TRUE(waitUntil([&] { return sessionDetailsRead(); }));
    waitForStill();
    openRoute(QStringLiteral("/operations-accounting"));
    ASSERT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; }, 10s)) << topRoute().toStdString();
    EXPECT_FALSE(visibleNamed(QStringLiteral("operationsAccountingSubmit")));
}

// A run queued and left open in the wizard belongs to that session: after a sign-out the next
// session's wizard starts from its first step, with Run its own to press.
TEST_F(SettlementJourney, ARunLeftOpenIsNotResumedAfterTheSessionEnds) {
    loadPrices(QStringLiteral("MCX"));
    sandbox::setSettlementRunPace(sandbox(), 500, 60000);
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Progress")}));
    ASSERT_TRUE(clickButton(QStringLiteral("Start Settlement")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Settlement Process")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("settlementWizardExchange-NSE"), wizard(), 15s));
    ASSERT_TRUE(press(QStringLiteral("settlementWizardSelectAll")));
    ASSERT_TRUE(
        waitUntil([&] { return !visibleNamedAs<AppCheckbox>(QStringLiteral("settlementWizardSelectAll"))->value(); }));
    ASSERT_TRUE(press(QStringLiteral("settlementWizardExchange-MCX")));
    ASSERT_TRUE(next());
    ASSERT_TRUE(press(QStringLiteral("settlementWizardCloseMarket")));
    ASSERT_TRUE(waitForText(QStringLiteral("Market closed successfully. Closed exchange ids: 2."), wizard()));
    ASSERT_TRUE(next());
    ASSERT_TRUE(waitForNamed(QStringLiteral("bhavCopyManualExchange"), wizard()));
    ASSERT_TRUE(next());
    ASSERT_TRUE(waitUntil([&] { return readinessOf(QStringLiteral("MCX")).startsWith(u"Ready"); }));
    ASSERT_TRUE(next());
    ASSERT_TRUE(press(QStringLiteral("settlementRun")));
    ASSERT_TRUE(waitForText(QStringLiteral("Settlement QUEUED"), wizard()));
    ASSERT_TRUE(clickButton(QStringLiteral("Close"), wizard()));
    ASSERT_TRUE(waitUntil([&] { return wizard() == nullptr; }));

    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Progress")}));
    ASSERT_TRUE(clickButton(QStringLiteral("Start Settlement")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Settlement Process")));
    EXPECT_TRUE(waitForNamed(QStringLiteral("settlementWizardExchange-NSE"), wizard(), 15s))
        << "the wizard starts from its first step";
    EXPECT_FALSE(visibleNamed(QStringLiteral("settlementRunProgress"), wizard())) << "the ended session's run";
    ASSERT_TRUE(clickButton(QStringLiteral("Close"), wizard()));
}
} // namespace
} // namespace brakenvale::test
