// The exchange administration as a super administrator meets it against the sandbox's exchange
// store: an exchange added with its schedule and deleted with a remark, and switches set on two
// exchanges at once.
#include "tests/journeys/exchange_settings_steps.h"
#include "tests/journeys/journey_harness.h"

#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/trading_engine.h"

#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

namespace brakenvale::test {
namespace {

class ExchangeSettingsJourney : public JourneyTest {
protected:
    // The page's tabs, in the order of its tab bar.
    // On the Default Symbol tab, ticks NSE's Reliance and TCS and switches their watchlist on
    // together, until both rows read "On".
    ::testing::AssertionResult switchOnRelianceAndTcs() {
        for (const QStringList& row :
             {QStringList{QStringLiteral("NSE"), QStringLiteral("Reliance Industries")},
              QStringList{QStringLiteral("NSE"), QStringLiteral("Tata Consultancy Services")}}) {
            if (!waitUntil([&] { return findRow(pageTable(), row) >= 0; }))
                return ::testing::AssertionFailure() << "no row " << row.join(u' ').toStdString();
            if (auto ticked = clickCell(pageTable(), findRow(pageTable(), row), QString()); !ticked)
                return ticked;
        }
        auto* watchlist = visibleNamedAs<AppSwitch>(QStringLiteral("defaultSymbolWatchlistSwitch"));
        if (!watchlist)
            return ::testing::AssertionFailure() << "no watchlist switch";
        click(watchlist);
        if (!waitUntil([&] {
                const int reliance =
                    findRow(pageTable(), {QStringLiteral("NSE"), QStringLiteral("Reliance Industries")});
                const int tcs =
                    findRow(pageTable(), {QStringLiteral("NSE"), QStringLiteral("Tata Consultancy Services")});
                return reliance >= 0 && tcs >= 0 &&
                       tableRows(pageTable()).at(reliance).contains(QStringLiteral("On")) &&
                       tableRows(pageTable()).at(tcs).contains(QStringLiteral("On"));
            }))
            return ::testing::AssertionFailure() << "the two rows never read On";
        return ::testing::AssertionSuccess();
    }
    void chooseTab(const QString& label) { EXPECT_TRUE(chooseExchangeSettingsTab(*this, label)); }
    // Ticks or unticks every row through the table's header checkbox.
    ::testing::AssertionResult tickAll() { return tickEveryRow(*this); }
    QStringList sequenceCardNames() {
        auto* cards = visibleNamedAs<exchange_settings::ExchangeSequenceCards>(QStringLiteral("exchangeSequenceCards"));
        QStringList names;
        if (cards)
            for (const auto& card : cards->cards())
                names.append(card.name);
        return names;
    }
    ::testing::AssertionResult tick(const QString& objectName) {
        auto* box = visibleNamedAs<QCheckBox>(objectName);
        if (!box)
            return ::testing::AssertionFailure() << "no " << objectName.toStdString();
        click(box);
        return ::testing::AssertionSuccess();
    }
    // The cell of `exchange`'s row under the column headed `column`.
    QString cellAt(const QString& exchange, const QString& column) {
        QAbstractItemView* view = pageTable();
        return cell(view, findRow(view, {exchange}), column);
    }
    int visibleCount(const QString& objectName) {
        int n = 0;
        for (QWidget* w : topDialog()->findChildren<QWidget*>(objectName))
            n += w->isVisible() ? 1 : 0;
        return n;
    }
    ::testing::AssertionResult confirm(const QString& heading) {
        if (auto shown = waitForDialog(QStringLiteral("Confirm")); !shown)
            return shown;
        if (!showsText(heading, topDialog()))
            return ::testing::AssertionFailure() << "the question is not headed " << heading.toStdString();
        return clickButton(QStringLiteral("Yes"), topDialog());
    }
};

TEST_F(ExchangeSettingsJourney, AnExchangeIsAddedWithItsScheduleAndDeletedWithARemark) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);

    // A schedule without an open day is refused before anything is asked.
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeNameEdit"), QStringLiteral("KOLKATA METALS")));
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeSequenceEdit"), QStringLiteral("9")));
    // A time takes digits and gets its colon as it is typed; a letter and an hour past 23 are
    // refused.
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeOpenTimeEdit"), QStringLiteral("0915")));
    EXPECT_EQ(fieldText(QStringLiteral("exchangeOpenTimeEdit")), QStringLiteral("09:15"));
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeCloseTimeEdit"), QStringLiteral("25")));
    EXPECT_EQ(fieldText(QStringLiteral("exchangeCloseTimeEdit")), QStringLiteral("2"));
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeCloseTimeEdit"), QStringLiteral("1x7:00")));
    EXPECT_EQ(fieldText(QStringLiteral("exchangeCloseTimeEdit")), QStringLiteral("17:00"));
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeTradeStartEdit"), QStringLiteral("09:00")));
    ASSERT_TRUE(clickButton(QStringLiteral("Add")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Select at least one open day.")));
    EXPECT_TRUE(dialogTitles().isEmpty());

    for (const char* day : {"MON", "TUE", "WED", "THU", "FRI"})
        ASSERT_TRUE(tick(QStringLiteral("exchangeDay") + QLatin1String(day)));
    ASSERT_TRUE(clickButton(QStringLiteral("Add")));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Add")));
    ASSERT_GE(waitForRow({QStringLiteral("KOLKATA METALS")}), 0);
    // Columns: name, type, sequence, created on, created by, action.
    EXPECT_EQ(cellAt(QStringLiteral("KOLKATA METALS"), QStringLiteral("TYPE")), QStringLiteral("INDIAN"));
    EXPECT_EQ(cellAt(QStringLiteral("KOLKATA METALS"), QStringLiteral("SEQUENCE")), QStringLiteral("9"));
    EXPECT_EQ(cellAt(QStringLiteral("KOLKATA METALS"), QStringLiteral("CREATED BY")), QStringLiteral("superadmin"));
    EXPECT_TRUE(visibleNamedAs<QLineEdit>(QStringLiteral("exchangeNameEdit"))->text().isEmpty());
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_exchange_settings_added")));

    // Edited: renamed with a later close; the dialog closes after the list is back.
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("KOLKATA METALS")}),
                          QStringLiteral("ACTION"), Qt::LeftButton, 0.2));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Edit Exchange")));
    EXPECT_EQ(visibleNamedAs<QLineEdit>(QStringLiteral("exchangeEditOpenTimeEdit"), topDialog())->text(),
              QStringLiteral("09:15"));
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeEditNameEdit"), QStringLiteral("KOLKATA BULLION"), topDialog()));
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeEditCloseTimeEdit"), QStringLiteral("18:00"), topDialog()));
    click(visibleNamed(QStringLiteral("exchangeEditUpdate"), topDialog()));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Update")));
    ASSERT_GE(waitForRow({QStringLiteral("KOLKATA BULLION")}), 0);
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));

    // Deleted: a blank remark is refused and the dialog stays.
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("KOLKATA BULLION")}),
                          QStringLiteral("ACTION"), Qt::LeftButton, 0.8));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Delete Exchange")));
    EXPECT_TRUE(showsText(QStringLiteral("Delete KOLKATA BULLION?"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Delete"), topDialog()));
    ASSERT_TRUE(waitForToast(QStringLiteral("Enter a remark for deleting this exchange.")));
    ASSERT_FALSE(dialogTitles().isEmpty());
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeDeleteRemarkEdit"), QStringLiteral("closed"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Delete"), topDialog()));
    ASSERT_TRUE(waitUntil([&] {
        return dialogTitles().isEmpty() && findRow(pageTable(), {QStringLiteral("KOLKATA BULLION")}) < 0 &&
               findRow(pageTable(), {QStringLiteral("MCX")}) >= 0;
    }));
}

