// The Symbol Settings page as a super administrator meets it against the sandbox's symbol
// master: one exchange's symbols searched, a lot size edited, and chosen symbols updated at once.
#include "tests/journeys/journey_files.h"
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "sandbox/xlsx_workbook.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QTest>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// Fixture for the journeys that read the page's main table. Cells are addressed by column title
// rather than by number, so a column added or moved on the page does not break a test.
class SymbolSettingsJourney : public JourneyTest {
protected:
    // Compares titles with runs of white space squeezed and case ignored, so a header "Lot  Size"
    // broken over two lines still answers to "LOT SIZE". The first match wins, and -1 means no
    // such column, which callers must rule out before they index a row with it.
    int columnOf(const QString& title) const {
        const QStringList header = tableHeader(pageTable());
        for (int c = 0; c < header.size(); ++c)
            if (header.at(c).simplified().compare(title, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    // Every shown row's cell of a column.
    QStringList columnCells(const QString& title) const {
        QStringList out;
        const int c = columnOf(title);
        // A missing column and a table without rows both give an empty list. A wait that compares
        // a count with size() therefore has to ask for a non-empty list first, since 0 == 0 would
        // pass before the first row has arrived.
        if (c < 0)
            return out;
        for (const QStringList& row : tableRows(pageTable()))
            out.append(row.at(c));
        return out;
    }
};

// Script Settings: the table of the tab on screen and its cells by column title.
class ScriptSettingsJourney : public JourneyTest {
protected:
    // Looks the holder up by name on each call and returns the item view inside it, or null when
    // no visible widget has that name. The tests wrap it in a small lambda instead of keeping the
    // pointer, so they follow the view as tabs change and the page is rebuilt.
    QAbstractItemView* table(const QString& name) const {
        QWidget* holder = visibleNamed(name);
        return holder ? holder->findChild<QAbstractItemView*>() : nullptr;
    }
    // Reads one cell as text. A row of -1, which is what a failed row search hands over, a row
    // past the end and an unknown title all yield an empty string, so a polling caller simply sees
    // no match yet and tries again.
    static QString cell(QAbstractItemView* view, int row, const QString& title) {
        const QStringList header = tableHeader(view);
        const TableRows rows = tableRows(view);
        for (int c = 0; c < header.size(); ++c)
            if (header.at(c).simplified().compare(title, Qt::CaseInsensitive) == 0)
                return row >= 0 && row < rows.size() ? rows.at(row).at(c) : QString();
        return {};
    }
    // Clicks a tab of the page's tab bar by its title.
    ::testing::AssertionResult openTab(int index) {
        auto* tabs = visibleNamedAs<AppTabBar>(QStringLiteral("scriptSettingsTabs"));
        if (!tabs)
            return ::testing::AssertionFailure() << "no tab bar";
        // The tab bar is one widget with its tabs laid out inside it, so the click goes to the
        // middle of the tab's rectangle. The index counts from 0: 1 opens the split tab, 2 Bonus
        // and 4 Roll Over.
        if (auto clicked = clickAt(tabs, tabs->tabRect(index).center().toPoint()); !clicked)
            return clicked;
        // The click landing is not enough; the bar must also report the tab as selected, or later
        // steps would look for widgets on a tab that is not shown.
        return tabs->selectedIndex() == index ? ::testing::AssertionSuccess()
                                              : ::testing::AssertionFailure() << "tab " << index << " not shown";
    }
    ::testing::AssertionResult confirmUpdate() {
        // Both the title and the question are checked, so another dialog that happens to be titled
        // "Confirm" is not answered by mistake. "Yes" is then looked for in that dialog only.
        if (!waitForDialog(QStringLiteral("Confirm")) || !showsText(QStringLiteral("Confirm Update"), topDialog()))
            return ::testing::AssertionFailure() << "no confirmation";
        return clickButton(QStringLiteral("Yes"), topDialog());
    }
};

// Works on three symbols picked at run time: names[1] and names[2] are ticked, banned and unbanned
// together, while names[0] is left alone until the end and banned through its own switch.
TEST_F(ScriptSettingsJourney, SymbolsAreBannedBySwitchAndBannedAndUnbannedInBulk) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Script Settings")}));
    ASSERT_TRUE(waitForText(QStringLiteral("Nothing to show yet")));
    auto* exchange = visibleNamedAs<QWidget>(QStringLiteral("scriptBanExchange"));
    ASSERT_NE(exchange, nullptr);
    // The dropdown exists before it can be used, so the test waits for it to be enabled before
    // choosing from it.
    ASSERT_TRUE(waitUntil([&] { return exchange->isEnabled(); }));
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("MCX")));
    const auto bans = [&] { return table(QStringLiteral("scriptBanTable")); };
    // Waits for rows as well as for the view, because the view can be there while its list is
    // still empty. Five rows leave room to find the three unbanned symbols needed below.
    ASSERT_TRUE(waitUntil([&] { return bans() && tableRows(bans()).size() >= 5; }));
    EXPECT_TRUE(showsText(QStringLiteral("RECORD : 120")));

