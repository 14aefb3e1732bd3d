// The settings views as the signed-in user meets them against the sandbox: a master bans
// symbols in the script master, one at a time and several at once; the broker list opens a
// broker's clients and their fees for a settlement period, and a client's breakdown as a PDF;
// brokerage and trade margin show a client's own and an administrator's settings, and the margin
// calculator follows the live price.
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "core/export/export_file_saver.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/settings_views_routes.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "sandbox/wallet_routes.h"
#include "tests/core/export/export_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QJsonArray>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// Drives the signed-in pages against the in-process sandbox and checks what they show against the
// state the sandbox holds. A journey signs in, opens a page by route or menu, picks an exchange
// and presses View; viewOfExchange does this for the pages that answer with a dialog. Page tables
// are read through columnOf and cell, dialog tables through dialogRows and labelText, and both
// read the widgets afresh so they can be polled inside waitUntil. Live changes come from publish
// calls or from stepping the market stream by hand with its ticking off. The save dialog and
// opener are fakes shared with the registered saver, so an export can be followed to its file.
class SettingsViewsJourney : public JourneyTest {
protected:
    // Puts the saver built over the two fakes into the registry, so the PDF journey decides the
    // path the save dialog answers and can see when the file was opened.
    void registerBeforeStart(ServiceRegistry& sl) override { sl.registerInstance<ExportFileSaver>(m_saver); }

    // The rows of the one table a dialog shows.
    static TableRows dialogRows(QWidget* dialog) {
        // No visible table gives an empty list rather than a failure, which lets callers poll this
        // while the dialog is still loading.
        const QList<QAbstractItemView*> tables = visibleTables(dialog);
        return tables.isEmpty() ? TableRows() : tableRows(tables.first());
    }
    // A null scope or a label that is not there gives an empty string. That differs from the "-"
    // the calculator shows without a figure, so callers assert that the calculator exists before
    // they wait for "-" to go.
    static QString labelText(QWidget* scope, const char* name) {
        auto* label = scope ? scope->findChild<QLabel*>(QLatin1String(name)) : nullptr;
        return label ? label->text() : QString();
    }

    // The PDF is written here; QTemporaryDir removes the folder and its contents when the fixture
    // is destroyed.
    QTemporaryDir m_downloads;
    FakeSaveDialog m_saveDialog;
    FakeOpener m_opener;
    // Must stay below both fakes: members are initialised in declaration order, and this
    // initialiser uses them. They are destroyed in reverse, so the fixture's hold on the saver
    // goes first.
    std::shared_ptr<ExportFileSaver> m_saver = std::make_shared<ExportFileSaver>(m_saveDialog, m_opener);