TEST_F(ExchangeSettingsJourney, TimingSlotsAreEditedAndTheLastOneCannotBeDeleted) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("NSE")}), 0);
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("NSE")}), QStringLiteral("ACTION"),
                          Qt::LeftButton, 0.2));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Edit Exchange")));
    // A second press opens no second dialog.
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("NSE")}), QStringLiteral("ACTION"),
                          Qt::LeftButton, 0.2));
    EXPECT_EQ(dialogTitles().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return visibleCount(QStringLiteral("exchangeSlotCard")) == 2; }));
    EXPECT_EQ(visibleCount(QStringLiteral("exchangeSlotDelete")), 2);

    click(topDialog()->findChildren<QWidget*>(QStringLiteral("exchangeSlotDelete")).first());
    ASSERT_TRUE(waitForToast(QStringLiteral("Session slot deleted.")));
    ASSERT_TRUE(waitUntil([&] { return visibleCount(QStringLiteral("exchangeSlotCard")) == 1; }));
    EXPECT_EQ(visibleCount(QStringLiteral("exchangeSlotDelete")), 0);

    ASSERT_TRUE(typeInto(QStringLiteral("exchangeSlotEndEdit"), QStringLiteral("15:00"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), visibleNamed(QStringLiteral("exchangeSlotCard"), topDialog())));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Update")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Session slot updated.")));
    ASSERT_TRUE(waitUntil([&] {
        auto* end = visibleNamedAs<QLineEdit>(QStringLiteral("exchangeSlotEndEdit"), topDialog());
        return end && end->text() == u"15:00";
    }));

    // A slot is added: its card proposes the next sequence and goes once the slot is created.
    const int kept = visibleNamedAs<QLineEdit>(QStringLiteral("exchangeSlotSequenceEdit"),
                                               visibleNamed(QStringLiteral("exchangeSlotCard"), topDialog()))
                         ->text()
                         .toInt();
    ASSERT_TRUE(clickButton(QStringLiteral("Add Slot +"), topDialog()));
    QWidget* fresh = waitForNamed(QStringLiteral("exchangeNewSlotCard"), topDialog());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(visibleNamedAs<QLineEdit>(QStringLiteral("exchangeSlotSequenceEdit"), fresh)->text(),
              QString::number(kept + 1));
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeSlotStartEdit"), QStringLiteral("1a8:0x0"), fresh));
    EXPECT_EQ(fieldText(QStringLiteral("exchangeSlotStartEdit"), fresh), QStringLiteral("18:00"));
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeSlotEndEdit"), QStringLiteral("20:30"), fresh));
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeSlotTradeStartEdit"), QStringLiteral("18:00"), fresh));
    // The empty fields show the format, not a time; a slot the form refuses says why at once.
    EXPECT_EQ(visibleNamedAs<QLineEdit>(QStringLiteral("exchangeSlotEndEdit"), fresh)->placeholderText(),
              QStringLiteral("HH:mm"));
    ASSERT_TRUE(clickButton(QStringLiteral("Save"), fresh));
    ASSERT_TRUE(waitForToast(QStringLiteral("Select at least one open day for the slot.")));
    EXPECT_FALSE(dialogTitles().contains(QStringLiteral("Confirm"))) << "no Are you sure? before the reason";
    ASSERT_EQ(visibleCount(QStringLiteral("exchangeNewSlotCard")), 1) << "a refused slot keeps its card";
    for (QCheckBox* day : fresh->findChildren<QCheckBox*>())
        if (day->text() == u"Mon")
            click(day);
    ASSERT_TRUE(clickButton(QStringLiteral("Save"), fresh));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Save")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Session slot created.")));
    ASSERT_TRUE(waitUntil([&] {
        return visibleCount(QStringLiteral("exchangeSlotCard")) == 2 &&
               visibleCount(QStringLiteral("exchangeNewSlotCard")) == 0;
    })) << visibleCount(QStringLiteral("exchangeSlotCard"))
        << " slot cards, " << visibleCount(QStringLiteral("exchangeNewSlotCard")) << " new ("
        << topDialog()->findChildren<QWidget*>(QStringLiteral("exchangeSlotCard")).size() << " made)";
    EXPECT_EQ(visibleCount(QStringLiteral("exchangeSlotDelete")), 2);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_exchange_settings_slots")));
    ASSERT_TRUE(closeTopDialog());
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
    // Closed, the dialog can be opened again.
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("NSE")}), QStringLiteral("ACTION"),
                          Qt::LeftButton, 0.2));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Edit Exchange")));
}