    // Three symbols that are not banned: the first by its switch, the other two in bulk.
    QStringList names;
    // Takes the first three rows whose status is Off, whichever symbols they are. With statuses
    // On, Off, Off, On, Off it collects rows 1, 2 and 4 and stops. The size check after the loop
    // fails the test early if there are fewer, before names[2] is read.
    for (int row = 0; row < tableRows(bans()).size() && names.size() < 3; ++row)
        if (cell(bans(), row, QStringLiteral("STATUS")) == u"Off")
            names.append(cell(bans(), row, QStringLiteral("SYMBOL")));
    ASSERT_EQ(names.size(), 3);
    // Searches for the symbol's row on every call, because the list is read again after an update
    // and a remembered row number could then point at another symbol. A symbol not found gives an
    // empty string, which equals neither "On" nor "Off", so the waits keep polling.
    const auto statusOf = [&](const QString& name) {
        const int row = findRow(bans(), {name});
        return row < 0 ? QString() : cell(bans(), row, QStringLiteral("STATUS"));
    };
    const auto banByOf = [&](const QString& name) {
        const int row = findRow(bans(), {name});
        return row < 0 ? QString() : cell(bans(), row, QStringLiteral("BAN BY"));
    };
    // Nothing ticked: refused before any question.
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Select one or more symbols in the table")));