    // Finds a column of the page's table by its title, ignoring case. simplified() turns line
    // breaks and runs of spaces into single spaces, so a title wrapped over two lines still
    // matches "BANNED BY MASTER". Gives -1 when there is no such column.
    int columnOf(const QString& title) const {
        const QStringList header = tableHeader(pageTable());
        for (int c = 0; c < header.size(); ++c)
            if (header.at(c).simplified().compare(title, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    // Reads the page's table again on every call, so a check after an action sees the current
    // text. A row past the end or an unknown column gives an empty string; the row must not be
    // negative. It hides JourneyTest::cell, which is why the dialog checks call that one by its
    // qualified name.
    QString cell(int row, const QString& column) const {
        const TableRows rows = tableRows(pageTable());
        const int c = columnOf(column);
        return row < rows.size() && c >= 0 ? rows.at(row).at(c) : QString();
    }
    // The first clients each broker introduced trade NIFTY and RELIANCE on NSE and GOLD on MCX
    // (credited for their margin first, and allowed MCX where the seed keeps them off it): a
    // broker's fees are the brokerage of such fills.
    void brokersClientsTrade() {
        sandbox::UserDirectory* directory = sandbox::userDirectory(sandbox());
        sandbox::WalletLedger* wallets = sandbox::walletLedger(sandbox());
        sandbox::TradingEngine* engine = sandbox::TradingEngine::of(sandbox());
        // ASSERT_ macros need a void function and return from this helper alone, so the caller has
        // to wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(directory && wallets && engine);
        for (const sandbox::DirectoryUser& broker : directory->users()) {
            if (broker.role != u"BROKER")
                continue;
            const QList<const sandbox::DirectoryUser*> clients = sandbox::sandboxBrokerClients(*directory, broker);
            // mid(0, 3) takes at most three clients and simply fewer when the broker has fewer.
            for (const sandbox::DirectoryUser* client : clients.mid(0, 3)) {
                wallets->book(2, client->id, 5'000'000, QStringLiteral("FUTURES"), QStringLiteral("Credit"),
                              QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("admin"));
                allowMcx(*directory, client->id);
                // Two NSE symbols and one MCX symbol, a lot of each, give a client fills on both
                // exchanges; the breakdown journey later looks for NIFTY, RELIANCE and MCX in the
                // PDF.
                for (const char* symbol : {"NIFTY", "RELIANCE", "GOLD"}) {
                    sandbox::EngineOrderRequest order;
                    order.profileId = client->id;
                    order.symbol = QString::fromLatin1(symbol);
                    order.lots = 1;
                    const sandbox::EngineResult placed = engine->place(order);
                    ASSERT_TRUE(placed.ok()) << symbol << ": " << placed.message.toStdString();
                }
            }
        }
    }
    // Changes the directory's own user through the pointer, so it has to run before the GOLD order
    // is placed. If the user's list has no entry with exchange_id 2, no permission is added.
    static void allowMcx(sandbox::UserDirectory& directory, int userId) {
        sandbox::DirectoryUser* user = directory.byId(userId);
        // A user without stored sections is first given the defaults worked out from the user and
        // its parent. Without this there would be no exchanges list to edit, and the user would
        // end up with exchange_allow as its sole section.
        if (user->sections.isEmpty())
            user->sections = sandbox::directoryDefaultSections(*user, directory.byId(user->parentId));
        // Qt's JSON values are copies, so each edited level has to be written back into the one
        // above: the entry into exchanges, exchanges into allow, and allow into the user's
        // sections. Leaving out one of these steps loses the change.
        QJsonObject allow = user->sections.value(u"exchange_allow").toObject();
        QJsonArray exchanges = allow.value(u"exchanges").toArray();
        for (qsizetype i = 0; i < exchanges.size(); ++i)
            if (QJsonObject entry = exchanges.at(i).toObject(); entry.value(u"exchange_id").toInt() == 2) {
                entry.insert(QStringLiteral("is_allowed"), true);
                exchanges.replace(i, entry);
            }
        allow.insert(QStringLiteral("exchanges"), exchanges);
        user->sections.insert(QStringLiteral("exchange_allow"), allow);
    }
    // Opens `route`, picks `exchange` in its picker `picker`, runs `onPicked` (the page's checks
    // before it is viewed) and presses View: the dialog titled `title` that opens, or null once
    // the step that failed is reported (a fatal failure of `onPicked` ends it there).
    QWidget* viewOfExchange(const QString& route, const QString& picker, const QString& exchange, const QString& title,
                            const std::function<void()>& onPicked = {}) {
        openRoute(route);
        QWidget* box = waitForNamed(picker);
        if (!box || !chooseFromDropdown(box, exchange)) {
            // This function returns a pointer, so it cannot use ASSERT_ macros. It reports a
            // non-fatal failure and returns null, and the callers stop on their own ASSERT_NE.
            ADD_FAILURE() << "no " << exchange.toStdString() << " to pick in " << picker.toStdString();
            return nullptr;
        }
        if (onPicked)
            onPicked();
        // An ASSERT_ inside onPicked leaves just that lambda, so the fatal failure has to be
        // looked up here to keep View from being pressed. A failed EXPECT_ in the lambda is
        // recorded but does not stop the view.
        if (HasFatalFailure())
            return nullptr;
        if (!clickButton(QStringLiteral("View")) || !waitForDialog(title)) {
            ADD_FAILURE() << "View opened no " << title.toStdString() << " dialog";
            return nullptr;
        }
        return dialogTitled(title);
    }
    // The catalogue id of the MCX symbol a row shows by its title.
    static qint64 mcxIdOf(const QString& title) {
        // The exchange is tested first, so a symbol of the same title on another exchange is not
        // taken, and its record is not built. Without a match the result is 0, which callers rule
        // out with ASSERT_GT before using the id.
        for (const sandbox::CatalogueSymbol& s : sandbox::catalogueSymbols())
            if (s.exchangeId == 2 &&
                sandbox::catalogueSymbolRecord(s).value(QLatin1String("symbol_title")).toString() == title.trimmed())
                return s.id;
        return 0;
    }
};

// Row 0 is banned by a click on its own ban cell; rows 1 to 3 then go through the bulk path with
// row 2 refused. Each result is checked twice, in the table and on the sandbox's desk, so a table
// that merely looks right does not pass.
TEST_F(SettingsViewsJourney, AMasterBansOneSymbolAndBulkBansThreeWithOneRefused) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    openRoute(QStringLiteral("/script-master"));
    QWidget* exchange = waitForNamed(QStringLiteral("scriptMasterExchange"));
    ASSERT_NE(exchange, nullptr);
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("MCX")));
    ASSERT_TRUE(clickButton(QStringLiteral("View")));
    // The steps below use rows 0 to 3, so at least four must have arrived before they start.
    ASSERT_TRUE(waitUntil([&] { return pageTable() && tableRows(pageTable()).size() >= 4; }));
    ASSERT_GE(columnOf(QStringLiteral("BANNED BY MASTER")), 0) << "a master sees the ban column";
    EXPECT_EQ(cell(0, QStringLiteral("EXCH")), u"MCX");