TEST_F(ExchangeSettingsJourney, HighLowAndOrderTypeAreSetForTwoExchangesAndAllowTradeForOne) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);

    // Columns: select, exchange, the switch, updated on, updated by.
    chooseTab(QStringLiteral("High Low Between Trade Limit"));
    ASSERT_TRUE(waitUntil(
        [&] { return cellAt(QStringLiteral("MCX"), QStringLiteral("BETWEEN HIGH & LOW LIMIT PLACE")) == u"No"; }));
    for (const char* exchange : {"MCX", "COMEX"})
        ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QLatin1String(exchange)}), QString()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Update")));
    ASSERT_TRUE(waitUntil([&] {
        return cellAt(QStringLiteral("MCX"), QStringLiteral("BETWEEN HIGH & LOW LIMIT PLACE")) == u"Yes" &&
               cellAt(QStringLiteral("COMEX"), QStringLiteral("BETWEEN HIGH & LOW LIMIT PLACE")) == u"Yes";
    }));
    EXPECT_EQ(cellAt(QStringLiteral("NSE"), QStringLiteral("BETWEEN HIGH & LOW LIMIT PLACE")), QStringLiteral("No"));

    // The ticks stay with the tab they were made on.
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("NSE")}), QString()));
    chooseTab(QStringLiteral("Order Type"));
    ASSERT_TRUE(tick(QStringLiteral("exchangeOrderTypeSL")));
    for (const char* exchange : {"MCX", "COMEX"})
        ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QLatin1String(exchange)}), QString()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Update")));
    ASSERT_TRUE(waitUntil([&] {
        return cellAt(QStringLiteral("MCX"), QStringLiteral("ORDER TYPE")) == u"Market, SL, Limit" &&
               cellAt(QStringLiteral("COMEX"), QStringLiteral("ORDER TYPE")) == u"Market, SL, Limit";
    })) << cellAt(QStringLiteral("MCX"), QStringLiteral("ORDER TYPE")).toStdString();
    EXPECT_EQ(cellAt(QStringLiteral("NSE"), QStringLiteral("ORDER TYPE")), QStringLiteral("MARKET, SL, LIMIT"))
        << "NSE keeps its seeded types, every one";
    chooseTab(QStringLiteral("High Low Between Trade Limit"));
    EXPECT_EQ(cellAt(QStringLiteral("NSE"), QStringLiteral("BETWEEN HIGH & LOW LIMIT PLACE")), QStringLiteral("No"));

    // Allow Trade: "Close" for MCX alone.
    chooseTab(QStringLiteral("Allow Trade"));
    ASSERT_TRUE(waitUntil([&] {
        return cellAt(QStringLiteral("MCX"), QStringLiteral("MARKET PRICE TYPE")) == u"Full";
    })) << cellAt(QStringLiteral("MCX"), QStringLiteral("MARKET PRICE TYPE")).toStdString();
    auto* attribute = visibleNamedAs<AppRadioGroup>(QStringLiteral("exchangeAttributeChoice"));
    ASSERT_NE(attribute, nullptr);
    EXPECT_TRUE(clickAt(attribute, attribute->optionRect(1).center().toPoint()));
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX")}), QString()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Update")));
    ASSERT_TRUE(waitUntil([&] {
        return cellAt(QStringLiteral("MCX"), QStringLiteral("MARKET PRICE TYPE")) == u"Close";
    })) << cellAt(QStringLiteral("MCX"), QStringLiteral("MARKET PRICE TYPE")).toStdString();
    EXPECT_EQ(cellAt(QStringLiteral("COMEX"), QStringLiteral("MARKET PRICE TYPE")), QStringLiteral("Full"));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_exchange_settings_high_low")));
}

// Whatever the machine's zone, a holiday for every exchange keeps the India times typed, in the
// table and in the edit dialog, and keeps them again after an edit.
TEST_F(ExchangeSettingsJourney, AHolidayForAllExchangesKeepsItsIndiaTimesWhenEdited) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    chooseTab(QStringLiteral("Holiday Settings"));
    ASSERT_TRUE(waitForText(QStringLiteral("No data found")));

    ASSERT_TRUE(clickButton(QStringLiteral("Add Holiday")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Add Holiday")));
    EXPECT_TRUE(showsText(QStringLiteral("Enter Start Time in IST."), topDialog()));
    // Saved without a name: the dialog says so under the name, and the keyboard is there to type it.
    // (The field's own hint reads the same words: the message is the line shown under it.)
    const auto nameRefusedInDialog = [this] {
        for (QLabel* line : topDialog()->findChildren<QLabel*>())
            if (line->isVisible() && line->text() == QLatin1String("Enter holiday name"))
                return true;
        return false;
    };
    click(visibleNamed(QStringLiteral("holidaySave"), topDialog()));
    ASSERT_TRUE(waitUntil(nameRefusedInDialog));
    EXPECT_TRUE(focusName().contains(QStringLiteral("holidayNameEdit"))) << focusName().toStdString();
    EXPECT_EQ(dialogTitles(), QStringList{QStringLiteral("Add Holiday")}) << "nothing is asked yet";
    typeKeys(QStringLiteral("Diwali"));
    settle();
    EXPECT_FALSE(nameRefusedInDialog()) << "typing takes the message away";
    ASSERT_TRUE(typeInto(QStringLiteral("holidayNameEdit"), QStringLiteral("Diwali"), topDialog()));
    // A 12-hour time refuses an hour past 12 and a letter, and gets its colon as it is typed.
    ASSERT_TRUE(typeInto(QStringLiteral("holidayStartTimeEdit"), QStringLiteral("13"), topDialog()));
    EXPECT_EQ(fieldText(QStringLiteral("holidayStartTimeEdit"), topDialog()), QStringLiteral("1"));
    ASSERT_TRUE(typeInto(QStringLiteral("holidayStartTimeEdit"), QStringLiteral("10:00"), topDialog()));
    ASSERT_TRUE(typeInto(QStringLiteral("holidayEndTimeEdit"), QStringLiteral("0x205"), topDialog()));
    EXPECT_EQ(fieldText(QStringLiteral("holidayEndTimeEdit"), topDialog()), QStringLiteral("02:05"));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("holidayEndHalf"), topDialog()), QStringLiteral("PM")));
    click(visibleNamed(QStringLiteral("holidaySave"), topDialog()));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Save")));
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty() && tableRows(pageTable()).size() == 4; }));
    // The dialog starts on India's today, whatever the machine's zone and hour, written as every
    // other screen writes dates: day, month, year.
    const QString today = QLocale::c().toString(QDateTime::currentDateTimeUtc().toOffsetFromUtc(5 * 3600 + 1800).date(),
                                                QStringLiteral("dd/MM/yyyy"));
    for (int r = 0; r < int(tableRows(pageTable()).size()); ++r) {
        EXPECT_EQ(cell(pageTable(), r, QStringLiteral("HOLIDAY NAME")), QStringLiteral("Diwali"));
        EXPECT_EQ(cell(pageTable(), r, QStringLiteral("START TIME (IST)")), today + QStringLiteral(" 10:00"));
        EXPECT_EQ(cell(pageTable(), r, QStringLiteral("END TIME (IST)")), today + QStringLiteral(" 14:05"));
    }

    const int mcx = findRow(pageTable(), {QStringLiteral("MCX")});
    ASSERT_TRUE(clickCell(pageTable(), mcx, QStringLiteral("ACTIONS"), Qt::LeftButton, 0.2));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Update Holiday")));
    EXPECT_EQ(visibleNamedAs<QLineEdit>(QStringLiteral("holidayEndTimeEdit"), topDialog())->text(),
              QStringLiteral("02:05"));
    // The half is not touched: the end staying 14:05 below shows it was pre-filled "PM".
    ASSERT_TRUE(typeInto(QStringLiteral("holidayNameEdit"), QStringLiteral("Deepavali"), topDialog()));
    click(visibleNamed(QStringLiteral("holidaySave"), topDialog()));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Update")));
    ASSERT_TRUE(waitUntil(
        [&] { return dialogTitles().isEmpty() && findRow(pageTable(), {QStringLiteral("Deepavali")}) >= 0; }));
    const QStringList edited = tableRows(pageTable()).at(findRow(pageTable(), {QStringLiteral("Deepavali")}));
    EXPECT_EQ(edited.value(1), QStringLiteral("MCX"));
    EXPECT_EQ(edited.value(4), today + QStringLiteral(" 10:00"));
    EXPECT_EQ(edited.value(5), today + QStringLiteral(" 14:05"));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_exchange_settings_holidays")));
}