    // Clicking a plain cell ticks its row. UPDATED BY is used because a click in the STATUS column
    // works the row's switch and would ban the symbol at once.
    for (const QString& name : {names[1], names[2]})
        ASSERT_TRUE(clickCell(bans(), findRow(bans(), {name}), QStringLiteral("UPDATED BY")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirmUpdate());
    ASSERT_TRUE(waitForToast(QStringLiteral("Ban update finished.")));
    // The toast reports the end of the update, not that the table has been refilled, so the
    // statuses are polled separately.
    ASSERT_TRUE(waitUntil([&] { return statusOf(names[1]) == u"On" && statusOf(names[2]) == u"On"; }))
        << "the ticked symbols are banned";
    // The row now shown as On must also name the level that banned it, which the status alone
    // would not reveal.
    EXPECT_EQ(banByOf(names[1]), QStringLiteral("Exchange"));
    // The list read after the ban says who banned them and when, without a reopen.
    const int banned = findRow(bans(), {names[1]});
    EXPECT_EQ(cell(bans(), banned, QStringLiteral("UPDATED BY")), QStringLiteral("superadmin"));
    // Only the day is compared, as the column may carry a time after it that the test cannot know
    // to the minute.
    EXPECT_TRUE(cell(bans(), banned, QStringLiteral("UPDATED ON"))
                    .contains(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy"))))
        << cell(bans(), banned, QStringLiteral("UPDATED ON")).toStdString();
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_script_settings_bans")));

    // The same ticks with the switch on Off: both unbanned.
    auto* onOff = visibleNamedAs<AppRadioGroup>(QStringLiteral("scriptBanSwitch"));
    ASSERT_NE(onOff, nullptr);
    // Options count from 0, so option 1 is the second one, Off. The rows are not clicked again
    // here, since a second click on a ticked row would risk taking its tick away.
    ASSERT_TRUE(clickAt(onOff, onOff->optionRect(1).center().toPoint()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirmUpdate());
    ASSERT_TRUE(waitForToast(QStringLiteral("Ban update finished.")));
    // This wait has meaning only because both symbols were seen as On before; they were Off when
    // the test chose them.
    ASSERT_TRUE(waitUntil([&] { return statusOf(names[1]) == u"Off" && statusOf(names[2]) == u"Off"; }))
        << "the ticked symbols are unbanned";

    // A row's switch bans it at once; the list read again from the server says so.
    ASSERT_TRUE(clickCell(bans(), findRow(bans(), {names[0]}), QStringLiteral("STATUS")));
    ASSERT_TRUE(waitUntil([&] { return statusOf(names[0]) == u"On"; }));
    settle();
    // Leaving the ban tab and coming back makes the table show its list anew. A switch that had
    // only changed its own look, without the ban being stored, would not pass the check that
    // follows.
    ASSERT_TRUE(openTab(1));
    ASSERT_TRUE(openTab(0));
    ASSERT_TRUE(waitUntil([&] { return statusOf(names[0]) == u"On" && banByOf(names[0]) == u"Exchange"; }))
        << "the switch's ban was saved";
    // names[1] was unbanned earlier and must still be Off, so the switch of names[0] touched its
    // own row only.
    EXPECT_EQ(statusOf(names[1]), QStringLiteral("Off"));
}

// The page is built again on every visit; its exchange, its search and the rows they found are
// the ones it was left with while its tab stays open, and a tab closed and opened again starts
// afresh.
TEST_F(ScriptSettingsJourney, BanScriptKeepsItsExchangeAndSearchWhenItsTabIsVisitedAgain) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Script Settings")}));
    // A lambda rather than a pointer: the page is built again on the second visit, and a dropdown
    // remembered from the first visit would no longer be the one on screen.
    const auto exchange = [this] { return visibleNamedAs<AppDropdown>(QStringLiteral("scriptBanExchange")); };
    ASSERT_TRUE(waitUntil([&] { return exchange() && exchange()->isEnabled(); }));
    ASSERT_TRUE(chooseFromDropdown(exchange(), QStringLiteral("MCX")));
    const auto bans = [&] { return table(QStringLiteral("scriptBanTable")); };
    ASSERT_TRUE(waitUntil([&] { return bans() && tableRows(bans()).size() >= 5; }));
    ASSERT_TRUE(typeInto(QStringLiteral("scriptSettingsSearchEdit"), QStringLiteral("GOLD")));
    pressKey(Qt::Key_Return);
    // Collects the symbols in table order, so the later comparison also catches rows that come
    // back in another order. The view is asked for inside the loop condition because it may be
    // absent while the page is being rebuilt.
    const auto found = [&] {
        QStringList symbols;
        for (int row = 0; bans() && row < tableRows(bans()).size(); ++row)
            symbols << cell(bans(), row, QStringLiteral("SYMBOL"));
        return symbols;
    };
    // The emptiness check is needed because std::all_of is true for an empty range; without it the
    // wait would end in the moment the table is cleared for the search.
    const auto allGold = [&] {
        const QStringList symbols = found();
        return !symbols.isEmpty() && std::all_of(symbols.cbegin(), symbols.cend(), [](const QString& s) {
            return s.contains(u"GOLD", Qt::CaseInsensitive);
        });
    };
    ASSERT_TRUE(waitUntil(allGold)) << found().join(u',').toStdString();
    waitForStill();
    // Rows and record count are noted once the search has settled and serve as the reference for
    // the second visit. Taken earlier, they could describe a list that was still changing.
    const QStringList searched = found();
    const QString count = visibleNamedAs<QLabel>(QStringLiteral("scriptSettingsRecordCount"))->text();

    ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    // The other page must really be on top first. Otherwise the check for the return to Script
    // Settings could be met by the page that was never left.
    ASSERT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; }));
    QWidget* chip = waitForNamed(QStringLiteral("open_page_chip_/script-settings"));
    ASSERT_NE(chip, nullptr) << "the page's chip in the open-pages strip";
    click(chip);
    // The route can change before the new page has its widgets, so the wait asks for both the
    // route and the dropdown.
    ASSERT_TRUE(waitUntil([&] { return topRoute() == u"/script-settings" && exchange(); }));
    waitForStill();
    EXPECT_EQ(exchange()->displayText(), QStringLiteral("MCX")) << "the exchange the page was left on";
    auto* search = visibleNamedAs<QLineEdit>(QStringLiteral("scriptSettingsSearchEdit"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text(), QStringLiteral("GOLD")) << "the search the page was left with";
    EXPECT_EQ(found(), searched) << "the rows the search found";
    EXPECT_EQ(visibleNamedAs<QLabel>(QStringLiteral("scriptSettingsRecordCount"))->text(), count);

    // The tab closed, the page opened from the menu starts on no exchange and no search.
    chip = waitForNamed(QStringLiteral("open_page_chip_/script-settings"));
    ASSERT_NE(chip, nullptr);
    // The close button sits inside the chip. geometry() is given in the parent's coordinates, and
    // the click is aimed at a point of the chip, so the button's centre can be passed on without
    // mapping.
    QWidget* close = chip->findChild<QWidget*>(QStringLiteral("open_page_close_/script-settings"));
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(clickAt(chip, close->geometry().center()));
    // The chip has to be gone before the menu is used again; opening the page while its tab still
    // counted as open would bring back the kept state instead of a fresh page.
    ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("open_page_chip_/script-settings")); }));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Script Settings")}));
    ASSERT_TRUE(waitForText(QStringLiteral("Nothing to show yet")));
    EXPECT_TRUE(visibleNamedAs<QLineEdit>(QStringLiteral("scriptSettingsSearchEdit"))->text().isEmpty());
}