    sandbox::SymbolSettingsDesk* desk = sandbox::symbolSettingsDesk(sandbox());
    // The master's ban is its own (it binds its tree), never the shared record's.
    const auto bannedByMaster = [desk](qint64 id) {
        // masterBans is looked up by symbol id, and a symbol without an entry yields an empty
        // value, so the lambda answers false. It reads the desk at the time of the call, which
        // makes it usable both before and after a change.
        return desk->masterBans.value(id).contains(3) && !desk->isBanned(id);
    };
    // Rows show a title, not an id, so the title is translated through the catalogue to find the
    // same symbol on the desk.
    const qint64 first = mcxIdOf(cell(0, QStringLiteral("SYMBOL")));
    ASSERT_GT(first, 0);
    ASSERT_TRUE(clickCell(pageTable(), 0, QStringLiteral("BANNED BY MASTER")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Symbol banned by master")));
    EXPECT_TRUE(bannedByMaster(first));
    EXPECT_EQ(cell(0, QStringLiteral("BANNED BY MASTER")), u"Yes");

    // Three ticked by clicking their rows; the server refuses the middle one.
    const qint64 refused = mcxIdOf(cell(2, QStringLiteral("SYMBOL")));
    ASSERT_GT(refused, 0);
    // The refusal has to be in place before the bulk update is confirmed. An id of 0 here would
    // refuse none of the ticked rows, hence the check above it.
    desk->refusedBanIds.insert(refused);
    // The click goes to the EXCH cell because a click on BANNED BY MASTER acts on that one symbol
    // at once, as row 0 showed, instead of ticking the row.
    for (int row : {1, 2, 3})
        ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("EXCH")));
    auto* bulkSwitch = visibleNamed(QStringLiteral("scriptMasterBulkSwitch"));
    ASSERT_NE(bulkSwitch, nullptr);
    // The order matters: rows are ticked, the bulk switch is set, then Update asks for
    // confirmation. The bans are sent after Yes, not by the switch.
    click(bulkSwitch);
    click(visibleNamed(QStringLiteral("scriptMasterUpdate")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Confirm")));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_script_master_bulk_ban")));
    // The button is sought in the top dialog alone, since the word Yes already stands in row 0 of
    // the table behind it.
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), topDialog()));
    // The refusal's toast is awaited before the rows are read, so the checks see the result after
    // the server's answer. One refusal must not undo its neighbours: rows 1 and 3 stay banned
    // while row 2 reads No.
    ASSERT_TRUE(waitForToast(QStringLiteral("Symbol is locked by the exchange.")));
    EXPECT_EQ(cell(1, QStringLiteral("BANNED BY MASTER")), u"Yes");
    EXPECT_EQ(cell(2, QStringLiteral("BANNED BY MASTER")), u"No") << "only the refused row returns";
    EXPECT_EQ(cell(3, QStringLiteral("BANNED BY MASTER")), u"Yes");
    EXPECT_TRUE(bannedByMaster(mcxIdOf(cell(1, QStringLiteral("SYMBOL")))));
    EXPECT_FALSE(bannedByMaster(refused));
    EXPECT_TRUE(bannedByMaster(mcxIdOf(cell(3, QStringLiteral("SYMBOL")))));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_script_master_after_bans")));

    // Viewed again, the banned symbols are still listed with their bans, so they can be lifted.
    const QString bannedFirst = cell(0, QStringLiteral("SYMBOL"));
    const int rowsBefore = int(tableRows(pageTable()).size());
    ASSERT_TRUE(clickButton(QStringLiteral("View")));
    ASSERT_TRUE(waitUntil([&] { return pageTable() && tableRows(pageTable()).size() == rowsBefore; }))
        << "every symbol again, the banned ones too";
    // After the reload the symbol is found by its text, not by its old index, so the check does
    // not depend on the order in which the rows come back.
    const int again = waitForRow({bannedFirst});
    ASSERT_GE(again, 0);
    EXPECT_EQ(cell(again, QStringLiteral("BANNED BY MASTER")), u"Yes");
}

TEST_F(SettingsViewsJourney, TheViewMenuOpensTheScriptMasterDialogWithItsOwnRows) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Script Master")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Script Master")));
    QWidget* dialog = dialogTitled(QStringLiteral("Script Master"));
    // The search starts at the dialog because the script master page uses the same object name for
    // its picker; a search of the whole window could find the wrong one.
    auto* exchange = dialog->findChild<QWidget*>(QStringLiteral("scriptMasterExchange"));
    ASSERT_TRUE(waitUntil([&] { return exchange && exchange->isVisible(); }));
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("NSE")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), dialog));
    ASSERT_TRUE(waitUntil([&] {
        const QList<QAbstractItemView*> tables = visibleTables(dialog);
        return !tables.isEmpty() && tableRows(tables.first()).size() > 10;
    })) << "the exchange's symbols in the dialog";
    // Six columns here against the five an administrator gets in the next journey; the difference
    // is the ban column.
    EXPECT_EQ(tableHeader(visibleTables(dialog).first()).size(), 6) << "a master's dialog has the ban column";
}

TEST_F(SettingsViewsJourney, AnAdministratorLooksSymbolsUpWithoutBanControls) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    openRoute(QStringLiteral("/script-master"));
    QWidget* exchange = waitForNamed(QStringLiteral("scriptMasterExchange"));
    ASSERT_NE(exchange, nullptr);
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("NSE")));
    // The text is typed in lower case while the expected row reads "Nifty 50", so this also shows
    // that the search ignores case.
    ASSERT_TRUE(typeInto(visibleNamed(QStringLiteral("scriptMasterSearch")), QStringLiteral("nifty")));
    ASSERT_TRUE(clickButton(QStringLiteral("View")));
    ASSERT_GE(waitForRow({QStringLiteral("NSE"), QStringLiteral("Nifty 50")}), 0);
    EXPECT_EQ(tableHeader(pageTable()).size(), 5);
    // Both halves of banning must be absent for an administrator: the column, by the header count
    // above, and the Update button here.
    EXPECT_EQ(visibleNamed(QStringLiteral("scriptMasterUpdate")), nullptr);
}

TEST_F(SettingsViewsJourney, TheBrokerListOpensABrokersClientsWithTheirFees) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    openRoute(QStringLiteral("/broker-list"));
    ASSERT_NE(waitForNamed(QStringLiteral("brokerListTable")), nullptr);
    ASSERT_TRUE(waitUntil([&] { return pageTable() && !tableRows(pageTable()).isEmpty(); }))
        << "the administrator's brokers";
    int row = -1;
    const TableRows brokers = tableRows(pageTable());
    // Stops at the first broker whose count is above zero. toInt() turns an empty or non-numeric
    // cell into 0, so such a row is passed over, and row stays -1 if no broker qualifies.
    for (int r = 0; r < brokers.size() && row < 0; ++r)
        if (cell(r, QStringLiteral("CLIENTS COUNT")).toInt() > 0)
            row = r;
    ASSERT_GE(row, 0) << "a broker with clients";
    const int count = cell(row, QStringLiteral("CLIENTS COUNT")).toInt();
    // The link click is satisfied by the appearance of any dialog; the wait that follows checks
    // that it is the right one.
    ASSERT_TRUE(
        clickLinkCell(pageTable(), row, QStringLiteral("CLIENTS COUNT"), [&] { return !dialogTitles().isEmpty(); }));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Broker's Client")));
    QWidget* dialog = dialogTitled(QStringLiteral("Broker's Client"));
    // The dialog must hold exactly as many rows as the count shown on the page, which ties the two
    // views together. TOTAL is then sought in the dialog as a whole, not among these rows.
    ASSERT_TRUE(waitUntil([&] {
        const QList<QAbstractItemView*> tables = visibleTables(dialog);
        return !tables.isEmpty() && tableRows(tables.first()).size() == count;
    })) << "every client of the broker";
    EXPECT_TRUE(showsText(QStringLiteral("TOTAL"), dialog));
    for (const QStringList& client : tableRows(visibleTables(dialog).first()))
        EXPECT_FALSE(client.first().trimmed().isEmpty()) << "every client is named";
    waitForStill(); // the dialog's entrance, for the picture
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_broker_clients")));
}