// A holiday entered by mistake is deleted; two ticked ones are renamed together and then deleted
// together; the bar's exchange narrows the list.
TEST_F(ExchangeSettingsJourney, HolidaysAreDeletedAndUpdatedOneByOneOrInBulk) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    chooseTab(QStringLiteral("Holiday Settings"));
    ASSERT_TRUE(waitForText(QStringLiteral("No data found")));
    ASSERT_TRUE(clickButton(QStringLiteral("Add Holiday")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Add Holiday")));
    ASSERT_TRUE(typeInto(QStringLiteral("holidayNameEdit"), QStringLiteral("Holi"), topDialog()));
    click(visibleNamed(QStringLiteral("holidaySave"), topDialog()));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Save")));
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty() && tableRows(pageTable()).size() == 4; }));
    const auto onServer = [&] { return int(sandbox::exchangeAdminDesk(server())->holidays.size()); };
    ASSERT_EQ(onServer(), 4);

    // One deleted through its row: the dialog names it, "Yes" removes it on the server.
    const int mcx = findRow(pageTable(), {QStringLiteral("MCX")});
    ASSERT_TRUE(clickCell(pageTable(), mcx, QStringLiteral("ACTIONS"), Qt::LeftButton, 0.8));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Delete Holiday")));
    EXPECT_TRUE(showsText(QStringLiteral("Are you sure you want to delete this holiday?"), topDialog()));
    EXPECT_TRUE(showsText(QStringLiteral("Holi"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), topDialog()));
    ASSERT_TRUE(waitForToast(QStringLiteral("Holiday deleted")));
    ASSERT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() == 3; }));
    EXPECT_LT(findRow(pageTable(), {QStringLiteral("MCX")}), 0);
    EXPECT_EQ(onServer(), 3);

    // Two ticked: renamed together.
    const QStringList left{cell(pageTable(), 0, QStringLiteral("EXCHANGE NAME")),
                           cell(pageTable(), 1, QStringLiteral("EXCHANGE NAME"))};
    ASSERT_TRUE(clickCell(pageTable(), 0, QString()));
    ASSERT_TRUE(clickCell(pageTable(), 1, QString()));
    ASSERT_TRUE(clickButton(QStringLiteral("Bulk Update")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Update Holiday")));
    EXPECT_EQ(visibleNamedAs<QLineEdit>(QStringLiteral("holidayNameEdit"), topDialog())->text(),
              QStringLiteral("Holi"));
    ASSERT_TRUE(typeInto(QStringLiteral("holidayNameEdit"), QStringLiteral("Holika"), topDialog()));
    click(visibleNamed(QStringLiteral("holidaySave"), topDialog()));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Update")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Holidays updated.")));
    ASSERT_TRUE(waitUntil([&] {
        int renamed = 0;
        for (int r = 0; r < int(tableRows(pageTable()).size()); ++r)
            renamed += cell(pageTable(), r, QStringLiteral("HOLIDAY NAME")) == u"Holika" ? 1 : 0;
        return renamed == 2;
    }));
    for (const QString& exchange : left)
        EXPECT_GE(findRow(pageTable(), {exchange, QStringLiteral("Holika")}), 0) << exchange.toStdString();

    // The bar's exchange narrows the list to its holidays.
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("holidayExchangeFilter")), left.at(0)));
    ASSERT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() == 1; }));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("holidayExchangeFilter")), QStringLiteral("All")));
    ASSERT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() == 3; }));

    // The two renamed ones deleted together, after the question.
    ASSERT_TRUE(tickAll());
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("Holi")}), QString()));
    ASSERT_TRUE(clickButton(QStringLiteral("Bulk Delete")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Confirm")));
    EXPECT_TRUE(showsText(QStringLiteral("This action cannot be undone."), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), topDialog()));
    ASSERT_TRUE(waitForToast(QStringLiteral("Holidays deleted successfully")));
    ASSERT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() == 1; }));
    EXPECT_EQ(cell(pageTable(), 0, QStringLiteral("HOLIDAY NAME")), QStringLiteral("Holi"));
    EXPECT_EQ(onServer(), 1);
}

