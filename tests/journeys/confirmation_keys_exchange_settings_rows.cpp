// The questions of the exchange administration and of the symbols' date settings, each answered by
// Enter as a super administrator meets them.
#include "tests/journeys/confirmation_journey.h"
#include "tests/journeys/exchange_settings_steps.h"

#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QPoint>
#include <QTime>
#include <QTimeZone>

#include <memory>

namespace brakenvale::test {
namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// Seconds east of UTC: 5 * 3600 + 1800 = 19800, or 5 hours 30 minutes. The same offset picks the
// calendar day and places the opening hour on it in seedHoliday, so the two agree on which day it
// is.
constexpr int kIndiaOffset = 5 * 3600 + 1800;

// Scans the catalogue for an exact, case-sensitive name and answers 0 when none matches. The
// callers use the result directly, without testing for 0, so the names passed in must be spelt as
// the catalogue has them.
qint64 exchangeIdOf(const QString& name) {
    for (const sandbox::CatalogueExchange& e : sandbox::catalogueExchanges())
        if (e.name == name)
            return e.id;
    return 0;
}

// An exchange as the administration's list answers it now.
QJsonObject exchangeRecord(JourneyTest& j, const QString& name) {
    // The records are asked of the desk afresh on each call, so a waitUntil around this function
    // sees a change as soon as the sandbox holds it.
    for (const QJsonObject& record : sandbox::exchangeAdminDesk(j.sandbox())->exchangeRecords(j.sandbox()))
        if (record.value(QLatin1String("name")).toString() == name)
            return record;
    // An empty object stands for "no such exchange". Reading a key of it gives an empty string or
    // false rather than an error, so the checks can poll through a missing record.
    return {};
}

// A holiday on `exchange` a week ahead, 10:00 to 14:00 in India, as another administrator left it.
void seedHoliday(JourneyTest& j, const QString& exchange, const QString& name) {
    // The desk is changed in place through this pointer, with no request and no page involved. The
    // rows that seed do so before they open the Holiday Settings tab.
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(j.sandbox());
    // The day is counted in India's calendar, not UTC's. At 20:00 UTC on the 1st it is already
    // 01:30 on the 2nd in India, so the holiday falls on the 9th, not the 8th.
    const QDate day = QDateTime::currentDateTimeUtc().toOffsetFromUtc(kIndiaOffset).date().addDays(7);
    // 10:00 at +05:30 is stored as 04:30 UTC; the 4 * 3600 = 14400 seconds added below end it at
    // 08:30 UTC, which is 14:00 in India.
    const QDateTime start = QDateTime(day, QTime(10, 0), Qt::OffsetFromUTC, kIndiaOffset).toUTC();
    // nextId++ gives the holiday the current id and moves the counter on, so holidays seeded one
    // after another, even with the same name, get different ids.
    desk->holidays.append({desk->nextId++, exchangeIdOf(exchange), name, start, start.addSecs(4 * 3600)});
}

// Operations → Exchange Settings, once its exchanges are listed.
AssertionResult openExchangeSettings(JourneyTest& j) {
    if (auto opened = j.openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}); !opened)
        return opened;
    // The MCX row serves as the sign that the list has loaded. A negative row number means it did
    // not appear in time.
    if (j.waitForRow({QStringLiteral("MCX")}) < 0)
        return AssertionFailure() << "no exchanges listed";
    return AssertionSuccess();
}

// The Holiday Settings tab once it lists `rows` holidays.
AssertionResult openHolidays(JourneyTest& j, int rows) {
    if (auto opened = openExchangeSettings(j); !opened)
        return opened;
    if (auto chosen = chooseExchangeSettingsTab(j, QStringLiteral("Holiday Settings")); !chosen)
        return chosen;
    // With no holidays the tab is recognised by its text instead of by a row count, since a table
    // with zero rows could also be one that is still loading.
    if (rows == 0)
        return j.waitForText(QStringLiteral("No data found"));
    // The table is looked up again on each poll and tested for null before its rows are read. The
    // count must match exactly, so a caller passes the number of holidays it has seeded; the desk
    // is expected to start with none.
    if (!waitUntil([&] { return j.pageTable() && JourneyTest::tableRows(j.pageTable()).size() == rows; }))
        return AssertionFailure() << "the holidays never list " << rows << " rows";
    return AssertionSuccess();
}