TEST_F(SettingsViewsJourney, AClientsScriptQuantityShowsItsGroupAndFollowsAPushedUpdate) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    QWidget* dialog = viewOfExchange(QStringLiteral("/script-quantity"), QStringLiteral("scriptQuantityExchange"),
                                     QStringLiteral("NSE"), QStringLiteral("Script Quantity"), [this] {
                                         EXPECT_EQ(visibleNamed(QStringLiteral("scriptQuantityGroup")), nullptr)
                                             << "a client has no group choice";
                                     });
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        const QList<QAbstractItemView*> tables = visibleTables(dialog);
        return !tables.isEmpty() && !tableRows(tables.first()).isEmpty();
    })) << "the client's rows";
    auto* groupBox = visibleNamedAs<QLabel>(QStringLiteral("scriptQuantityGroupBox"), dialog);
    ASSERT_NE(groupBox, nullptr);
    // The box holds a caption and the group on separate lines. section('\n', 1) returns what
    // follows the first line break, so "Group\nNSE_X" gives "NSE_X", and a box with the caption
    // alone gives an empty string and fails.
    EXPECT_TRUE(groupBox->text().startsWith(u"Group\n"));
    EXPECT_FALSE(groupBox->text().section(QLatin1Char('\n'), 1).trimmed().isEmpty()) << "the client's own group";
    EXPECT_EQ(visibleNamed(QStringLiteral("scriptQuantityRecordCount"), dialog), nullptr);

    QAbstractItemView* table = visibleTables(dialog).first();
    // The code in the first row is kept for two uses: to find the symbol's id for the update, and
    // to prove later that the update did not rename the row.
    const QString first = tableRows(table).first().first().trimmed();
    // The rows are the catalogue's symbols of the client's NSE group (NSE_X, 11).
    qint64 symbolId = 0;
    for (const sandbox::CatalogueSymbol& symbol : sandbox::catalogueSymbols())
        if (symbol.exchangeId == 1 && symbol.symbol == first)
            symbolId = symbol.id;
    ASSERT_GT(symbolId, 0) << first.toStdString();
    // The update below must name this group: it is addressed by profile, exchange and group before
    // it reaches the symbol.
    const int groupId = 11;
    // The administrator changes the symbol's limits: the account stream carries it to the open dialog.
    const QJsonObject patch{{"symbol_id", symbolId}, {"symbol", "AAAPUSHED"}, {"type", "LOT"},      {"lot_max", 77},
                            {"break_up_lot", 7},     {"quantity_max", 0},     {"break_quantity", 0}};
    // The payload nests profile 5, exchange 1 and group 11 around one symbol. The patch carries
    // the row's symbol_id but a different code, AAAPUSHED, so a row that still shows its first
    // code while its maximum turns to 77 was matched by id.
    const auto push = [&] {
        sandbox::TradingEngine::publish(
            sandbox(), QStringLiteral("groups"), QStringLiteral("script_quantity.updated"),
            QJsonObject{
                {"profile_id", 5},
                {"exchanges",
                 QJsonArray{QJsonObject{
                     {"exchange_id", 1},
                     {"groups", QJsonArray{QJsonObject{{"group_id", groupId}, {"symbols", QJsonArray{patch}}}}}}}}});
    };
    // The row keeps its title (the code it was read with) and shows the pushed maximum. The
    // push repeats until seen (the same patch twice changes nothing), so a stream still
    // subscribing cannot lose it.
    ASSERT_TRUE(waitUntil([&] {
        // The table is looked up again on each try instead of reusing the pointer taken above, so
        // the wait also holds if the update replaces the view. The last column must read 77, the
        // lot_max, and not 7, the break_up_lot.
        push();
        const QList<QAbstractItemView*> tables = visibleTables(dialog);
        return !tables.isEmpty() && !tableRows(tables.first()).isEmpty() &&
               tableRows(tables.first()).first().last().trimmed() == u"77";
    })) << "the pushed limits reach the open dialog: "
        << tableRows(visibleTables(dialog).first()).first().join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(tableRows(visibleTables(dialog).first()).first().first().trimmed(), first);
    // A single dialog of this title shows that the update changed the open one and did not open a
    // second.
    EXPECT_EQ(dialogTitles().count(QStringLiteral("Script Quantity")), 1) << "updated in place";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_script_quantity_client")));
}