// The delete question opens with the keyboard on "Yes": Enter deletes the holiday; with the
// keyboard moved to "No", Enter keeps it.
TEST_F(ExchangeSettingsJourney, EnterOnTheDeleteQuestionPressesTheButtonTheKeyboardIsOn) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    chooseTab(QStringLiteral("Holiday Settings"));
    ASSERT_TRUE(waitForText(QStringLiteral("No data found")));
    ASSERT_TRUE(clickButton(QStringLiteral("Add Holiday")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Add Holiday")));
    ASSERT_TRUE(typeInto(QStringLiteral("holidayNameEdit"), QStringLiteral("Holi"), topDialog()));
    click(visibleNamed(QStringLiteral("holidaySave"), topDialog()));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Save")));
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty() && tableRows(pageTable()).size() == 4; }));
    const auto onServer = [&] { return int(sandbox::exchangeAdminDesk(server())->holidays.size()); };
    ASSERT_EQ(onServer(), 4);

    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX")}), QStringLiteral("ACTIONS"),
                          Qt::LeftButton, 0.8));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Delete Holiday")));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitForToast(QStringLiteral("Holiday deleted")));
    ASSERT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() == 3; }));
    EXPECT_TRUE(dialogTitles().isEmpty());
    EXPECT_EQ(onServer(), 3);
    EXPECT_LT(findRow(pageTable(), {QStringLiteral("MCX")}), 0);

    ASSERT_TRUE(clickCell(pageTable(), 0, QStringLiteral("ACTIONS"), Qt::LeftButton, 0.8));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Delete Holiday")));
    ASSERT_TRUE(pressWithEnter(QStringLiteral("No"), topDialog()));
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
    EXPECT_EQ(onServer(), 3);
    EXPECT_EQ(tableRows(pageTable()).size(), 3u);
}

// The header checkbox ticks every exchange for one update, and unticks them all again.
TEST_F(ExchangeSettingsJourney, OddLotIsSetForEveryExchangeThroughTheHeaderCheckbox) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    chooseTab(QStringLiteral("Odd Lot"));
    ASSERT_TRUE(waitUntil([&] { return cellAt(QStringLiteral("MCX"), QStringLiteral("ODD LOT")) == u"No"; }));
    const int exchanges = int(tableRows(pageTable()).size());
    ASSERT_GE(exchanges, 3);
    const auto ticked = [&] {
        int n = 0;
        const int tick = columnOf(pageTable(), QString());
        for (const QStringList& row : tableRows(pageTable()))
            n += row.value(tick) == u"\u2611" ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(tickAll());
    EXPECT_EQ(ticked(), exchanges);
    ASSERT_TRUE(tickAll());
    EXPECT_EQ(ticked(), 0);
    // One exchange ticked by hand, then the header: all of them.
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("NSE")}), QString()));
    EXPECT_EQ(ticked(), 1);
    ASSERT_TRUE(tickAll());
    EXPECT_EQ(ticked(), exchanges);

    auto* choice = visibleNamedAs<AppRadioGroup>(QStringLiteral("exchangeOddLotChoice"));
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(clickAt(choice, choice->optionRect(0).center().toPoint()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Update")));
    ASSERT_TRUE(waitUntil([&] {
        for (int r = 0; r < int(tableRows(pageTable()).size()); ++r)
            if (cell(pageTable(), r, QStringLiteral("ODD LOT")) != u"Yes")
                return false;
        return true;
    }));
    EXPECT_EQ(ticked(), 0);
}

// Exchanges are put in order by dragging their cards; the sequences saved are the new places,
// which the Add Exchange list then shows.
TEST_F(ExchangeSettingsJourney, ExchangesAreReorderedByDraggingTheirCards) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    chooseTab(QStringLiteral("Exch Sequence"));
    ASSERT_TRUE(waitUntil([&] { return sequenceCardNames().size() >= 3; }));
    const QStringList before = sequenceCardNames();
    auto* cards = visibleNamedAs<exchange_settings::ExchangeSequenceCards>(QStringLiteral("exchangeSequenceCards"));
    ASSERT_NE(cards, nullptr);
    // The full list is read again on entering the tab; the cards can be dragged once it is back.
    ASSERT_TRUE(waitUntil([&] { return cards->isDraggable(); }));

    // The last card dragged onto the first.
    const int last = int(before.size()) - 1;
    const QPoint from = cards->cardRect(last).center();
    const QPoint to = cards->cardRect(0).center();
    ASSERT_TRUE(dragWithin(cards, from, to));
    QStringList expected = before;
    expected.move(last, 0);
    EXPECT_EQ(sequenceCardNames(), expected);
    // Saved, and the order holds after the reload.
    ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("exchangeSequenceSaving")); }));
    ASSERT_TRUE(waitUntil([&] { return sequenceCardNames() == expected; }));

    // A save the server refuses puts the cards back as they were.
    sandbox::exchangeAdminDesk(sandbox())->failNextSettingsBulk = true;
    ASSERT_TRUE(waitUntil([&] { return cards->isDraggable(); }));
    ASSERT_TRUE(dragWithin(cards, cards->cardRect(0).center(), cards->cardRect(1).center()));
    ASSERT_TRUE(waitForToast(QStringLiteral("being maintained")));
    ASSERT_TRUE(waitUntil([&] { return sequenceCardNames() == expected; }))
        << sequenceCardNames().join(u',').toStdString();

    // A search stops the dragging.
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeSequenceSearchEdit"), QStringLiteral("MC")));
    ASSERT_TRUE(waitUntil([&] { return sequenceCardNames() == QStringList{QStringLiteral("MCX")}; }));
    EXPECT_NE(visibleNamed(QStringLiteral("exchangeSequenceHint")), nullptr);
    EXPECT_FALSE(cards->isDraggable());
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_exchange_settings_sequence")));

    chooseTab(QStringLiteral("Add Exchange"));
    ASSERT_TRUE(waitUntil([&] { return cellAt(expected.first(), QStringLiteral("SEQUENCE")) == u"1"; }))
        << cellAt(expected.first(), QStringLiteral("SEQUENCE")).toStdString();
    EXPECT_EQ(cellAt(expected.at(1), QStringLiteral("SEQUENCE")), QStringLiteral("2"));
    EXPECT_EQ(cellAt(expected.last(), QStringLiteral("SEQUENCE")), QString::number(expected.size()));
}