// The Edit Exchange dialog of `exchange` from its row's left action, once its slots show.
AssertionResult openEditExchange(JourneyTest& j, const QString& exchange) {
    if (auto opened = openExchangeSettings(j); !opened)
        return opened;
    // openExchangeSettings waited for MCX only, so the row of the exchange asked for gets its own
    // wait before it is clicked.
    const int row = j.waitForRow({exchange});
    if (row < 0)
        return AssertionFailure() << "no row " << exchange.toStdString();
    // The ACTION cell holds more than one action; 0.2 places the click a fifth of the way across
    // it, on the left one.
    if (auto clicked = JourneyTest::clickCell(j.pageTable(), row, QStringLiteral("ACTION"), Qt::LeftButton, 0.2);
        !clicked)
        return clicked;
    if (auto shown = j.waitForDialog(QStringLiteral("Edit Exchange")); !shown)
        return shown;
    // Waiting for a slot card here, inside the top dialog, lets callers look up a card straight
    // away with visibleNamed, without a wait of their own.
    if (!j.waitForNamed(QStringLiteral("exchangeSlotCard"), j.topDialog()))
        return AssertionFailure() << "no slot of " << exchange.toStdString() << " shows";
    return AssertionSuccess();
}

// The slot of `exchange` that starts at `start`, as the sandbox holds it.
std::optional<sandbox::ExchangeAdminDesk::Slot> slotOf(JourneyTest& j, const QString& exchange, const QString& start) {
    // Start times are compared as text, so "18:00" must be written just as the desk stores it. The
    // result is a copy of the first match: polling for a change means calling this again, not
    // looking at an earlier result.
    for (const sandbox::ExchangeAdminDesk::Slot& slot : sandbox::exchangeAdminDesk(j.sandbox())->slots)
        if (slot.exchangeId == exchangeIdOf(exchange) && slot.startTime == start)
            return slot;
    return std::nullopt;
}

// Returns the list by value, so each call is a snapshot and a wait has to call it anew. The checks
// establish the size before they use first(), which needs a list that is not empty.
QList<sandbox::ExchangeAdminDesk::Holiday> holidays(JourneyTest& j) {
    return sandbox::exchangeAdminDesk(j.sandbox())->holidays;
}

// What the Date Settings question is about: the symbol ticked and the expiry picked for it.
struct DatesAsked {
    // Read from the table while the question is being prepared, as the row that gets ticked is
    // whichever MCX symbol is found, not one fixed here.
    QString symbol;
    QDate expiry;
};