TEST_F(SettingsViewsJourney, AClientsBrokerageAndTradeMarginShowItsOwnSettingsAndTheCalculatorFollowsThePrice) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    QWidget* brokerage = viewOfExchange(QStringLiteral("/brokerage"), QStringLiteral("brokerageExchange"),
                                        QStringLiteral("NSE"), QStringLiteral("Brokerage"), [this] {
                                            EXPECT_EQ(visibleNamed(QStringLiteral("brokerageSearch")), nullptr)
                                                << "a client has no search";
                                        });
    ASSERT_NE(brokerage, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !dialogRows(brokerage).isEmpty(); })) << "the client's NSE symbols";
    // The expected list is in parentheses because the preprocessor would otherwise split the
    // macro's arguments at the commas inside its braces.
    ASSERT_EQ(
        tableHeader(visibleTables(brokerage).first()),
        (QStringList{QStringLiteral("SYMBOL"), QStringLiteral("BROKERAGE TURNOVER"), QStringLiteral("BROKERAGE LOT")}))
        << "the client's NSE brokerage is turnover-wise, Nifty's own per lot";
    // Searches again on every call and keeps no index, so the row is still found if a live update
    // moves it. Gives a negative number when the title is absent, which the wait below tests
    // before reading a cell.
    const auto rowOf = [&](const char* title) {
        return findRow(visibleTables(brokerage).first(), {QLatin1String(title)});
    };
    ASSERT_GE(rowOf("Nifty 50"), 0);
    ASSERT_GE(rowOf("Reliance Industries"), 0);
    // Calls the base class's cell, which takes a table; the fixture's own cell would read the page
    // behind the dialog.
    EXPECT_EQ(JourneyTest::cell(visibleTables(brokerage).first(), rowOf("Reliance Industries"),
                                QStringLiteral("BROKERAGE TURNOVER"))
                  .trimmed(),
              u"500")
        << "the client's own rate per crore";
    EXPECT_EQ(JourneyTest::cell(visibleTables(brokerage).first(), rowOf("Nifty 50"), QStringLiteral("BROKERAGE LOT"))
                  .trimmed(),
              u"20")
        << "Nifty's own rate a lot, which its fills are charged";
    // Reliance and Nifty show the two ways of charging: Reliance has 500 in the turnover column,
    // while Nifty has 20 a lot and therefore 0 by turnover.
    EXPECT_EQ(
        JourneyTest::cell(visibleTables(brokerage).first(), rowOf("Nifty 50"), QStringLiteral("BROKERAGE TURNOVER"))
            .trimmed(),
        u"0");
    // Another administrator's change of the client's NSE rate reaches the open dialog.
    const auto push = [&] {
        // The rate is given for the whole of exchange 1 without naming symbols, so Reliance, which
        // follows the exchange's rate, is expected to go from 500 to 650.
        sandbox::TradingEngine::publish(
            sandbox(), QStringLiteral("brokerage"), QStringLiteral("brokerage.updated"),
            QJsonObject{
                {"profile_id", 5},
                {"exchanges", QJsonArray{QJsonObject{
                                  {"exchange_id", 1}, {"brokerage_turnover", 650}, {"brokerage_pct_enabled", true}}}}});
    };
    // The push is repeated on each try so that a stream not yet subscribed still receives it. The
    // row is checked to be present before its cell is read.
    ASSERT_TRUE(waitUntil([&] {
        push();
        return !dialogRows(brokerage).isEmpty() && rowOf("Reliance Industries") >= 0 &&
               JourneyTest::cell(visibleTables(brokerage).first(), rowOf("Reliance Industries"),
                                 QStringLiteral("BROKERAGE TURNOVER"))
                       .trimmed() == u"650";
    })) << "the live rate in the open dialog";
    EXPECT_EQ(dialogTitles().count(QStringLiteral("Brokerage")), 1) << "updated in place";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_brokerage_client")));

    // The Brokerage dialog has not been closed with Escape here; the two are told apart by title,
    // so the checks below read the margin dialog only.
    QWidget* margin = viewOfExchange(QStringLiteral("/trade-margin"), QStringLiteral("tradeMarginExchange"),
                                     QStringLiteral("NSE"), QStringLiteral("Trade Margin"));
    ASSERT_NE(margin, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !dialogRows(margin).isEmpty(); }));
    ASSERT_EQ(tableHeader(visibleTables(margin).first()),
              (QStringList{QStringLiteral("SYMBOL"), QStringLiteral("MARGIN (%)")}));
    EXPECT_EQ(JourneyTest::cell(visibleTables(margin).first(), 0, QStringLiteral("MARGIN (%)")).trimmed(), u"10")
        << "the client's own intraday percentage";

    // The calculator of the first symbol: its price follows the stream.
    ASSERT_TRUE(clickLinkCell(visibleTables(margin).first(), 0, QStringLiteral("SYMBOL"),
                              [&] { return dialogTitled(QStringLiteral("Margin Calculator")) != nullptr; }));
    QWidget* calculator = dialogTitled(QStringLiteral("Margin Calculator"));
    ASSERT_NE(calculator, nullptr);
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    ASSERT_NE(stream, nullptr);
    // With ticking off, the price moves only when step() is called inside a wait. Prices and
    // totals can then be read one after the other without a tick falling between them.
    stream->setTicking(false);
    ASSERT_TRUE(waitUntil([&] {
        stream->step();
        return labelText(calculator, "marginCalculatorPrice") != u"-";
    })) << "a live price";
    // Price and total are read as a pair, with no step between them, and serve as the reference
    // for the next wait.
    const QString first = labelText(calculator, "marginCalculatorPrice");
    const QString firstTotal = labelText(calculator, "marginCalculatorPctTotal");
    EXPECT_NE(firstTotal, u"-");
    // Steps until the shown price differs instead of assuming that one step is enough. The total
    // must then differ too, since a percentage margin is a share of the price.
    ASSERT_TRUE(waitUntil([&] {
        stream->step();
        return labelText(calculator, "marginCalculatorPrice") != first;
    })) << "the price moves with the ticks";
    EXPECT_NE(labelText(calculator, "marginCalculatorPctTotal"), firstTotal) << "and the margin with it";
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_margin_calculator")));
}