// Goes through three tabs of one page visit, and their order matters: the exchange chosen on the
// split tab carries over to Roll Over, where the first refusal is therefore about the symbol and
// not about the exchange.
TEST_F(ScriptSettingsJourney, ASplitCutDateAndARollOverMappingAreSet) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Script Settings")}));
    ASSERT_TRUE(waitForText(QStringLiteral("Nothing to show yet")));
    ASSERT_TRUE(openTab(1));
    auto* exchange = visibleNamedAs<QWidget>(QStringLiteral("scriptSplitExchange"));
    ASSERT_NE(exchange, nullptr);
    ASSERT_TRUE(waitUntil([&] { return exchange->isEnabled(); }));
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("MCX")));
    const auto splits = [&] { return table(QStringLiteral("scriptSplitTable")); };
    // Waits for the very row the test uses, not just for some rows, so the click below has a valid
    // row number.
    ASSERT_TRUE(waitUntil([&] { return splits() && findRow(splits(), {QStringLiteral("Crude Oil")}) >= 0; }));

    // No cut date yet: refused.
    ASSERT_TRUE(clickCell(splits(), findRow(splits(), {QStringLiteral("Crude Oil")}), QStringLiteral("SYMBOL")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Select Cut Date")));

    // Counted from today, so the date lies in the future whenever the test runs. The same value is
    // picked and later looked for in the table.
    const QDate cut = QDate::currentDate().addDays(20);
    auto* picker = visibleNamedAs<AppDatePicker>(QStringLiteral("scriptSplitCutDate"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(pickDate(picker, cut));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirmUpdate());
    // Polls the row by symbol until its cell shows the date, in either day/month/year or ISO form.
    // While the list is being reloaded the row search may give -1, for which the cell is empty and
    // the wait goes on.
    ASSERT_TRUE(waitUntil([&] {
        const QString shown =
            cell(splits(), findRow(splits(), {QStringLiteral("Crude Oil")}), QStringLiteral("CUT DATE"));
        return shown == cut.toString(QStringLiteral("dd/MM/yyyy")) || shown == cut.toString(Qt::ISODate);
    })) << "the ticked symbol shows its cut date";

    // Roll Over: a new mapping.
    ASSERT_TRUE(openTab(4));
    const auto mappings = [&] { return table(QStringLiteral("scriptRolloverTable")); };
    ASSERT_TRUE(waitUntil([&] { return mappings() != nullptr; }));
    // Counted before anything is sent, so the final check can demand exactly one more row. Finding
    // the new mapping alone would not show that it was added just once or that the others were
    // kept.
    const qsizetype before = tableRows(mappings()).size();
    // The exchange chosen on the split tab is the page's one choice; no symbol is chosen yet.
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Select From Symbol")));
    // The click on a dropdown goes to a place on the screen, so a notice still lying there would
    // be in the way. The wait has its own limit of 15 seconds to outlast the time the notice stays
    // up.
    ASSERT_TRUE(waitUntil([&] { return toastText().isEmpty(); }, 15s)) << "the notice lies over the lists";
    // Another exchange for the mapping: the choices offer its symbols.
    auto* rollExchange = visibleNamedAs<QWidget>(QStringLiteral("scriptRolloverExchange"));
    ASSERT_NE(rollExchange, nullptr);
    ASSERT_TRUE(chooseFromDropdown(rollExchange, QStringLiteral("NSE")));
    auto* from = visibleNamedAs<QWidget>(QStringLiteral("scriptRolloverFrom"));
    auto* to = visibleNamedAs<QWidget>(QStringLiteral("scriptRolloverTo"));
    ASSERT_TRUE(from && to);
    ASSERT_TRUE(waitUntil([&] { return from->isEnabled(); })) << "the symbols of NSE are loaded";
    // The exchange's list closes (and goes) before the next one opens.
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("AppDropdown-items"), &window()) == nullptr; }));
    ASSERT_TRUE(chooseFromDropdown(from, QStringLiteral("Nifty 50")));
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("AppDropdown-items"), &window()) == nullptr; }));
    ASSERT_TRUE(chooseFromDropdown(to, QStringLiteral("Reliance Industries")));
    ASSERT_TRUE(typeInto(QStringLiteral("scriptRolloverNotes"), QStringLiteral("Quarter end")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirmUpdate());
    ASSERT_TRUE(waitForToast(QStringLiteral("Rollover mappings updated.")));
    // Asks for both symbols and the note in one row. The note makes the row recognisable as the
    // one entered here, even if the same pair of symbols were already mapped.
    ASSERT_TRUE(waitUntil([&] {
        return findRow(mappings(), {QStringLiteral("Nifty 50"), QStringLiteral("Reliance Industries"),
                                    QStringLiteral("Quarter end")}) >= 0;
    })) << "the new mapping is listed after the reload";
    EXPECT_EQ(tableRows(mappings()).size(), before + 1);
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_script_settings_rollover")));

    // Bonus: the sample rows, and nothing to submit.
    ASSERT_TRUE(openTab(2));
    ASSERT_TRUE(waitForText(QStringLiteral("Democlient1")));
    EXPECT_TRUE(showsText(QStringLiteral("Not available in this build")));
    (void)clickButton(QStringLiteral("Submit"));
    // The next check is for something that must not appear, and it would pass trivially if made
    // right after the click. Settling first gives a message the time to show up.
    settle();
    EXPECT_FALSE(showsText(QStringLiteral("is Successfully Executed for the Selected Script")));
}