// Default watchlist symbols: one switched on and dragged to the top of its exchange, another
// switched off, two switched on together under "ALL"; all of it read back on a later visit.
TEST_F(ExchangeSettingsJourney, DefaultWatchlistSymbolsAreSwitchedOrderedAndReadBack) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    chooseTab(QStringLiteral("Default Symbol"));
    // Every exchange at first, in a table with the exchange column.
    ASSERT_TRUE(waitUntil([&] {
        return findRow(pageTable(), {QStringLiteral("NSE"), QStringLiteral("Nifty 50")}) >= 0;
    }));

    // Under "ALL", two symbols ticked and switched on together.
    ASSERT_TRUE(switchOnRelianceAndTcs());
    auto* watchlist = visibleNamedAs<AppSwitch>(QStringLiteral("defaultSymbolWatchlistSwitch"));
    ASSERT_NE(watchlist, nullptr);
    EXPECT_FALSE(watchlist->value());

    // One exchange: its symbols as cards in their order, to switch and drag.
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("defaultSymbolExchange")), QStringLiteral("MCX")));
    auto* cards = visibleNamedAs<exchange_settings::ExchangeSequenceCards>(QStringLiteral("exchangeSequenceCards"));
    ASSERT_TRUE(waitUntil([&] {
        cards = visibleNamedAs<exchange_settings::ExchangeSequenceCards>(QStringLiteral("exchangeSequenceCards"));
        return cards &&
               sequenceCardNames().mid(0, 4) == QStringList{QStringLiteral("Gold"), QStringLiteral("Silver"),
                                                            QStringLiteral("Crude Oil"), QStringLiteral("Symbol 2 4")};
    })) << sequenceCardNames().mid(0, 5).join(u',').toStdString();
    EXPECT_TRUE(showsText(QStringLiteral("Drag rows to set watchlist sequence.")));
    const auto cardOf = [&](const QString& name) -> std::optional<exchange_settings::ExchangeSequenceCards::Card> {
        for (const auto& card : cards->cards())
            if (card.name == name)
                return card;
        return std::nullopt;
    };
    ASSERT_FALSE(cardOf(QStringLiteral("Symbol 2 4"))->switchOn.value_or(true));
    EXPECT_TRUE(clickAt(cards, cards->switchRect(3).center()));
    ASSERT_TRUE(waitUntil([&] { return cardOf(QStringLiteral("Symbol 2 4"))->switchOn.value_or(false); }));
    EXPECT_TRUE(clickAt(cards, cards->switchRect(0).center()));
    ASSERT_TRUE(waitUntil([&] { return !cardOf(QStringLiteral("Gold"))->switchOn.value_or(true); }));

    // "Symbol 2 4" dragged to the top; the order holds after the saved sequences come back.
    ASSERT_TRUE(waitUntil([&] { return cards->isDraggable(); }));
    ASSERT_TRUE(dragWithin(cards, cards->cardRect(3).center(), cards->cardRect(0).center()));
    const QStringList dragged{QStringLiteral("Symbol 2 4"), QStringLiteral("Gold"), QStringLiteral("Silver"),
                              QStringLiteral("Crude Oil")};
    EXPECT_EQ(sequenceCardNames().mid(0, 4), dragged);
    settle();
    ASSERT_TRUE(waitUntil([&] { return sequenceCardNames().mid(0, 4) == dragged && cards->isDraggable(); }));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_exchange_settings_default_symbols")));

    // Read again from the server on a later visit: the flags and the order were stored.
    chooseTab(QStringLiteral("Add Exchange"));
    chooseTab(QStringLiteral("Default Symbol"));
    ASSERT_TRUE(waitUntil([&] {
        return findRow(pageTable(), {QStringLiteral("NSE"), QStringLiteral("Nifty 50")}) >= 0 &&
               !showsText(QStringLiteral("Loading..."));
    }));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("defaultSymbolExchange")), QStringLiteral("MCX")));
    ASSERT_TRUE(waitUntil([&] {
        cards = visibleNamedAs<exchange_settings::ExchangeSequenceCards>(QStringLiteral("exchangeSequenceCards"));
        return cards && sequenceCardNames().mid(0, 4) == dragged;
    })) << sequenceCardNames().mid(0, 4).join(u',').toStdString();
    EXPECT_TRUE(cardOf(QStringLiteral("Symbol 2 4"))->switchOn.value_or(false));
    EXPECT_FALSE(cardOf(QStringLiteral("Gold"))->switchOn.value_or(true));
    EXPECT_TRUE(cardOf(QStringLiteral("Silver"))->switchOn.value_or(false));
}

// One exchange's default symbols without a mouse: Tab reaches the cards, Down rings the next
// card, Right its "Watchlist" switch and Space flips it, Left and Space tick its checkbox, and
// Ctrl+Up moves the ringed card one place up, where the ring stays.
TEST_F(ExchangeSettingsJourney, DefaultSymbolCardsAreSwitchedTickedAndMovedByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    chooseTab(QStringLiteral("Default Symbol"));
    ASSERT_TRUE(waitUntil([&] {
        return findRow(pageTable(), {QStringLiteral("NSE"), QStringLiteral("Nifty 50")}) >= 0;
    }));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("defaultSymbolExchange")), QStringLiteral("MCX")));
    exchange_settings::ExchangeSequenceCards* cards = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        cards = visibleNamedAs<exchange_settings::ExchangeSequenceCards>(QStringLiteral("exchangeSequenceCards"));
        return cards && cards->isDraggable() &&
               sequenceCardNames().mid(0, 2) == QStringList{QStringLiteral("Gold"), QStringLiteral("Silver")};
    })) << sequenceCardNames().mid(0, 3).join(u',').toStdString();
    const auto cardOf = [&](const QString& name) -> std::optional<exchange_settings::ExchangeSequenceCards::Card> {
        for (const auto& card : cards->cards())
            if (card.name == name)
                return card;
        return std::nullopt;
    };
    ASSERT_TRUE(cardOf(QStringLiteral("Silver"))->switchOn.has_value());
    const bool silverOn = *cardOf(QStringLiteral("Silver"))->switchOn;
    const bool silverTicked = cardOf(QStringLiteral("Silver"))->checked.value_or(false);
    for (int press = 0; press < 60 && QApplication::focusWidget() != cards; ++press)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), cards) << "Tab reaches the cards";

    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return cardOf(QStringLiteral("Silver"))->switchOn == !silverOn; }))
        << "Space flips the ringed card's Watchlist switch";
    pressKey(Qt::Key_Left);
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return cardOf(QStringLiteral("Silver"))->checked.value_or(false) == !silverTicked; }))
        << "Space ticks the ringed card's checkbox";

    ASSERT_TRUE(waitUntil([&] { return cards->isDraggable(); }));
    QTest::keyClick(cards, Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] {
        return sequenceCardNames().mid(0, 2) == QStringList{QStringLiteral("Silver"), QStringLiteral("Gold")} &&
               cards->isDraggable();
    })) << sequenceCardNames().mid(0, 3).join(u',').toStdString();
    // The ring went up with the card: Ctrl+Down takes the same card back down.
    QTest::keyClick(cards, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] {
        return sequenceCardNames().mid(0, 2) == QStringList{QStringLiteral("Gold"), QStringLiteral("Silver")};
    })) << sequenceCardNames().mid(0, 3).join(u',').toStdString();
    EXPECT_EQ(QApplication::focusWidget(), cards);
}