// A client trading MCX outside its filter scope reaches MCX's brokerage and margin; an
// administrator's calculator of GOLD asks the margin the server asks of the order: one margin rule.
TEST_F(SettingsViewsJourney, AClientTradingMcxReachesItsMarginsAndTheCalculatorAsksWhatTheServerAsks) {
    // The GOLD order is placed through the engine before the client signs in, so the session
    // begins with an MCX trade already made; that trade is what brings MCX within the client's
    // reach here.
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(sandbox());
    ASSERT_NE(engine, nullptr);
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = QStringLiteral("GOLD");
    order.lots = 1;
    const sandbox::EngineResult placed = engine->place(order);
    ASSERT_TRUE(placed.ok()) << placed.message.toStdString();
    ASSERT_TRUE(signIn(QStringLiteral("client")));

    QWidget* brokerage = viewOfExchange(QStringLiteral("/brokerage"), QStringLiteral("brokerageExchange"),
                                        QStringLiteral("MCX"), QStringLiteral("Brokerage"));
    ASSERT_NE(brokerage, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !dialogRows(brokerage).isEmpty(); })) << "MCX's symbols";
    EXPECT_FALSE(showsText(QStringLiteral("No brokerage data found"), brokerage));
    pressKey(Qt::Key_Escape);
    // Waits until the dialog is really gone, so the next page is opened and searched without the
    // old one on screen.
    ASSERT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Brokerage")) == nullptr; }));

    QWidget* margin = viewOfExchange(QStringLiteral("/trade-margin"), QStringLiteral("tradeMarginExchange"),
                                     QStringLiteral("MCX"), QStringLiteral("Trade Margin"));
    ASSERT_NE(margin, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !dialogRows(margin).isEmpty(); })) << "MCX's symbols";
    EXPECT_FALSE(showsText(QStringLiteral("No trade margin data found"), margin));
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Trade Margin")) == nullptr; }));
    ASSERT_TRUE(signOut());

    // The administrator's page lists the trade settings' rates (GOLD by amount); its calculator
    // asks what the server asks of the administrator's own order of one lot.
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    // The variable is assigned anew because the earlier dialog belonged to the client's session,
    // which has ended.
    margin = viewOfExchange(QStringLiteral("/trade-margin"), QStringLiteral("tradeMarginExchange"),
                            QStringLiteral("MCX"), QStringLiteral("Trade Margin"));
    ASSERT_NE(margin, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialogRows(margin).size() > 1; }));
    QAbstractItemView* rows = visibleTables(margin).first();
    const int gold = findRow(rows, {QStringLiteral("GOLD")});
    ASSERT_GE(gold, 0);
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    ASSERT_NE(stream, nullptr);
    // Ticking stops before the calculator opens, so from its first price on, the figure changes
    // only through the steps below.
    stream->setTicking(false);
    ASSERT_TRUE(clickLinkCell(rows, gold, QStringLiteral("SYMBOL"),
                              [&] { return dialogTitled(QStringLiteral("Margin Calculator")) != nullptr; }));
    QWidget* calculator = dialogTitled(QStringLiteral("Margin Calculator"));
    ASSERT_NE(calculator, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        stream->step();
        return labelText(calculator, "marginCalculatorPrice") != u"-";
    })) << "a live price";
    // The last step has run, so the dialog can settle here and the price read next is the one its
    // margin is worked out from.
    waitForStill();
    // One lot at the price shown: what the server holds of an order of it.
    const double price = labelText(calculator, "marginCalculatorPrice").remove(u',').toDouble();
    const sandbox::CatalogueSymbol* symbol = sandbox::catalogueSymbolByName(QStringLiteral("GOLD"));
    ASSERT_NE(symbol, nullptr);
    const int adminId = sandbox::SandboxAccounts::byUserName(QStringLiteral("admin"))->id;
    // The engine takes a quantity, not lots, so one lot is passed as the symbol's lot size. The
    // price is the one on screen, which leaves the margin rule as the only thing that can differ.
    const double asked = engine->marginOf(adminId, symbol->id, engine->lotSizeOf(symbol->id), price);
    const auto shownMargin = [&] {
        for (const char* box : {"marginCalculatorPctTotal", "marginCalculatorAmtTotal"}) {
            auto* label = visibleNamedAs<QLabel>(QLatin1String(box), calculator);
            if (label && std::abs(label->text().remove(u',').toDouble() - asked) < 0.01)
                return true;
        }
        return false;
    };
    // Polled rather than checked once, because the margin boxes may be filled a moment after the
    // price.
    EXPECT_TRUE(waitUntil(shownMargin)) << labelText(calculator, "marginCalculatorPctTotal").toStdString() << " / "
                                        << labelText(calculator, "marginCalculatorAmtTotal").toStdString()
                                        << " against " << asked;
    stream->setTicking(true);
}