TEST_F(SymbolSettingsJourney, OneExchangesSymbolsAreSearchedEditedAndUpdatedTogether) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Symbol Settings")}));
    ASSERT_TRUE(waitForText(QStringLiteral("Symbol Settings")));
    // Every exchange at first, the NSE ones leading.
    ASSERT_GE(waitForRow({QStringLiteral("NSE"), QStringLiteral("NIFTY")}), 0);

    auto* exchange = visibleNamedAs<QWidget>(QStringLiteral("symbolSettingsExchange"));
    ASSERT_NE(exchange, nullptr);
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("MCX")));
    // At the start all exchanges are listed, so the wait compares the number of MCX cells with the
    // number of rows: 7 of 9 keeps waiting, 9 of 9 ends it. An empty list does not count, as it
    // may be the gap between two loads.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList exchanges = columnCells(QStringLiteral("EXCHANGE"));
        return !exchanges.isEmpty() && exchanges.count(QStringLiteral("MCX")) == exchanges.size();
    })) << "only MCX symbols after choosing MCX";

    ASSERT_TRUE(typeInto(QStringLiteral("symbolSettingsSearchEdit"), QStringLiteral("gold")));
    ASSERT_TRUE(waitUntil([&] {
        const QStringList symbols = columnCells(QStringLiteral("TRADING SYMBOL"));
        if (symbols.isEmpty())
            return false;
        for (const QString& s : symbols)
            if (!s.contains(QStringLiteral("GOLD"), Qt::CaseInsensitive))
                return false;
        return true;
    })) << "the search keeps the gold symbols";
    // Remembered because the symbol identifies its row from here on: it is part of the edit
    // dialog's title and finds the row again after the list is reloaded.
    const QString symbol = columnCells(QStringLiteral("TRADING SYMBOL")).first();
    // They trade, as the order engine fills them.
    const QStringList allowedAtFirst = columnCells(QStringLiteral("ALLOW TRADE"));
    EXPECT_EQ(allowedAtFirst.count(QStringLiteral("Yes")), allowedAtFirst.size())
        << allowedAtFirst.join(u',').toStdString();

    const GalleryShots shots;
    // Choose the shown symbols and stop trading them together.
    const int shown = int(tableRows(pageTable()).size());
    ASSERT_GE(shown, 1);
    for (int row = 0; row < shown; ++row) {
        ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("EXCHANGE")));
    }
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_symbol_settings_ticked")));
    // The button's label carries the count, so finding it proves that each click ticked a row.
    // With 3 rows shown it must read "Bulk Update (3)", and the dialog is then titled "Bulk Update
    // (3 selected)".
    const QString bulk = QStringLiteral("Bulk Update (") + QString::number(shown) + QStringLiteral(")");
    ASSERT_TRUE(clickButton(bulk));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Bulk Update (") + QString::number(shown) + QStringLiteral(" selected)")));
    auto* allow = topDialog()->findChild<QWidget*>(QStringLiteral("symbolBulkAllowTrade"));
    ASSERT_NE(allow, nullptr);
    ASSERT_TRUE(chooseFromDropdown(allow, QStringLiteral("No")));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_symbol_settings_bulk")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update Selected"), topDialog()));
    ASSERT_TRUE(waitForToast(QStringLiteral("Successful Executed !")));
    // The whole filtered list was ticked, so every visible row must turn to No. A single remaining
    // Yes keeps the wait going until it fails.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList allowed = columnCells(QStringLiteral("ALLOW TRADE"));
        return !allowed.isEmpty() && allowed.count(QStringLiteral("No")) == allowed.size();
    })) << "every chosen symbol stops trading";
    // The button with its count has gone, so the ticks were dropped after the update and do not
    // linger for the next one.
    EXPECT_FALSE(showsText(bulk));

    // Edit the first one's lot size.
    ASSERT_TRUE(clickLinkCell(pageTable(), 0, QStringLiteral("ACTION"),
                              [&] { return dialogTitles().contains(QStringLiteral("Symbol Edit - ") + symbol); }));
    // The dialog is passed on to the field and button lookups so that they stay within it and
    // cannot hit a widget of the same name or caption on the page behind.
    QWidget* dialog = topDialog();
    ASSERT_TRUE(typeInto(QStringLiteral("symbolEditLotSizeEdit"), QStringLiteral("120"), dialog));
    EXPECT_EQ(fieldText(QStringLiteral("symbolEditLotSizeEdit"), dialog), QStringLiteral("120"));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_symbol_settings_edit")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), dialog));
    ASSERT_TRUE(waitForToast(QStringLiteral("Symbol settings updated.")));
    // Row and column are both looked up on each try and checked for -1, since the table may be
    // between two loads when polled.
    ASSERT_TRUE(waitUntil([&] {
        const int row = findRow(pageTable(), {symbol});
        const int c = columnOf(QStringLiteral("LOT SIZE"));
        return row >= 0 && c >= 0 && tableRows(pageTable()).at(row).at(c) == u"120";
    })) << "the edited lot size shows in the list";
}