// Default watchlist symbols reach the market watch: two NSE symbols switched on under "ALL" show
// on the market watch of a user who signs in after the session was reset by signing out (a user
// whose personal watchlist is still empty gets the defaults).
TEST_F(ExchangeSettingsJourney, NewDefaultWatchlistSymbolsShowInTheMarketWatchAfterAReset) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(waitForMarketRow(QStringLiteral("GOLD")));
    ASSERT_TRUE(waitForMarketRow(QStringLiteral("Nifty 50")));
    EXPECT_EQ(findRow(marketWatchTable(), {QStringLiteral("Reliance Industries")}), -1);

    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    chooseTab(QStringLiteral("Default Symbol"));
    ASSERT_TRUE(switchOnRelianceAndTcs());

    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(waitForMarketRow(QStringLiteral("Reliance Industries")));
    ASSERT_TRUE(waitForMarketRow(QStringLiteral("Tata Consultancy Services")));
    EXPECT_TRUE(waitForMarketRow(QStringLiteral("Nifty 50")));
    EXPECT_EQ(tableRows(marketWatchTable()).size(), 6);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_exchange_settings_defaults_in_market_watch")));
}

// The Market Timing tab: each exchange's slot days and times, an exchange switched off, and a
// slot deleted in the exchange's timing dialog, which the tab's cells follow.
// Add Exchange and Market Timing count the same exchanges: a deleted one (NCDEX) is in neither.
TEST_F(ExchangeSettingsJourney, MarketTimingsShowTheSlotsAndSwitchAnExchangeOff) {
    sandbox::setCatalogueWizardExchanges(sandbox(), true);
    // A Monday at 10:00 in India: NSE trades in its first slot (00:00 - 12:30).
    sandbox::TradingEngine::of(sandbox())->setClock([] { return QDateTime(QDate(2027, 1, 4), QTime(4, 30), Qt::UTC); });
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("FOREX")}), 0);
    const QString listed = visibleNamedAs<QLabel>(QStringLiteral("addExchangeRecordCount"))->text();
    EXPECT_LT(findRow(pageTable(), {QStringLiteral("NCDEX")}), 0) << "the deleted exchange is not listed";
    chooseTab(QStringLiteral("Market Timing"));
    ASSERT_TRUE(waitUntil([&] { return findRow(pageTable(), {QStringLiteral("FOREX")}) >= 0; }));
    EXPECT_EQ(visibleNamedAs<QLabel>(QStringLiteral("marketTimingRecordCount"))->text(), listed);
    EXPECT_EQ(listed, QStringLiteral("RECORD : 12"));
    // Columns: exchange, open days, timing slots, status, crypto, off / on.
    ASSERT_TRUE(waitUntil([&] {
        return cellAt(QStringLiteral("NSE"), QStringLiteral("MARKET TIMING SLOT")) == u"00:00 - 12:30, 12:30 - 23:59";
    })) << cellAt(QStringLiteral("NSE"), QStringLiteral("MARKET TIMING SLOT")).toStdString();
    EXPECT_EQ(cellAt(QStringLiteral("NSE"), QStringLiteral("OPEN DAYS")),
              QStringLiteral("Mon, Tue, Wed, Thu, Fri, Sat, Sun"));
    ASSERT_EQ(cellAt(QStringLiteral("MCX"), QStringLiteral("OFF / ON")), QStringLiteral("On"));
    EXPECT_EQ(cellAt(QStringLiteral("NSE"), QStringLiteral("STATUS")), QStringLiteral("OPEN"));

    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX")}), QStringLiteral("OFF / ON")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Market timing status updated.")));
    ASSERT_TRUE(waitUntil([&] { return cellAt(QStringLiteral("MCX"), QStringLiteral("OFF / ON")) == u"Off"; }));
    EXPECT_EQ(cellAt(QStringLiteral("NSE"), QStringLiteral("OFF / ON")), QStringLiteral("On"));

    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("NSE")}),
                              QStringLiteral("EXCHANGE NAME"),
                              [&] { return dialogTitles().contains(QStringLiteral("Market Timing - NSE")); }));
    ASSERT_TRUE(waitUntil([&] {
        return visibleCount(QStringLiteral("exchangeSlotCard")) == 2 &&
               visibleNamed(QStringLiteral("exchangeSlotDelete"), topDialog());
    }));
    click(visibleNamed(QStringLiteral("exchangeSlotDelete"), topDialog()));
    ASSERT_TRUE(waitForToast(QStringLiteral("Session slot deleted.")));
    ASSERT_TRUE(waitUntil([&] { return visibleCount(QStringLiteral("exchangeSlotCard")) == 1; }));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_exchange_settings_market_timing")));
    ASSERT_TRUE(closeTopDialog());
    ASSERT_TRUE(waitUntil([&] {
        return cellAt(QStringLiteral("NSE"), QStringLiteral("MARKET TIMING SLOT")) == u"12:30 - 23:59";
    })) << cellAt(QStringLiteral("NSE"), QStringLiteral("MARKET TIMING SLOT")).toStdString();
    // The status is the market status saved for NSE, which a slot taken away leaves as it was
    // (the edit forms fill from it and send it back).
    EXPECT_EQ(cellAt(QStringLiteral("NSE"), QStringLiteral("STATUS")), QStringLiteral("OPEN"));
}