// A client opens the calculator from its own Trade Margin, enters a size and reads the margin: the
// figure is what the sandbox holds of that order under the client's own settings (NSE: its own
// 10 %; MCX: none of its own, so the administrator's 5,000 a lot). A part of an MCX lot, which
// MCX refuses, shows no margin.
TEST_F(SettingsViewsJourney, TheCalculatorsMarginForWhatAPersonEntersIsTheOrdersMargin) {
    struct Case {
        const char* exchange;
        const char* symbol;
        const char* field; // the one the person types in
        const char* typed;
        double lots;       // of the order typed
        const char* shown; // the box that shows its margin
    };
    // For NIFTY, 75 units are 1.5 lots, which means a lot of 50; NSE accepts the part lot and asks
    // a percentage. Three lots of GOLD at 5,000 a lot ask 15,000 whatever the price. Half a lot of
    // GOLD is refused, so its box must show "-".
    const Case cases[] = {
        {"NSE", "NIFTY", "marginCalculatorQty", "75", 1.5, "marginCalculatorPctTotal"},
        {"MCX", "GOLD", "marginCalculatorLot", "3", 3, "marginCalculatorAmtTotal"},
        {"MCX", "GOLD", "marginCalculatorLot", "0.5", 0.5, "marginCalculatorAmtTotal"},
    };
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(sandbox());
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    ASSERT_TRUE(engine && stream);
    // Turned off once for all the cases, so no tick can change the price between reading it and
    // asking the engine for the margin.
    stream->setTicking(false);
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    for (const Case& c : cases) {
        // Names the case in each failure inside the loop, which would otherwise look the same for
        // both GOLD entries.
        SCOPED_TRACE(std::string(c.symbol) + " " + c.typed);
        const sandbox::CatalogueSymbol* symbol = sandbox::catalogueSymbolByName(QLatin1String(c.symbol));
        ASSERT_NE(symbol, nullptr);
        QWidget* margin = viewOfExchange(QStringLiteral("/trade-margin"), QStringLiteral("tradeMarginExchange"),
                                         QLatin1String(c.exchange), QStringLiteral("Trade Margin"));
        ASSERT_NE(margin, nullptr);
        // The rows name a symbol by its title.
        EXPECT_TRUE(waitUntil([&] { return findRow(visibleTables(margin).value(0), {symbol->title}) >= 0; }))
            << dialogRows(margin).value(0).join(u'|').toStdString();
        QAbstractItemView* rows = visibleTables(margin).first();
        ASSERT_TRUE(clickLinkCell(rows, findRow(rows, {symbol->title}), QStringLiteral("SYMBOL"),
                                  [&] { return dialogTitled(QStringLiteral("Margin Calculator")) != nullptr; }));
        QWidget* calculator = dialogTitled(QStringLiteral("Margin Calculator"));
        ASSERT_NE(calculator, nullptr);
        // The price has to be live before the size is typed; while it shows "-" there is no figure
        // to compare with the engine's.
        ASSERT_TRUE(waitUntil([&] {
            stream->step();
            return labelText(calculator, "marginCalculatorPrice") != u"-";
        })) << "a live price";
        waitForStill();
        // The field is sought inside the calculator. Each case types into one field, quantity or
        // lots, and the margin must follow from that one.
        ASSERT_TRUE(typeInto(QLatin1String(c.field), QLatin1String(c.typed), calculator));
        const double price = labelText(calculator, "marginCalculatorPrice").remove(u',').toDouble();
        const qint64 lotSize = engine->lotSizeOf(symbol->id);
        // Turns lots into the units the engine counts in: 1.5 lots of 50 give 75, the same number
        // typed for NIFTY. Rounding keeps a floating-point product such as 149.9999 from being cut
        // to 149.
        const qint64 quantity = std::llround(c.lots * double(lotSize));
        // MCX takes whole lots only: a part of one is no order, and holds nothing.
        const bool taken = symbol->exchange != u"MCX" || quantity % lotSize == 0;
        // Both sides are compared as text with two decimals, so 15000 and 15000.00 count as equal.
        // A refused size expects "-", and the engine is not asked for a margin.
        const QString asked = taken ? QString::number(engine->marginOf(clientId, symbol->id, quantity, price), 'f', 2)
                                    : QStringLiteral("-");
        const auto shown = [&] {
            const QString text = labelText(calculator, c.shown).remove(u',');
            return text == u"-" ? text : QString::number(text.toDouble(), 'f', 2);
        };
        EXPECT_TRUE(waitUntil([&] { return shown() == asked; }))
            << "shown " << shown().toStdString() << " for " << quantity << " at " << price << ", the order holds "
            << asked.toStdString();
        // Closes from the top down: the calculator lies over the list it was opened from. Waiting
        // after each Escape keeps the second from being pressed while the first dialog is still
        // closing, and the next case starts with neither open.
        for (const QString& title : {QStringLiteral("Margin Calculator"), QStringLiteral("Trade Margin")}) {
            pressKey(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return dialogTitled(title) == nullptr; })) << title.toStdString();
        }
    }
    stream->setTicking(true);
}

TEST_F(SettingsViewsJourney, AnAdministratorsBrokerageAndTradeMarginComeFromTheTradeSettings) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    // The search box must exist for an administrator, in contrast to the client's page. The
    // assertion is fatal inside the lambda, and viewOfExchange then returns null before View is
    // pressed.
    QWidget* brokerage = viewOfExchange(
        QStringLiteral("/brokerage"), QStringLiteral("brokerageExchange"), QStringLiteral("MCX"),
        QStringLiteral("Brokerage"), [this] { ASSERT_NE(visibleNamed(QStringLiteral("brokerageSearch")), nullptr); });
    ASSERT_NE(brokerage, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialogRows(brokerage).size() > 1; })) << "the MCX symbols' trade settings";
    // At least the symbol and one rate column. The exact titles are left open, since the rates may
    // be by percentage, by amount or by both.
    EXPECT_GE(tableHeader(visibleTables(brokerage).first()).size(), 2);

    QWidget* margin = viewOfExchange(QStringLiteral("/trade-margin"), QStringLiteral("tradeMarginExchange"),
                                     QStringLiteral("MCX"), QStringLiteral("Trade Margin"));
    ASSERT_NE(margin, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialogRows(margin).size() > 1; }));
    EXPECT_GE(tableHeader(visibleTables(margin).first()).size(), 2);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_trade_margin_admin")));
}