// An edited lot size reaches the market watch's Symbol Info at once: the write empties the
// symbol lookups, so the next one reads the saved record.
TEST_F(SymbolSettingsJourney, AnEditedLotSizeShowsInTheMarketWatchsSymbolInfo) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    // Opens Symbol Info from the GOLD row, notes whether the lot size appears within 5 seconds,
    // and closes the dialog before it reports. The result is kept in a variable for that reason:
    // returning early would leave the dialog over the page for the steps after it.
    const auto lotSizeShown = [&](const QString& lot) -> ::testing::AssertionResult {
        if (!openRowMenu(QStringLiteral("GOLD")) || !chooseRowMenuEntry(QStringLiteral("Symbol Info")) ||
            !waitForDialog(QStringLiteral("Symbol Info")))
            return ::testing::AssertionFailure() << "no Symbol Info";
        QWidget* info = dialogTitled(QStringLiteral("Symbol Info"));
        const bool shown = waitForText(lot, info, 5s);
        pressKey(Qt::Key_Escape);
        if (!waitUntil([&] { return dialogTitled(QStringLiteral("Symbol Info")) == nullptr; }))
            return ::testing::AssertionFailure() << "Symbol Info stays open";
        return shown ? ::testing::AssertionSuccess()
                     : ::testing::AssertionFailure() << "no lot size " << lot.toStdString();
    };
    ASSERT_TRUE(waitForMarketRow(QStringLiteral("GOLD")));
    // This first look is more than a starting value: the market watch has now looked the symbol up
    // with 100. Without it the final check would pass even if an edit left an earlier lookup in
    // place.
    ASSERT_TRUE(lotSizeShown(QStringLiteral("100")));

    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Symbol Settings")}));
    auto* exchange = visibleNamedAs<QWidget>(QStringLiteral("symbolSettingsExchange"));
    ASSERT_NE(exchange, nullptr);
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("MCX")));
    ASSERT_TRUE(typeInto(QStringLiteral("symbolSettingsSearchEdit"), QStringLiteral("gold")));
    // Requires GOLD to be the only row left, because the edit link is then clicked in row 0
    // without a further search.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList symbols = columnCells(QStringLiteral("TRADING SYMBOL"));
        return symbols.size() == 1 && symbols.first() == u"GOLD";
    }));
    ASSERT_TRUE(clickLinkCell(pageTable(), 0, QStringLiteral("ACTION"),
                              [&] { return dialogTitles().contains(QStringLiteral("Symbol Edit - GOLD")); }));
    QWidget* dialog = topDialog();
    ASSERT_TRUE(typeInto(QStringLiteral("symbolEditLotSizeEdit"), QStringLiteral("37"), dialog));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), dialog));
    ASSERT_TRUE(waitForToast(QStringLiteral("Symbol settings updated.")));

    ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    // Goes back through the menu within the same session, with no new sign-in that could have
    // refreshed the lookup by itself.
    ASSERT_TRUE(lotSizeShown(QStringLiteral("37"))) << "the market watch reads the saved lot size";
}