// Each row pairs two steps. The first drives the page up to the click that raises the question and
// returns; the second runs once it is answered and checks the outcome, as a rule in the sandbox
// first and then on the page. The second text tells apart questions raised from the same place,
// such as "save" and "update" of eedSlotCard.
QList<ConfirmationRow> exchangeSettingsQuestions() {
    // Both steps of the Date Settings row hold a copy of this pointer, so what the first writes
    // the second reads. Capturing the struct by value would give each step its own, and capturing
    // a local by reference would leave it dangling once this function returns.
    auto dates = std::make_shared<DatesAsked>();
    return {
        {"AddExchangeTab::addExchange", "", "superadmin", "Confirm",
         [](JourneyTest& j) -> AssertionResult {
             if (auto opened = openExchangeSettings(j); !opened)
                 return opened;
             // Each pair is a field's object name and the text for it. The loop ends at the first
             // field that can't be filled, so the failure reported is the one that came first.
             for (const auto& [field, text] :
                  {std::pair{"exchangeNameEdit", "KOLKATA METALS"}, std::pair{"exchangeSequenceEdit", "9"},
                   std::pair{"exchangeOpenTimeEdit", "09:15"}, std::pair{"exchangeCloseTimeEdit", "17:00"},
                   std::pair{"exchangeTradeStartEdit", "09:00"}})
                 if (auto typed = j.typeInto(QLatin1String(field), QLatin1String(text)); !typed)
                     return typed;
             // The suffix completes the check box's object name, for example "exchangeDayMON".
             // Saturday and Sunday are left alone.
             for (const char* day : {"MON", "TUE", "WED", "THU", "FRI"}) {
                 auto* box = j.visibleNamedAs<QCheckBox>(QStringLiteral("exchangeDay") + QLatin1String(day));
                 if (!box)
                     return AssertionFailure() << "no day " << day;
                 // A click toggles, so this ticks the day only because the form starts with the
                 // day unticked.
                 JourneyTest::click(box);
             }
             return j.clickButton(QStringLiteral("Add"));
         },
         [](JourneyTest& j) -> AssertionResult {
             // The record has to exist before its close is compared, or a slow save would be
             // reported as a wrong close time.
             if (!waitUntil([&] { return !exchangeRecord(j, QStringLiteral("KOLKATA METALS")).isEmpty(); }))
                 return AssertionFailure() << "the sandbox holds no exchange KOLKATA METALS";
             if (exchangeRecord(j, QStringLiteral("KOLKATA METALS")).value(QLatin1String("close_time")).toString() !=
                 u"17:00")
                 return AssertionFailure() << "the exchange was created without its close";
             // The sandbox holding the exchange does not show that the page reloaded its list;
             // that needs a wait of its own.
             if (j.waitForRow({QStringLiteral("KOLKATA METALS")}) < 0)
                 return AssertionFailure() << "the list does not show the new exchange";
             return AssertionSuccess();
         }},
        {"AddSymbolTab::addSymbol", "", "superadmin", "Confirm",
         [](JourneyTest& j) -> AssertionResult {
             if (auto opened = openExchangeSettings(j); !opened)
                 return opened;
             if (auto chosen = chooseExchangeSettingsTab(j, QStringLiteral("Add Symbol")); !chosen)
                 return chosen;
             // A listed symbol shows that the tab has loaded its data before the form is filled
             // in.
             if (j.waitForRow({QStringLiteral("NIFTY")}) < 0)
                 return AssertionFailure() << "no symbols listed";
             if (auto chosen =
                     j.chooseFromDropdown(j.visibleNamed(QStringLiteral("newSymbolSegment")), QStringLiteral("MCX"));
                 !chosen)
                 return chosen;
             if (auto chosen =
                     j.chooseFromDropdown(j.visibleNamed(QStringLiteral("newSymbolExchange")), QStringLiteral("MCX"));
                 !chosen)
                 return chosen;
             for (const auto& [field, text] :
                  {std::pair{"newSymbolEdit", "ZINCMINI"}, std::pair{"newSymbolTitleEdit", "Zinc Mini"},
                   std::pair{"newSymbolLotEdit", "5"}})
                 if (auto typed = j.typeInto(QLatin1String(field), QLatin1String(text)); !typed)
                     return typed;
             return j.clickButton(QStringLiteral("Add"));
         },
         [](JourneyTest& j) -> AssertionResult {
             // Looks through the symbols created so far on each call. The optional lets the wait
             // below tell "not created yet" from a symbol with wrong values.
             const auto created = [&]() -> std::optional<QJsonObject> {
                 for (const QJsonObject& made : sandbox::symbolSettingsDesk(j.sandbox())->createdSymbols)
                     if (made.value(QLatin1String("symbol")).toString() == u"ZINCMINI")
                         return made;
                 return std::nullopt;
             };
             if (!waitUntil([&] { return created().has_value(); }))
                 return AssertionFailure() << "the sandbox holds no symbol ZINCMINI";
             // The wait above makes sure created() has a value here. The lot size must have been
             // saved as a number: toInt() on a JSON string gives 0, so a "5" kept as text would
             // fail this comparison.
             if (created()->value(QLatin1String("exchange_id")).toInteger() != exchangeIdOf(QStringLiteral("MCX")) ||
                 created()->value(QLatin1String("lot_size")).toInt() != 5)
                 return AssertionFailure() << "ZINCMINI was created off MCX or without its lot size";
             // The form starts again once the symbol is created.
             if (!waitUntil([&] { return j.fieldText(QStringLiteral("newSymbolEdit")).isEmpty(); }))
                 return AssertionFailure() << "the form still holds the created symbol";
             return AssertionSuccess();
         }},
        {"ExchangeSwitchTab::submit", "", "superadmin", "Confirm",
         [](JourneyTest& j) -> AssertionResult {
             if (auto opened = openExchangeSettings(j); !opened)
                 return opened;
             if (auto chosen = chooseExchangeSettingsTab(j, QStringLiteral("High Low Between Trade Limit")); !chosen)
                 return chosen;
             // A function rather than a stored number, so the row is found again at each use and
             // stays right if the table is reloaded or reordered in between.
             const auto mcx = [&] { return JourneyTest::findRow(j.pageTable(), {QStringLiteral("MCX")}); };
             // Starting from a seen "No" is what gives the later "Yes" its meaning: without it, a
             // limit that was on already would pass as switched.
             if (!waitUntil([&] {
                     return mcx() >= 0 && JourneyTest::cell(j.pageTable(), mcx(),
                                                            QStringLiteral("BETWEEN HIGH & LOW LIMIT PLACE")) == u"No";
                 }))
                 return AssertionFailure() << "MCX's high and low limit never shows";
             // The tick column has an empty heading, so an empty QString names it.
             if (auto ticked = JourneyTest::clickCell(j.pageTable(), mcx(), QString()); !ticked)
                 return ticked;
             return j.clickButton(QStringLiteral("Update"));
         },
         [](JourneyTest& j) -> AssertionResult {
             // A missing record or key anywhere along this chain ends as false, so the wait simply
             // goes on until the setting is there and true.
             const auto saved = [&] {
                 return exchangeRecord(j, QStringLiteral("MCX"))
                     .value(QLatin1String("settings"))
                     .toObject()
                     .value(QLatin1String("high_low_trade_limit"))
                     .toBool();
             };
             if (!waitUntil(saved))
                 return AssertionFailure() << "the sandbox holds MCX's high and low limit off";
             // Read once and without waiting, after MCX's change has arrived. It catches an update
             // that is applied to more than the ticked row.
             if (exchangeRecord(j, QStringLiteral("NSE"))
                     .value(QLatin1String("settings"))
                     .toObject()
                     .value(QLatin1String("high_low_trade_limit"))
                     .toBool())
                 return AssertionFailure() << "NSE, not ticked, was switched too";
             // Waits for the row itself to change from No to Yes, finding it again on each poll in
             // case the table is filled anew after the update.
             if (!waitUntil([&] {
                     return JourneyTest::cell(j.pageTable(),
                                              JourneyTest::findRow(j.pageTable(), {QStringLiteral("MCX")}),
                                              QStringLiteral("BETWEEN HIGH & LOW LIMIT PLACE")) == u"Yes";
                 }))
                 return AssertionFailure() << "MCX's row does not read Yes";
             return AssertionSuccess();
         }},
        {"ExchangeSwitchTab::submitDetail", "", "superadmin", "Confirm",
         [](JourneyTest& j) -> AssertionResult {
             if (auto opened = openExchangeSettings(j); !opened)
                 return opened;
             if (auto chosen = chooseExchangeSettingsTab(j, QStringLiteral("Allow Trade")); !chosen)
                 return chosen;
             if (j.waitForRow({QStringLiteral("MCX")}) < 0)
                 return AssertionFailure() << "no MCX row";
             // The last argument tells clickLinkCell when the link has worked: once the title of
             // the exchange's detail is visible. From then on pageTable() is expected to be the
             // table of symbols, not of exchanges.
             if (auto opened =
                     j.clickLinkCell(j.pageTable(), JourneyTest::findRow(j.pageTable(), {QStringLiteral("MCX")}),
                                     QStringLiteral("EXCHANGE"),
                                     [&] { return j.visibleNamed(QStringLiteral("tradeDetailTitle")) != nullptr; });
                 !opened)
                 return opened;
             // Every symbol of the exchange starts ticked; all are unticked and Gold alone ticked.
             const auto ticked = [&] {
                 // Counts the rows whose tick cell shows the checked box character U+2611. value()
                 // gives an empty string for a column out of range, so a table without a tick
                 // column counts as 0 instead of failing on the index.
                 int n = 0;
                 const int tick = JourneyTest::columnOf(j.pageTable(), QString());
                 for (const QStringList& row : JourneyTest::tableRows(j.pageTable()))
                     n += row.value(tick) == u"\u2611" ? 1 : 0;
                 return n;
             };
             // Both conditions matter: the number of rows shows that the whole list is there, the
             // number of ticks that its starting state has been applied. The 120 is tied to the
             // symbols the sandbox lists for MCX and changes with them.
             if (!waitUntil([&] { return JourneyTest::tableRows(j.pageTable()).size() == 120 && ticked() == 120; }))
                 return AssertionFailure() << "MCX's symbols never show ticked";
             // With all rows ticked, this goes the other way and clears them, which takes the
             // count from 120 to 0. It therefore has to come after the wait above.
             if (auto unticked = tickEveryRow(j); !unticked)
                 return unticked;
             if (auto one = JourneyTest::clickCell(
                     j.pageTable(), JourneyTest::findRow(j.pageTable(), {QStringLiteral("Gold")}), QString());
                 !one)
                 return one;
             // Confirms the selection before it is sent. Were the clearing to fail, the click on
             // Gold would have unticked it, leaving 119 ticks instead of 1.
             if (ticked() != 1)
                 return AssertionFailure() << ticked() << " symbols ticked, not Gold alone";
             auto* attribute = j.visibleNamedAs<AppRadioGroup>(QStringLiteral("exchangeAttributeChoice"));
             if (!attribute)
                 return AssertionFailure() << "no market price type choice";
             // Options count from 0, so 2 is the third one, which the check expects to be saved as
             // "BLOCK". The click goes to the middle of that option's rectangle within the group.
             if (auto block = JourneyTest::clickAt(attribute, attribute->optionRect(2).center().toPoint()); !block)
                 return block;
             return j.clickButton(QStringLiteral("Update"));
         },
         [](JourneyTest& j) -> AssertionResult {
             // The catalogue is searched by "GOLD", while the table writes the same symbol as
             // "Gold".
             const sandbox::CatalogueSymbol* gold = sandbox::catalogueSymbolByName(QStringLiteral("GOLD"));
             const sandbox::CatalogueSymbol* silver = sandbox::catalogueSymbolByName(QStringLiteral("SILVER"));
             if (!gold || !silver)
                 return AssertionFailure() << "no GOLD or SILVER in the catalogue";
             sandbox::SymbolSettingsDesk* desk = sandbox::symbolSettingsDesk(j.sandbox());
             // The record is fetched by id on each poll; one fetched before the loop would go on
             // showing the state from before the update.
             if (!waitUntil([&] {
                     return desk->record(gold->id).value(QLatin1String("trade_attribute")).toString() == u"BLOCK";
                 }))
                 return AssertionFailure() << "the sandbox holds Gold's trading unblocked";
             // Silver stands for the 119 symbols that were unticked. It is read only after Gold's
             // change has arrived, so the update has already reached the sandbox.
             if (desk->record(silver->id).value(QLatin1String("trade_attribute")).toString() == u"BLOCK")
                 return AssertionFailure() << "Silver, not ticked, was blocked too";
             // The page words the value differently from the sandbox: "Block" in the table for the
             // stored "BLOCK".
             if (!waitUntil([&] {
                     return JourneyTest::cell(j.pageTable(),
                                              JourneyTest::findRow(j.pageTable(), {QStringLiteral("Gold")}),
                                              QStringLiteral("MARKET PRICE TYPE")) == u"Block";
                 }))
                 return AssertionFailure() << "Gold's row does not read Block";
             return AssertionSuccess();
         }},
        {"HolidaySettingsTab::bulkDelete", "", "superadmin", "Confirm",
         [](JourneyTest& j) -> AssertionResult {
             // Two holidays to delete and one to keep. The two share a name, so the exchange is
             // what tells their rows apart, and the third has a name of its own by which the check
             // knows the survivor.
             seedHoliday(j, QStringLiteral("MCX"), QStringLiteral("Holi"));
             seedHoliday(j, QStringLiteral("NSE"), QStringLiteral("Holi"));
             seedHoliday(j, QStringLiteral("COMEX"), QStringLiteral("Thanksgiving"));
             if (auto opened = openHolidays(j, 3); !opened)
                 return opened;
             // Each row is found just before its click. Ticking both makes this a bulk deletion of
             // two out of three.
             for (const QString& exchange : {QStringLiteral("MCX"), QStringLiteral("NSE")})
                 if (auto ticked = JourneyTest::clickCell(j.pageTable(),
                                                          JourneyTest::findRow(j.pageTable(), {exchange}), QString());
                     !ticked)
                     return ticked;
             return j.clickButton(QStringLiteral("Bulk Delete"));
         },
         [](JourneyTest& j) -> AssertionResult {
             // 3 seeded less 2 ticked leaves 1. Only then is first() below certain to have an
             // element.
             if (!waitUntil([&] { return holidays(j).size() == 1; }))
                 return AssertionFailure() << "the sandbox holds " << holidays(j).size() << " holidays, not 1";
             if (holidays(j).first().name != u"Thanksgiving")
                 return AssertionFailure() << "the holiday not ticked was deleted";
             if (!waitUntil([&] { return JourneyTest::tableRows(j.pageTable()).size() == 1; }))
                 return AssertionFailure() << "the list still shows the deleted holidays";
             return AssertionSuccess();
         }},
        {"eedSlotCard", "save", "superadmin", "Confirm",
         [](JourneyTest& j) -> AssertionResult {
             if (auto opened = openEditExchange(j, QStringLiteral("MCX")); !opened)
                 return opened;
             if (auto added = j.clickButton(QStringLiteral("Add Slot +"), j.topDialog()); !added)
                 return added;
             // The unsaved slot has a card with a name of its own, exchangeNewSlotCard. Typing and
             // clicking are confined to it, because the cards of saved slots in the same dialog
             // have fields with the same object names.
             QWidget* fresh = j.waitForNamed(QStringLiteral("exchangeNewSlotCard"), j.topDialog());
             if (!fresh)
                 return AssertionFailure() << "no new slot's card";
             for (const auto& [field, text] :
                  {std::pair{"exchangeSlotStartEdit", "18:00"}, std::pair{"exchangeSlotEndEdit", "20:30"},
                   std::pair{"exchangeSlotTradeStartEdit", "18:00"}})
                 if (auto typed = j.typeInto(QLatin1String(field), QLatin1String(text), fresh); !typed)
                     return typed;
             // The day boxes are told apart by their label here, "Mon", whereas the slot is saved
             // with "MON". If no box were labelled so, the check of openDays would show it.
             for (QCheckBox* day : fresh->findChildren<QCheckBox*>())
                 if (day->text() == u"Mon")
                     JourneyTest::click(day);
             return j.clickButton(QStringLiteral("Save"), fresh);
         },
         [](JourneyTest& j) -> AssertionResult {
             if (!waitUntil([&] { return slotOf(j, QStringLiteral("MCX"), QStringLiteral("18:00")).has_value(); }))
                 return AssertionFailure() << "the sandbox holds no slot of MCX from 18:00";
             // The wait above has just seen this slot, so the optional can be dereferenced. The
             // copy keeps both comparisons and the message on the same state.
             const sandbox::ExchangeAdminDesk::Slot slot = *slotOf(j, QStringLiteral("MCX"), QStringLiteral("18:00"));
             if (slot.endTime != u"20:30" || slot.openDays != u"MON")
                 return AssertionFailure() << "the slot was saved as " << slot.openDays.toStdString() << " to "
                                           << slot.endTime.toStdString();
             // The new slot's card gives way to the slot's own, beside the one MCX had.
             const auto cards = [&] {
                 // Hidden cards are left out, since findChildren returns them as well and a card
                 // on its way out would raise the count.
                 int shown = 0;
                 for (QWidget* card : j.topDialog()->findChildren<QWidget*>(QStringLiteral("exchangeSlotCard")))
                     shown += card->isVisible() ? 1 : 0;
                 return shown;
             };
             // The order of the conditions matters: topDialog() is tested first because cards()
             // dereferences it. The 2 is MCX's one earlier slot plus the new one, and the new
             // slot's card must be gone as well.
             if (!waitUntil([&] {
                     return j.topDialog() && !j.visibleNamed(QStringLiteral("exchangeNewSlotCard"), j.topDialog()) &&
                            cards() == 2;
                 }))
                 return AssertionFailure() << "the dialog does not show the saved slot";
             return AssertionSuccess();
         }},
        {"eedSlotCard", "update", "superadmin", "Confirm",
         [](JourneyTest& j) -> AssertionResult {
             if (auto opened = openEditExchange(j, QStringLiteral("NSE")); !opened)
                 return opened;
             QWidget* first = j.visibleNamed(QStringLiteral("exchangeSlotCard"), j.topDialog());
             // Makes sure that the card found is the slot from 00:00 before it is edited, as the
             // check looks the slot up by that start.
             if (j.fieldText(QStringLiteral("exchangeSlotStartEdit"), first) != u"00:00")
                 return AssertionFailure() << "NSE's first slot does not start at 00:00";
             // The new end, 12:00, stays ahead of NSE's second slot, which starts at 12:30, so the
             // two slots don't overlap. Typing is limited to the first card because the second has
             // a field of the same name.
             if (auto typed = j.typeInto(QStringLiteral("exchangeSlotEndEdit"), QStringLiteral("12:00"), first); !typed)
                 return typed;
             return j.clickButton(QStringLiteral("Update"), first);
         },
         [](JourneyTest& j) -> AssertionResult {
             // Only the end was edited, so the start still identifies the slot. The optional is
             // tested before its end is read, which lets the wait go on if the slot is absent for
             // a moment.
             if (!waitUntil([&] {
                     const auto slot = slotOf(j, QStringLiteral("NSE"), QStringLiteral("00:00"));
                     return slot && slot->endTime == u"12:00";
                 }))
                 return AssertionFailure() << "the sandbox holds NSE's first slot unchanged";
             if (slotOf(j, QStringLiteral("NSE"), QStringLiteral("12:30"))->endTime != u"23:59")
                 return AssertionFailure() << "NSE's second slot changed too";
             // The card is looked up again on each poll instead of through the earlier pointer,
             // which would not survive if the dialog rebuilt its cards after the save.
             if (!waitUntil([&] {
                     return j.topDialog() &&
                            j.fieldText(QStringLiteral("exchangeSlotEndEdit"),
                                        j.visibleNamed(QStringLiteral("exchangeSlotCard"), j.topDialog())) == u"12:00";
                 }))
                 return AssertionFailure() << "the slot's card does not show its new end";
             return AssertionSuccess();
         }},
        {"openEditExchangeDialog", "", "superadmin", "Confirm",
         [](JourneyTest& j) -> AssertionResult {
             if (auto opened = openEditExchange(j, QStringLiteral("COMEX")); !opened)
                 return opened;
             if (auto typed =
                     j.typeInto(QStringLiteral("exchangeEditCloseTimeEdit"), QStringLiteral("22:00"), j.topDialog());
                 !typed)
                 return typed;
             // The exchange's own "Update", beside its name (each slot has one too).
             QWidget* update = j.visibleNamed(QStringLiteral("exchangeEditUpdate"), j.topDialog());
             // click() reports nothing back, so a missing button has to be caught here.
             if (!update)
                 return AssertionFailure() << "no Update for the exchange";
             JourneyTest::click(update);
             return AssertionSuccess();
         },
         [](JourneyTest& j) -> AssertionResult {
             if (!waitUntil([&] {
                     return exchangeRecord(j, QStringLiteral("COMEX")).value(QLatin1String("close_time")).toString() ==
                            u"22:00";
                 }))
                 return AssertionFailure() << "the sandbox holds COMEX's old close";
             // No titles left means that the question and the edit dialog beneath it have both
             // closed. Updating the exchange ends the dialog, whereas the slot rows expect it to
             // stay open after a save.
             if (!waitUntil([&] { return j.dialogTitles().isEmpty(); }))
                 return AssertionFailure() << "the edit dialog stays open after the update";
             return AssertionSuccess();
         }},
        {"openDeleteHolidayDialog", "", "superadmin", "Delete Holiday",
         [](JourneyTest& j) -> AssertionResult {
             // Both holidays have the same name and time, so a deletion that went by name instead
             // of by holiday would remove the two and fail the check.
             seedHoliday(j, QStringLiteral("MCX"), QStringLiteral("Holi"));
             seedHoliday(j, QStringLiteral("NSE"), QStringLiteral("Holi"));
             if (auto opened = openHolidays(j, 2); !opened)
                 return opened;
             // 0.8 places the click on the right of the cell, on the delete action; the update row
             // uses 0.2 in the same column to edit.
             return JourneyTest::clickCell(j.pageTable(), JourneyTest::findRow(j.pageTable(), {QStringLiteral("MCX")}),
                                           QStringLiteral("ACTIONS"), Qt::LeftButton, 0.8);
         },
         [](JourneyTest& j) -> AssertionResult {
             if (!waitUntil([&] { return holidays(j).size() == 1; }))
                 return AssertionFailure() << "the sandbox holds " << holidays(j).size() << " holidays, not 1";
             // The count alone would also fit if NSE's holiday had been deleted. The exchange of
             // the one that remains settles which it was.
             if (holidays(j).first().exchangeId != exchangeIdOf(QStringLiteral("NSE")))
                 return AssertionFailure() << "another holiday than MCX's was deleted";
             if (!waitUntil([&] {
                     return JourneyTest::tableRows(j.pageTable()).size() == 1 &&
                            JourneyTest::findRow(j.pageTable(), {QStringLiteral("MCX")}) < 0;
                 }))
                 return AssertionFailure() << "the list still shows MCX's holiday";
             return AssertionSuccess();
         }},
        {"openExchangeHolidayDialog", "add", "superadmin", "Confirm",
         [](JourneyTest& j) -> AssertionResult {
             // Starting from an empty list means that the holidays counted later all come from
             // this dialog.
             if (auto opened = openHolidays(j, 0); !opened)
                 return opened;
             if (auto clicked = j.clickButton(QStringLiteral("Add Holiday")); !clicked)
                 return clicked;
             if (auto shown = j.waitForDialog(QStringLiteral("Add Holiday")); !shown)
                 return shown;
             // Only the name is filled in. The exchanges and times stay as the dialog proposes
             // them, and the check expects that to cover each exchange of the catalogue.
             if (auto typed = j.typeInto(QStringLiteral("holidayNameEdit"), QStringLiteral("Diwali"), j.topDialog());
                 !typed)
                 return typed;
             JourneyTest::click(j.visibleNamed(QStringLiteral("holidaySave"), j.topDialog()));
             return AssertionSuccess();
         },
         [](JourneyTest& j) -> AssertionResult {
             // The expected number is taken from the catalogue, so it follows when exchanges are
             // added there. One save makes that many holidays, one for each exchange.
             const int exchanges = int(sandbox::catalogueExchanges().size());
             if (!waitUntil([&] { return holidays(j).size() == exchanges; }))
                 return AssertionFailure() << "the sandbox holds " << holidays(j).size()
                                           << " holidays, not one for each of " << exchanges << " exchanges";
             for (const sandbox::ExchangeAdminDesk::Holiday& holiday : holidays(j))
                 if (holiday.name != u"Diwali")
                     return AssertionFailure() << "a holiday was saved as " << holiday.name.toStdString();
             if (!waitUntil([&] {
                     return j.dialogTitles().isEmpty() && JourneyTest::tableRows(j.pageTable()).size() == exchanges;
                 }))
                 return AssertionFailure() << "the list does not show the new holidays";
             return AssertionSuccess();
         }},
        {"openExchangeHolidayDialog", "update", "superadmin", "Confirm",
         [](JourneyTest& j) -> AssertionResult {
             seedHoliday(j, QStringLiteral("MCX"), QStringLiteral("Holi"));
             if (auto opened = openHolidays(j, 1); !opened)
                 return opened;
             // Row 0 can only be the seeded holiday, since openHolidays waited for exactly one
             // row.
             if (auto clicked =
                     JourneyTest::clickCell(j.pageTable(), 0, QStringLiteral("ACTIONS"), Qt::LeftButton, 0.2);
                 !clicked)
                 return clicked;
             if (auto shown = j.waitForDialog(QStringLiteral("Update Holiday")); !shown)
                 return shown;
             if (auto typed = j.typeInto(QStringLiteral("holidayNameEdit"), QStringLiteral("Holika"), j.topDialog());
                 !typed)
                 return typed;
             JourneyTest::click(j.visibleNamed(QStringLiteral("holidaySave"), j.topDialog()));
             return AssertionSuccess();
         },
         [](JourneyTest& j) -> AssertionResult {
             // The size of 1 shows that the holiday was renamed and not joined by a second one;
             // testing it first also keeps first() from being called on an empty list.
             if (!waitUntil([&] { return holidays(j).size() == 1 && holidays(j).first().name == u"Holika"; }))
                 return AssertionFailure() << "the sandbox holds the holiday unrenamed";
             if (!waitUntil([&] {
                     return j.dialogTitles().isEmpty() &&
                            JourneyTest::findRow(j.pageTable(), {QStringLiteral("MCX"), QStringLiteral("Holika")}) >= 0;
                 }))
                 return AssertionFailure() << "the list does not show the renamed holiday";
             return AssertionSuccess();
         }},
        {"DateSettingsPage::update", "", "superadmin", "Confirm",
         [dates](JourneyTest& j) -> AssertionResult {
             if (auto opened = j.openMenu({QStringLiteral("Operations"), QStringLiteral("Date Settings")}); !opened)
                 return opened;
             auto* exchange = j.visibleNamed(QStringLiteral("dateSettingsExchange"));
             // The list of exchanges can be chosen from only once it is enabled. The null test
             // comes first because the wait dereferences the widget.
             if (!exchange || !waitUntil([&] { return exchange->isEnabled(); }))
                 return AssertionFailure() << "no exchange to choose";
             if (auto chosen = j.chooseFromDropdown(exchange, QStringLiteral("MCX")); !chosen)
                 return chosen;
             const int row = j.waitForRow({QStringLiteral("MCX")});
             if (row < 0)
                 return AssertionFailure() << "no MCX symbol listed";
             // Kept before the tick and the update, so the check can find the same symbol even if
             // the table is listed in another order afterwards.
             dates->symbol = JourneyTest::cell(j.pageTable(), row, QStringLiteral("SYMBOL"));
             // In this table the row is ticked by a click on its SYMBOL cell, not through the
             // column without a heading that the exchange tables use.
             if (auto ticked = JourneyTest::clickCell(j.pageTable(), row, QStringLiteral("SYMBOL")); !ticked)
                 return ticked;
             // 40 days is longer than the longest month, so the date always lies in a later month
             // and the picker has to leave the current one. From 2 January it gives 11 February.
             dates->expiry = QDate::currentDate().addDays(40);
             auto* picker = j.visibleNamedAs<AppDatePicker>(QStringLiteral("dateSettingsExpiry"));
             if (!picker)
                 return AssertionFailure() << "no expiry date";
             if (auto picked = j.pickDate(picker, dates->expiry); !picked)
                 return picked;
             return j.clickButton(QStringLiteral("Update"));
         },
         [dates](JourneyTest& j) -> AssertionResult {
             const sandbox::CatalogueSymbol* symbol = sandbox::catalogueSymbolByName(dates->symbol);
             if (!symbol)
                 return AssertionFailure() << "no symbol " << dates->symbol.toStdString() << " in the catalogue";
             sandbox::SymbolSettingsDesk* desk = sandbox::symbolSettingsDesk(j.sandbox());
             // ISO form, such as 2030-03-05. The saved value is compared by its beginning, so a
             // time of day following the date does not matter.
             const QString saved = dates->expiry.toString(Qt::ISODate);
             if (!waitUntil([&] {
                     return desk->record(symbol->id).value(QLatin1String("expiry_date")).toString().startsWith(saved);
                 }))
                 return AssertionFailure()
                        << "the sandbox holds " << dates->symbol.toStdString() << "'s expiry as "
                        << desk->record(symbol->id).value(QLatin1String("expiry_date")).toString().toStdString();
             // The table writes the day first: the date saved as 2030-03-05 is shown as
             // 05/03/2030.
             const QString shown = dates->expiry.toString(QStringLiteral("dd/MM/yyyy"));
             if (!waitUntil([&] {
                     return JourneyTest::cell(j.pageTable(), JourneyTest::findRow(j.pageTable(), {dates->symbol}),
                                              QStringLiteral("EXPIRY DATE")) == shown;
                 }))
                 return AssertionFailure() << "the ticked symbol's row does not show its new expiry";
             return AssertionSuccess();
         }},
    };
}

} // namespace

// exchangeSettingsQuestions() runs when GoogleTest registers the tests, before a journey exists.
// It must therefore only build the rows; whatever needs the sandbox or a widget belongs inside the
// steps, which receive the JourneyTest when they run.
INSTANTIATE_TEST_SUITE_P(ExchangeSettings, ConfirmationKeysJourney, ::testing::ValuesIn(exchangeSettingsQuestions()),
                         confirmationRowName);

} // namespace brakenvale::test