TEST_F(SettingsViewsJourney, AClientsDetailedBreakdownIsSavedAsAPdfAndReadsBack) {
    // The trades come before sign-in and before the list is opened, so the fees exist when the
    // pages first ask for them. They are placed for every broker, as the row chosen below is
    // simply the first with clients.
    ASSERT_NO_FATAL_FAILURE(brokersClientsTrade());
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    openRoute(QStringLiteral("/broker-list"));
    ASSERT_TRUE(waitUntil([&] { return pageTable() && !tableRows(pageTable()).isEmpty(); }));
    int row = -1;
    const TableRows brokers = tableRows(pageTable());
    for (int r = 0; r < brokers.size() && row < 0; ++r)
        if (cell(r, QStringLiteral("CLIENTS COUNT")).toInt() > 0)
            row = r;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(
        clickLinkCell(pageTable(), row, QStringLiteral("CLIENTS COUNT"), [&] { return !dialogTitles().isEmpty(); }));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Broker's Client")));
    QWidget* clients = dialogTitled(QStringLiteral("Broker's Client"));
    ASSERT_TRUE(waitUntil([&] { return !dialogRows(clients).isEmpty(); }));
    // Read before the link is followed, so the same name can be looked for in the breakdown and
    // again in the PDF.
    const QString clientName = dialogRows(clients).first().first().trimmed();
    ASSERT_TRUE(clickLinkCell(visibleTables(clients).first(), 0, QStringLiteral("CLIENT NAME"),
                              [&] { return dialogTitled(QStringLiteral("Detailed Client Breakdown")) != nullptr; }));
    QWidget* breakdown = dialogTitled(QStringLiteral("Detailed Client Breakdown"));
    // The download button is awaited as the sign that the breakdown has loaded; the texts after it
    // are checked once, without waiting.
    ASSERT_TRUE(waitForText(QStringLiteral("Download PDF"), breakdown));
    EXPECT_TRUE(showsText(QStringLiteral("Client name : ") + clientName, breakdown));
    EXPECT_TRUE(showsText(QStringLiteral("NIFTY"), breakdown));
    EXPECT_TRUE(showsText(QStringLiteral("TOTAL"), breakdown));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_client_breakdown")));

    // The answer must be set before the click, because the fake dialog replies with it when the
    // page asks where to save.
    m_saveDialog.answer = m_downloads.filePath(QStringLiteral("breakdown.pdf"));
    ASSERT_TRUE(clickButton(QStringLiteral("Download PDF"), breakdown));
    // The opener is called with a file that has been saved, so waiting for it also means the PDF
    // can be read below.
    ASSERT_TRUE(waitUntil([&] { return !m_opener.opened.isEmpty(); })) << "saved and opened";
    EXPECT_EQ(m_saveDialog.title, u"Save Client Breakdown PDF");
    EXPECT_TRUE(m_saveDialog.suggested.startsWith(QStringLiteral("Client_Breakdown_")))
        << m_saveDialog.suggested.toStdString();
    // pdftotext must be installed on the machine that runs this. The "-" makes it write the text
    // to standard output, which runTool returns.
    const QString text = runTool(QStringLiteral("pdftotext"), {*m_saveDialog.answer, QStringLiteral("-")});
    // The joined string is wrapped in QString so that the list has a single element type even
    // where Qt's + yields a string-builder expression. MCX stands for the GOLD trade, so both
    // exchanges must have reached the document.
    for (const QString& expected :
         {QStringLiteral("Detailed Client Breakdown"), QString(QStringLiteral("Client name : ") + clientName),
          QStringLiteral("NIFTY"), QStringLiteral("RELIANCE"), QStringLiteral("MCX"), QStringLiteral("TOTAL")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

// The View menu's Brokerage and Trade Margin open their pages for a client and an administrator,
// and a symbol of the margin list opens its calculator.
class ViewMenuSettingsJourney : public SettingsViewsJourney, public ::testing::WithParamInterface<JourneyRole> {};

// Runs once for each role below, going through the menu where the other journeys use routes.
// Brokerage is opened and closed before Trade Margin, whose first symbol leads on to the
// calculator.
TEST_P(ViewMenuSettingsJourney, TheViewMenuOpensBrokerageTradeMarginAndTheCalculator) {
    const bool staff = GetParam().staff;
    // The staff account is taken through MCX and the client through NSE, where the journeys above
    // found rows for each without a trade made first.
    const QString exchange = staff ? QStringLiteral("MCX") : QStringLiteral("NSE");
    ASSERT_TRUE(signIn(QLatin1String(GetParam().account)));

    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Brokerage")}));
    QWidget* brokerageExchange = waitForNamed(QStringLiteral("brokerageExchange"));
    ASSERT_NE(brokerageExchange, nullptr) << "the Brokerage page";
    // The page's picker has appeared by now; this makes sure the placeholder for an unfinished
    // tool is not shown along with it.
    EXPECT_FALSE(showsText(QStringLiteral("This tool is not available yet.")));
    ASSERT_TRUE(chooseFromDropdown(brokerageExchange, exchange));
    ASSERT_TRUE(clickButton(QStringLiteral("View")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Brokerage")));
    ASSERT_TRUE(waitUntil([&] { return !dialogRows(dialogTitled(QStringLiteral("Brokerage"))).isEmpty(); }));
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Brokerage")) == nullptr; }));

    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trade Margin")}));
    QWidget* marginExchange = waitForNamed(QStringLiteral("tradeMarginExchange"));
    ASSERT_NE(marginExchange, nullptr) << "the Trade Margin page";
    EXPECT_FALSE(showsText(QStringLiteral("This tool is not available yet.")));
    ASSERT_TRUE(chooseFromDropdown(marginExchange, exchange));
    ASSERT_TRUE(clickButton(QStringLiteral("View")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Margin")));
    QWidget* margin = dialogTitled(QStringLiteral("Trade Margin"));
    ASSERT_TRUE(waitUntil([&] { return !dialogRows(margin).isEmpty(); }));
    ASSERT_TRUE(clickLinkCell(visibleTables(margin).first(), 0, QStringLiteral("SYMBOL"), [&] {
        return dialogTitled(QStringLiteral("Margin Calculator")) != nullptr;
    })) << "the margin calculator";
    // Signing out leaves nothing of the pages' session behind (checked as the program ends).
    pressKey(Qt::Key_Escape);
    // A single Escape closes just the calculator, so Trade Margin is not closed here before
    // signing out. That makes the sign-out deal with a page whose dialog is still in use.
    ASSERT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Margin Calculator")) == nullptr; }));
    ASSERT_TRUE(signOut());
}

// Each entry gives the account to sign in with and the staff flag that decides its exchange. A
// further role added here runs the whole journey again, and needs rows on the exchange its flag
// selects.
const JourneyRole kViewMenuRoles[] = {{"client", false}, {"admin", true}};
INSTANTIATE_TEST_SUITE_P(ClientAndAdministrator, ViewMenuSettingsJourney, ::testing::ValuesIn(kViewMenuRoles),
                         journeyRoleName);

} // namespace
} // namespace brakenvale::test