TEST_F(SymbolSettingsJourney, DateSettingsSetAnExpiryDateOnTheTickedSymbolsOfOneExchange) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Date Settings")}));
    auto* exchange = visibleNamedAs<QWidget>(QStringLiteral("dateSettingsExchange"));
    ASSERT_NE(exchange, nullptr);
    ASSERT_TRUE(waitUntil([&] { return exchange->isEnabled(); }));
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("MCX")));
    const int row = waitForRow({QStringLiteral("MCX")});
    ASSERT_GE(row, 0);
    // The symbol is noted before the update, since afterwards the row is found by it and not by
    // its old number.
    const QString symbol = tableRows(pageTable()).at(row).at(columnOf(QStringLiteral("SYMBOL")));
    ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL")));

    // No date picked: refused, nothing sent.
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Set at least one of Expiry, Launch, Close, or Cut date.")));

    // Expiry 40 days ahead and launch 5 days back, both counted from today, keep the launch before
    // the expiry on whatever day the test runs. Two different dates also show that neither lands
    // in the other's column.
    const QDate expiry = QDate::currentDate().addDays(40);
    auto* picker = visibleNamedAs<AppDatePicker>(QStringLiteral("dateSettingsExpiry"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(pickDate(picker, expiry));
    const QDate launch = QDate::currentDate().addDays(-5);
    auto* launchPicker = visibleNamedAs<AppDatePicker>(QStringLiteral("dateSettingsLaunch"));
    ASSERT_NE(launchPicker, nullptr);
    ASSERT_TRUE(pickDate(launchPicker, launch));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Confirm")));
    EXPECT_TRUE(showsText(QStringLiteral("Are you sure you want to update?"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), topDialog()));
    ASSERT_TRUE(waitForToast(QStringLiteral("Settings updated successfully")));
    const QString shown = expiry.toString(QStringLiteral("dd/MM/yyyy"));
    // Expiry and launch are each polled in their own column, so a failure says which of the two
    // dates was not saved.
    ASSERT_TRUE(waitUntil([&] {
        const int r = findRow(pageTable(), {symbol});
        const int c = columnOf(QStringLiteral("EXPIRY DATE"));
        return r >= 0 && c >= 0 && tableRows(pageTable()).at(r).at(c) == shown;
    })) << "the ticked symbol shows its new expiry date";
    ASSERT_TRUE(waitUntil([&] {
        const int r = findRow(pageTable(), {symbol});
        const int c = columnOf(QStringLiteral("LAUNCH DATE"));
        return r >= 0 && c >= 0 && tableRows(pageTable()).at(r).at(c) == launch.toString(QStringLiteral("dd/MM/yyyy"));
    })) << "and its new launch date";
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_date_settings")));
}

// Replaces the system's file picker with a prepared answer, so that Browse yields a workbook built
// in memory and no native dialog opens that the test could not operate.
class SymbolImportJourney : public SymbolSettingsJourney {
protected:
    // Registers whatever m_picker holds when this is called. A derived fixture that wants another
    // workbook must therefore set the member in its constructor, which runs before the application
    // is started.
    void registerBeforeStart(ServiceRegistry& sl) override { sl.registerInstance<FilePickerDialog>(m_picker); }
    // The first row holds the column titles, the others one symbol each. The file name is what the
    // import form must show once the workbook is picked.
    std::shared_ptr<PickedFileAnswer> m_picker = std::make_shared<PickedFileAnswer>(
        QStringLiteral("symbols.xlsx"), sandbox::xlsxWorkbookOf({{QStringLiteral("SYMBOL"), QStringLiteral("LOT SIZE")},
                                                                 {QStringLiteral("GOLD"), QStringLiteral("10")},
                                                                 {QStringLiteral("SILVER"), QStringLiteral("5")}}));

    // Signed in as the super admin, chooses MCX on Symbol Settings and opens its import form.
    ::testing::AssertionResult openMcxImport() {
        // Each step hands its own failure back unchanged, so the test's message names the step
        // that went wrong instead of a bare false.
        if (auto signedIn = signIn(QStringLiteral("superadmin")); !signedIn)
            return signedIn;
        if (auto opened = openMenu({QStringLiteral("Operations"), QStringLiteral("Symbol Settings")}); !opened)
            return opened;
        auto* exchange = visibleNamedAs<QWidget>(QStringLiteral("symbolSettingsExchange"));
        if (!exchange)
            return ::testing::AssertionFailure() << "no exchange dropdown";
        if (auto chosen = chooseFromDropdown(exchange, QStringLiteral("MCX")); !chosen)
            return chosen;
        if (waitForRow({QStringLiteral("MCX")}) < 0)
            return ::testing::AssertionFailure() << "no MCX row";
        if (auto clicked = clickButton(QStringLiteral("Import Symbols")); !clicked)
            return clicked;
        return waitForDialog(QStringLiteral("Import symbols"));
    }
    // The MCX import form, the picked workbook in it, and its Import pressed.
    ::testing::AssertionResult importPickedWorkbook() {
        if (auto opened = openMcxImport(); !opened)
            return opened;
        QWidget* dialog = dialogTitled(QStringLiteral("Import symbols"));
        // Checks that the exchange chosen on the page was carried into the form before anything is
        // sent, as the workbook itself has no exchange column.
        if (!showsText(QStringLiteral("Exchange: MCX"), dialog))
            return ::testing::AssertionFailure() << "the form names no MCX";
        if (auto browsed = clickButton(QStringLiteral("Browse\u2026"), dialog); !browsed)
            return browsed;
        if (auto picked = waitForText(QStringLiteral("symbols.xlsx"), dialog); !picked)
            return picked;
        // Returns as soon as Import is pressed and does not wait for an outcome, because the
        // callers expect different ones: a plain success or a refused row.
        return clickButton(QStringLiteral("Import"), dialog);
    }
};

TEST_F(SymbolImportJourney, TheSampleWorkbookIsImportedForTheChosenExchange) {
    ASSERT_TRUE(importPickedWorkbook());
    // Both symbols of the workbook are already known to the sandbox, so the import counts two
    // updates and creates nothing.
    ASSERT_TRUE(waitForToast(QStringLiteral("Symbols imported. Created: 0, updated: 2")));
    EXPECT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Import symbols")) == nullptr; }));
    EXPECT_TRUE(waitUntil([&] {
        const int r = findRow(pageTable(), {QStringLiteral("GOLD")});
        const int c = columnOf(QStringLiteral("LOT SIZE"));
        return r >= 0 && c >= 0 && tableRows(pageTable()).at(r).at(c) == u"10";
    })) << "the list, read again, shows the workbook's lot size";
}

// A workbook with a row the server refuses (a lot size with no symbol): the toast counts it and
// is a warning, not a success.
class SymbolImportRefusedRowJourney : public SymbolImportJourney {
protected:
    // The base class has already built its own workbook by now; this replaces it in time for the
    // registration. The third row of the sheet has a lot size but an empty symbol.
    SymbolImportRefusedRowJourney() {
        m_picker = std::make_shared<PickedFileAnswer>(
            QStringLiteral("symbols.xlsx"),
            sandbox::xlsxWorkbookOf({{QStringLiteral("SYMBOL"), QStringLiteral("LOT SIZE")},
                                     {QStringLiteral("GOLD"), QStringLiteral("10")},
                                     {QString(), QStringLiteral("5")}}));
    }
};

TEST_F(SymbolImportRefusedRowJourney, ARefusedRowIsCountedAndTheToastIsNoSuccess) {
    ASSERT_TRUE(importPickedWorkbook());
    ASSERT_TRUE(waitForToast(QStringLiteral("Created: 0, updated: 1, refused: 1")));
    // Rows are counted as in the sheet, from 1 and with the titles included: titles are row 1,
    // GOLD row 2, and the row without a symbol row 3.
    EXPECT_TRUE(toastText().contains(QStringLiteral("row 3 (no symbol)"))) << toastText().toStdString();
    EXPECT_FALSE(toastText().contains(QStringLiteral("Success"))) << toastText().toStdString();
}

// A chosen workbook is cleared from the import form, which then refuses to send; Cancel closes it
// with nothing imported.
TEST_F(SymbolImportJourney, AChosenWorkbookIsClearedAndCancelSendsNothing) {
    ASSERT_TRUE(openMcxImport());
    QWidget* dialog = dialogTitled(QStringLiteral("Import symbols"));
    ASSERT_TRUE(clickButton(QStringLiteral("Browse\u2026"), dialog));
    ASSERT_TRUE(waitForText(QStringLiteral("symbols.xlsx"), dialog));
    ASSERT_TRUE(clickButton(QStringLiteral("Clear"), dialog));
    // The form must be seen without the file before Import is pressed; otherwise the refusal below
    // might be tested while the workbook was still in place.
    EXPECT_TRUE(waitUntil([&] { return !showsText(QStringLiteral("symbols.xlsx"), dialog); })) << "the file is gone";
    ASSERT_TRUE(clickButton(QStringLiteral("Import"), dialog));
    EXPECT_TRUE(waitForText(QStringLiteral("Select an Excel file (.xlsx or .xls)."), dialog));
    ASSERT_TRUE(clickButton(QStringLiteral("Cancel"), dialog));
    EXPECT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Import symbols")) == nullptr; }));
    // Looked up by the import address after the form has closed, so it covers both the refused
    // Import and the Cancel.
    EXPECT_TRUE(sandbox().captured(QStringLiteral("/api/v1/admin/symbol/import-excel")).isEmpty())
        << "nothing was sent";
}

// Every message logged while it lives, of any category.
class JourneyAllLogs {
public:
    // Takes the place of the handler in use and remembers it. While the object lives, messages are
    // only collected and not passed on, so they do not reach the usual output.
    JourneyAllLogs() { m_previous = qInstallMessageHandler(&JourneyAllLogs::handler); }
    // The old handler goes back first, and only then is the list emptied, so that new messages are
    // no longer directed into it. The list is static and would otherwise carry its lines over to
    // the next object.
    ~JourneyAllLogs() {
        qInstallMessageHandler(m_previous);
        lines().clear();
    }
    // Static because Qt takes a plain function as message handler, with no way to hand it an
    // object; the handler and the tests meet in this one list.
    static QStringList& lines() {
        static QStringList all;
        return all;
    }

private:
    // Logs may come from worker threads.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        // One mutex for all calls, so that two threads logging at once do not append to the list
        // together.
        static QMutex guard;
        const QMutexLocker locker(&guard);
        lines().append(message);
    }
    // Null until the constructor fills it. For Qt, installing a null handler means the default
    // one.
    QtMessageHandler m_previous = nullptr;
};