// Allow Trade for some symbols of one exchange: its symbols all start ticked, two are kept and
// blocked, and "Back" returns to the exchanges.
TEST_F(ExchangeSettingsJourney, AllowTradeIsSetForTwoSymbolsOfAnExchange) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    chooseTab(QStringLiteral("Allow Trade"));
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX")}), QStringLiteral("EXCHANGE"),
                              [&] { return visibleNamed(QStringLiteral("tradeDetailTitle")) != nullptr; }));
    EXPECT_TRUE(showsText(QStringLiteral("Trade Settings  (MCX)")));
    // Columns: tick, symbol, market price type, updated on, updated by.
    const auto ticked = [&] {
        int n = 0;
        const int tick = columnOf(pageTable(), QString());
        for (const QStringList& row : tableRows(pageTable()))
            n += row.value(tick) == u"\u2611" ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() == 120 && ticked() == 120; }))
        << tableRows(pageTable()).size();
    EXPECT_EQ(cellAt(QStringLiteral("Gold"), QStringLiteral("MARKET PRICE TYPE")), QStringLiteral("Full"));
    ASSERT_TRUE(tickAll());
    EXPECT_EQ(ticked(), 0);
    for (const char* symbol : {"Gold", "Silver"})
        ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QLatin1String(symbol)}), QString()));
    EXPECT_EQ(ticked(), 2);
    auto* attribute = visibleNamedAs<AppRadioGroup>(QStringLiteral("exchangeAttributeChoice"));
    ASSERT_NE(attribute, nullptr);
    EXPECT_TRUE(clickAt(attribute, attribute->optionRect(2).center().toPoint()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Update")));
    ASSERT_TRUE(waitUntil([&] {
        return cellAt(QStringLiteral("Gold"), QStringLiteral("MARKET PRICE TYPE")) == u"Block" &&
               cellAt(QStringLiteral("Silver"), QStringLiteral("MARKET PRICE TYPE")) == u"Block";
    })) << cellAt(QStringLiteral("Gold"), QStringLiteral("MARKET PRICE TYPE")).toStdString();
    EXPECT_EQ(cellAt(QStringLiteral("Crude Oil"), QStringLiteral("MARKET PRICE TYPE")), QStringLiteral("Full"));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_exchange_settings_trade_detail")));

    click(visibleNamed(QStringLiteral("tradeDetailBack")));
    ASSERT_TRUE(waitUntil([&] { return findRow(pageTable(), {QStringLiteral("COMEX")}) >= 0; }));
    EXPECT_EQ(visibleNamed(QStringLiteral("tradeDetailTitle")), nullptr);
}

// An administrator adds a symbol to an exchange, sees it listed, and deletes it with a remark. The
// Segment and Exchange dropdowns are chosen one right after the other, while the first list still
// closes and the "Select an exchange." toast is on screen.
TEST_F(ExchangeSettingsJourney, AnAdministratorAddsASymbolSeesItListedAndDeletesIt) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    chooseTab(QStringLiteral("Add Symbol"));
    ASSERT_TRUE(waitUntil([&] { return findRow(pageTable(), {QStringLiteral("NIFTY")}) >= 0; }));

    // Checked in order before anything is asked.
    ASSERT_TRUE(clickButton(QStringLiteral("Add")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Select an exchange.")));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("newSymbolSegment")), QStringLiteral("MCX")));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("newSymbolExchange")), QStringLiteral("MCX")));
    ASSERT_TRUE(typeInto(QStringLiteral("newSymbolEdit"), QStringLiteral("ZINC,MINI")));
    EXPECT_EQ(visibleNamedAs<QLineEdit>(QStringLiteral("newSymbolEdit"))->text(), QStringLiteral("ZINCMINI"));
    ASSERT_TRUE(typeInto(QStringLiteral("newSymbolTitleEdit"), QStringLiteral("Zinc Mini")));
    ASSERT_TRUE(typeInto(QStringLiteral("newSymbolLotEdit"), QString()));
    ASSERT_TRUE(clickButton(QStringLiteral("Add")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Lot size must be greater than 0.")));
    ASSERT_TRUE(typeInto(QStringLiteral("newSymbolLotEdit"), QStringLiteral("5")));
    ASSERT_TRUE(clickButton(QStringLiteral("Add")));
    ASSERT_TRUE(confirm(QStringLiteral("Confirm Add")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Symbol created.")));
    // The form starts again for any exchange; a search finds the new symbol at the end of the list.
    ASSERT_TRUE(typeInto(QStringLiteral("addSymbolSearchEdit"), QStringLiteral("ZINC")));
    // Columns: exchange, symbol, title, description, lot size, status, watchlist, allow trade, action.
    ASSERT_TRUE(waitUntil([&] { return findRow(pageTable(), {QStringLiteral("ZINCMINI")}) >= 0; }));
    EXPECT_EQ(cellAt(QStringLiteral("ZINCMINI"), QStringLiteral("TITLE")), QStringLiteral("Zinc Mini"));
    EXPECT_EQ(cellAt(QStringLiteral("ZINCMINI"), QStringLiteral("LOT SIZE")), QStringLiteral("5"));
    EXPECT_TRUE(visibleNamedAs<QLineEdit>(QStringLiteral("newSymbolEdit"))->text().isEmpty());
    EXPECT_EQ(visibleNamedAs<QLineEdit>(QStringLiteral("newSymbolLotEdit"))->text(), QStringLiteral("1"));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_exchange_settings_add_symbol")));

    // Edited from the row's left half: the list reloads with the saved lot size.
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("ZINCMINI")}), QStringLiteral("ACTION"),
                          Qt::LeftButton, 0.2));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Symbol Edit - ZINCMINI")));
    // A save the server refuses keeps the dialog open with what was typed.
    ASSERT_TRUE(typeInto(QStringLiteral("symbolEditLotSizeEdit"), QStringLiteral("0"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), topDialog()));
    ASSERT_TRUE(waitForToast(QStringLiteral("Lot size must be at least 1.")));
    settle();
    ASSERT_TRUE(dialogTitles().contains(QStringLiteral("Symbol Edit - ZINCMINI")));
    ASSERT_TRUE(typeInto(QStringLiteral("symbolEditLotSizeEdit"), QStringLiteral("10"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), topDialog()));
    ASSERT_TRUE(waitForToast(QStringLiteral("Symbol settings updated.")));
    ASSERT_TRUE(waitUntil([&] {
        return dialogTitles().isEmpty() && cellAt(QStringLiteral("ZINCMINI"), QStringLiteral("LOT SIZE")) == u"10";
    })) << cellAt(QStringLiteral("ZINCMINI"), QStringLiteral("LOT SIZE")).toStdString();

    // Deleted from its right half.
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("ZINCMINI")}), QStringLiteral("ACTION"),
                          Qt::LeftButton, 0.8));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Delete Symbol")));
    EXPECT_TRUE(showsText(QStringLiteral("Delete ZINCMINI?"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Delete"), topDialog()));
    ASSERT_TRUE(waitForToast(QStringLiteral("Enter a remark for deleting this symbol.")));
    ASSERT_FALSE(dialogTitles().isEmpty());
    ASSERT_TRUE(typeInto(QStringLiteral("symbolDeleteRemarkEdit"), QStringLiteral("listed by mistake"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Delete"), topDialog()));
    ASSERT_TRUE(
        waitUntil([&] { return dialogTitles().isEmpty() && showsText(QStringLiteral("No matching records")); }));
}

} // namespace
} // namespace brakenvale::test