TEST_F(SymbolSettingsJourney, IndianTokenUpdateShowsTheSessionAndTakesANewBrokerToken) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    // Collecting starts before the token is typed and lasts to the end of the test, so all lines
    // logged while the token is entered, sent and reloaded are covered.
    JourneyAllLogs logs;
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Indian Token Update")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Indian Token Update")));
    QWidget* dialog = dialogTitled(QStringLiteral("Indian Token Update"));
    ASSERT_NE(dialog, nullptr);
    auto* access = qobject_cast<QLabel*>(waitForNamed(QStringLiteral("indianStatusAccess"), dialog));
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(), QStringLiteral("Missing"));

    const QString token = QStringLiteral("brk-req-7f3a91");
    ASSERT_TRUE(typeInto(QStringLiteral("indianTokenField"), token, dialog));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), dialog));
    ASSERT_TRUE(waitForToast(QStringLiteral("Session updated.")));
    // The label is searched for again on every try, because the card is reloaded after the update
    // and the pointer taken at the start need not be the label now shown.
    ASSERT_TRUE(waitUntil([&] {
        auto* shown = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("indianStatusAccess"), dialog));
        return shown && shown->text() == QLatin1String("Active");
    })) << "the reloaded card shows the new token";
    ASSERT_TRUE(waitForText(QStringLiteral("History"), dialog));
    EXPECT_TRUE(showsText(QStringLiteral("Access token refreshed."), dialog));
    auto* field = visibleNamedAs<QLineEdit>(QStringLiteral("indianTokenField"), dialog);
    ASSERT_NE(field, nullptr);
    // The field is emptied after a successful update, so the token does not stay readable on the
    // screen.
    EXPECT_TRUE(field->text().isEmpty());
    // Exactly one request: a click that sent the token twice would fail here although the card
    // looked right.
    EXPECT_EQ(sandbox().captured(QStringLiteral("/api/v1/admin/indian-market/session")).size(), 1);
    // The request itself is logged, its token redacted.
    EXPECT_TRUE(JourneyAllLogs::lines().filter(QStringLiteral("indian-market/session")).size() > 0);
    // Goes through every collected line, not just those of the request, as the token could also
    // slip into a message from another part of the application.
    for (const QString& line : JourneyAllLogs::lines())
        EXPECT_FALSE(line.contains(token)) << "the token is never logged: " << line.toStdString();
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_indian_token_update")));
}

} // namespace
} // namespace brakenvale::test
