// The questions of the Operations trade settings and groups, and of a user's intraday square-off,
// answered from the keyboard.
#include "tests/journeys/confirmation_journey.h"
#include "tests/journeys/user_details_journey.h"

#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "sandbox/group_routes.h"
#include "sandbox/trade_settings_routes.h"
#include "sandbox/user_directory.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <memory>

namespace brakenvale::test {
namespace {

using Result = ::testing::AssertionResult;

// The catalogue's ids of the exchanges the rows act on.
constexpr qint64 kNse = 1;
// Used both as the key into `exchangeChanges` and against a stored group's `exchangeId`, so it has
// to stay equal to the id the sandbox gives MCX.
constexpr qint64 kMcx = 2;

// The text of the page table's row holding `rowCells` under the column headed `column`.
QString pageCell(JourneyTest& t, const QStringList& rowCells, const QString& column) {
    // Looked up again on each call, so a caller that polls reads the table the page holds at that
    // moment and not one already replaced.
    QAbstractItemView* view = t.pageTable();
    const int row = JourneyTest::findRow(view, rowCells);
    // A missing row reads as an empty string, the same as an empty cell, so a wait for some text
    // simply goes on until the row is there.
    return row < 0 ? QString() : JourneyTest::cell(view, row, column);
}

// Polls until the cell equals `text` exactly: "25" is not met by "25.00". Where the page may add
// something after the figure, a row compares the start of the cell itself.
Result waitForCell(JourneyTest& t, const QStringList& rowCells, const QString& column, const QString& text) {
    if (waitUntil([&] { return pageCell(t, rowCells, column) == text; }))
        return ::testing::AssertionSuccess();
    // The cell is read once more after the wait has given up, so the message shows what it held at
    // the end. An empty reading can also mean that the row was not found.
    return ::testing::AssertionFailure() << column.toStdString() << " of " << rowCells.join(u',').toStdString()
                                         << " reads " << pageCell(t, rowCells, column).toStdString() << ", not "
                                         << text.toStdString();
}

// Ticks a row of the page's table by a click on one of its plain cells.
Result tickRow(JourneyTest& t, const QStringList& cells, const QString& column) {
    const int row = t.waitForRow(cells);
    if (row < 0)
        return ::testing::AssertionFailure() << "no row " << cells.join(u',').toStdString();
    // The caller picks the column. It must not be one whose cells act on a click themselves, such
    // as EXCHANGE, which is a link to another table.
    return JourneyTest::clickCell(t.pageTable(), row, column);
}

Result openTradeSettings(JourneyTest& t) {
    // Every step returns its own result when it fails, so the message that reaches
    // `ASSERT_TRUE(row.ask(*this))` is that of the first step that went wrong, and the later ones
    // do not run.
    if (auto opened = t.openMenu({QStringLiteral("Operations"), QStringLiteral("Trade Settings")}); !opened)
        return opened;
    // The menu opening does not mean the table is filled. The MCX row is the sign that callers can
    // start looking for cells.
    if (t.waitForRow({QStringLiteral("MCX")}) < 0)
        return ::testing::AssertionFailure() << "the exchanges did not show";
    return ::testing::AssertionSuccess();
}

// Trade Settings with its Equity box ticked: the equity exchanges, NSE among them.
Result openEquityTradeSettings(JourneyTest& t) {
    if (auto opened = openTradeSettings(t); !opened)
        return opened;
    QWidget* equity = t.visibleNamed(QStringLiteral("tradeSettingsIsEquity"));
    if (!equity)
        return ::testing::AssertionFailure() << "no Equity box";
    JourneyTest::click(equity);
    JourneyTest::settle();
    // Both the row and the field are waited for, because the callers tick the one and type into
    // the other straight after this returns.
    if (t.waitForRow({QStringLiteral("NSE")}) < 0 || !t.waitForNamed(QStringLiteral("equityIntradayEdit")))
        return ::testing::AssertionFailure() << "the equity exchanges did not show";
    return ::testing::AssertionSuccess();
}

// A field of a trade settings record's stored change as a number; -1 when the change names none.
double storedNumber(const QJsonObject& changes, const char* key) {
    // The -1 also comes back for a value that is not a JSON number: a margin stored as the string
    // "25" reads -1 and fails a comparison with 25.
    return changes.value(QLatin1String(key)).toDouble(-1);
}

// Operations → Group, into `exchange`'s groups.
Result openGroupsOf(JourneyTest& t, const QString& exchange) {
    if (auto opened = t.openMenu({QStringLiteral("Operations"), QStringLiteral("Group")}); !opened)
        return opened;
    const int row = t.waitForRow({exchange});
    if (row < 0)
        return ::testing::AssertionFailure() << "no row " << exchange.toStdString();
    // For "MCX" this is "Group Settings (MCX)", the text that tells the groups of that exchange
    // from the list of exchanges the click starts on.
    const QString heading = QStringLiteral("Group Settings (%1)").arg(exchange);
    return t.clickLinkCell(t.pageTable(), row, QStringLiteral("EXCHANGE"), [&] { return t.showsText(heading); });
}

// The name is matched within one exchange, so a group of the same name elsewhere does not count.
// The pointer goes into the sandbox's own list: use it at once and do not keep it across a step
// that may change the groups.
const sandbox::GroupDesk::StoredGroup* storedGroup(JourneyTest& t, qint64 exchangeId, const QString& name) {
    for (const sandbox::GroupDesk::StoredGroup& g : sandbox::groupDesk(t.sandbox())->groups)
        if (g.exchangeId == exchangeId && g.name == name)
            return &g;
    // Null is an expected answer too: the rename and delete rows rely on it to show that the old
    // group is gone.
    return nullptr;
}

// User → Search User, the row of `userName` and its details' tab `tab` (a client's tabs, as a
// master sees them).
Result openClientTab(JourneyTest& t, const QString& userName, const QString& tab) {
    if (auto opened = t.openMenu({QStringLiteral("User"), QStringLiteral("Search User")}); !opened)
        return opened;
    // A lookup and not a stored pointer: it gives null while the table is not on screen and finds
    // the current one on the next poll.
    const auto rows = [&] {
        return qobject_cast<QAbstractItemView*>(t.visibleNamed(QStringLiteral("search_user_rows")));
    };
    int row = -1;
    if (!waitUntil([&] {
            QAbstractItemView* view = rows();
            // A null view ends the loop before its model is touched, and the wait tries again. The
            // name is sought with its brackets, so "client" finds "(client)" in any letter case
            // but not "(client2)".
            for (int r = 0; view && r < view->model()->rowCount(); ++r)
                if (view->model()->index(r, 0).data().toString().contains(u'(' + userName + u')', Qt::CaseInsensitive))
                    row = r;
            // The wait stops on the first pass that finds the user, so `row` belongs to the table
            // as it was just read.
            return row >= 0;
        }))
        return ::testing::AssertionFailure() << "Search User lists no " << userName.toStdString();
    if (auto clicked = JourneyTest::clickIndex(rows(), rows()->model()->index(row, 0)); !clicked)
        return clicked;
    if (auto shown = t.waitForDialog(QStringLiteral("User Details")); !shown)
        return shown;
    // The search is limited to the User Details dialog, and repeated on every call because the tab
    // row can be rebuilt while it is waited for.
    const auto bar = [&] {
        return qobject_cast<AppTabBar*>(
            t.visibleNamed(QStringLiteral("user_details_tabs"), t.dialogTitled(QStringLiteral("User Details"))));
    };
    // The row is drawn again with the Equity tab once the equity check has answered.
    if (!waitUntil([&] { return bar() && bar()->tabRect(int(kClientTabs.size()) - 1).width() > 60; }))
        return ::testing::AssertionFailure() << "the tab row never shows " << kClientTabs.join(u',').toStdString();
    // The tab's place in `kClientTabs` is taken as its place in the bar, so that list has to keep
    // the bar's order. A label it does not hold gives -1.
    return JourneyTest::clickTabOf(bar(), int(kClientTabs.indexOf(tab)));
}

// Whether the sandbox holds `userName`'s intraday square-off on `exchangeId` switched on.
bool storedIntradayOn(JourneyTest& t, const QString& userName, qint64 exchangeId) {
    // A missing section or list reads as an empty object or array, so the inner loop then runs
    // zero times and the search moves on.
    for (const sandbox::DirectoryUser& u : sandbox::userDirectory(t.sandbox())->users())
        if (u.userName.compare(userName, Qt::CaseInsensitive) == 0)
            for (const QJsonValue& e :
                 u.sections.value(u"exchange_intraday_square_off").toObject().value(u"exchanges").toArray())
                if (e[u"exchange_id"].toInteger() == exchangeId)
                    return e[u"enabled"].toBool();
    // Reached when the user or the exchange has no entry, so "nothing stored" and "switched off"
    // give the same answer.
    return false;
}

// The first string of each row must be the exact `Class::function` the source scan finds, or the
// sites test reports both a question without a row and a row without a question. No row names a
// next dialog, so after Enter the test waits for "Confirm" to close before it calls the second
// function.
QList<ConfirmationRow> tradeSettingsQuestions() {
    // What the intraday switch showed before it was flipped.
    auto intradayWasOn = std::make_shared<bool>(false);
    // The rows outlive this call: their functions run later, inside the tests. The flag is
    // therefore held by a shared pointer captured by value, so that both functions of the
    // square-off row, and any copies of them, see the same bool.
    return {
        {"TradeSettingsHeaders::onUpdatePressed", "", "superadmin", "Confirm",
         [](JourneyTest& t) -> Result {
             if (auto opened = openTradeSettings(t); !opened)
                 return opened;
             if (auto ticked = tickRow(t, {QStringLiteral("MCX")}, QStringLiteral("MARGIN TYPE")); !ticked)
                 return ticked;
             if (auto typed = t.typeInto(QStringLiteral("marginPctEdit"), QStringLiteral("25")); !typed)
                 return typed;
             // The two margins are given different figures, 25 and 30, so fields stored the wrong
             // way round would fail the check below.
             if (auto typed = t.typeInto(QStringLiteral("cfMarginPctEdit"), QStringLiteral("30")); !typed)
                 return typed;
             // Leaves the question open and unanswered. The test itself waits for it, presses
             // Enter and only then runs the second function.
             return t.clickButton(QStringLiteral("Update"));
         },
         [](JourneyTest& t) -> Result {
             // The page is waited for first and the sandbox read after it: the stored change is
             // looked at once, without a wait, so it must come when the update has already gone
             // through.
             if (auto shown =
                     waitForCell(t, {QStringLiteral("MCX")}, QStringLiteral("MARGIN (%)"), QStringLiteral("25"));
                 !shown)
                 return shown;
             const QJsonObject stored = sandbox::tradeSettingsDesk(t.sandbox())->exchangeChanges.value(kMcx);
             // The page check covers only MARGIN (%); the second margin is checked here alone.
             // With no change stored, both read -1 and the row fails.
             if (storedNumber(stored, "margin_pct") != 25 || storedNumber(stored, "cf_margin_pct") != 30)
                 return ::testing::AssertionFailure()
                        << "the sandbox holds MCX's margins as " << QJsonDocument(stored).toJson().toStdString();
             return ::testing::AssertionSuccess();
         }},
        {"EquityTradeSettingsView::onUpdatePressed", "exchanges", "superadmin", "Confirm",
         [](JourneyTest& t) -> Result {
             if (auto opened = openEquityTradeSettings(t); !opened)
                 return opened;
             // UPDATED BY is clicked because in this table EXCHANGE is a link that leads to the
             // exchange's symbols.
             if (auto ticked = tickRow(t, {QStringLiteral("NSE")}, QStringLiteral("UPDATED BY")); !ticked)
                 return ticked;
             if (auto typed = t.typeInto(QStringLiteral("equityIntradayEdit"), QStringLiteral("150")); !typed)
                 return typed;
             return t.clickButton(QStringLiteral("Update"));
         },
         [](JourneyTest& t) -> Result {
             if (auto shown = waitForCell(t, {QStringLiteral("NSE")}, QStringLiteral("INTRADAY (RS/1 CR)"),
                                          QStringLiteral("150"));
                 !shown)
                 return shown;
             const QJsonObject stored = sandbox::tradeSettingsDesk(t.sandbox())->exchangeChanges.value(kNse);
             if (storedNumber(stored, "intra_day_brokerage_turnover") != 150)
                 return ::testing::AssertionFailure()
                        << "the sandbox holds NSE's brokerage as " << QJsonDocument(stored).toJson().toStdString();
             return ::testing::AssertionSuccess();
         }},
        {"EquityTradeSettingsView::onUpdatePressed", "symbols", "superadmin", "Confirm",
         [](JourneyTest& t) -> Result {
             if (auto opened = openEquityTradeSettings(t); !opened)
                 return opened;
             const int nse = t.waitForRow({QStringLiteral("NSE")});
             // The same page table is used for exchanges and symbols, so the appearance of a
             // SYMBOL column is what shows that the link was followed.
             if (auto opened = t.clickLinkCell(
                     t.pageTable(), nse, QStringLiteral("EXCHANGE"),
                     [&] { return JourneyTest::columnOf(t.pageTable(), QStringLiteral("SYMBOL")) >= 0; });
                 !opened)
                 return opened;
             // The column alone does not say that the rows have come, and row 0 is clicked next.
             if (!waitUntil([&] { return JourneyTest::tableRows(t.pageTable()).size() >= 2; }))
                 return ::testing::AssertionFailure() << "NSE's symbols did not show";
             if (auto ticked = JourneyTest::clickCell(t.pageTable(), 0, QStringLiteral("UPDATED BY")); !ticked)
                 return ticked;
             if (auto typed = t.typeInto(QStringLiteral("equityIntradayEdit"), QStringLiteral("175")); !typed)
                 return typed;
             return t.clickButton(QStringLiteral("Update"));
         },
         [](JourneyTest& t) -> Result {
             // The symbol is not fixed in advance: it is whichever stands in row 0, the row ticked
             // before. This relies on the update leaving the table's order as it was. From here on
             // it is found by name.
             const QString first = JourneyTest::cell(t.pageTable(), 0, QStringLiteral("SYMBOL"));
             if (!waitUntil(
                     [&] { return pageCell(t, {first}, QStringLiteral("INTRADAY (RS/1 CR)")).startsWith(u"175"); }))
                 return ::testing::AssertionFailure()
                        << first.toStdString() << "'s intraday brokerage reads "
                        << pageCell(t, {first}, QStringLiteral("INTRADAY (RS/1 CR)")).toStdString();
             const QHash<qint64, QJsonObject>& stored = sandbox::tradeSettingsDesk(t.sandbox())->symbolChanges;
             // The size is tested first, so `begin()` is read only when there is an entry. Exactly
             // one change also shows that the update touched the ticked symbol's row alone and not
             // the whole list.
             if (stored.size() != 1 || storedNumber(stored.begin().value(), "intra_day_brokerage_turnover") != 175)
                 return ::testing::AssertionFailure() << "the sandbox holds " << stored.size() << " symbol changes";
             return ::testing::AssertionSuccess();
         }},
        {"GroupDialogs::openEdit", "", "superadmin", "Confirm",
         [](JourneyTest& t) -> Result {
             if (auto opened = openGroupsOf(t, QStringLiteral("MCX")); !opened)
                 return opened;
             // `openGroupsOf` waits only for the heading, so the group's row needs a wait of its
             // own.
             const int row = t.waitForRow({QStringLiteral("MCX_2X")});
             if (row < 0)
                 return ::testing::AssertionFailure() << "no group MCX_2X";
             // The ACTION cell answers differently by where it is clicked: 0.2 opens Edit Group,
             // while 0.8, used by the delete row below, asks whether to delete.
             if (auto edit = JourneyTest::clickCell(t.pageTable(), row, QStringLiteral("ACTION"), Qt::LeftButton, 0.2);
                 !edit)
                 return edit;
             if (auto shown = t.waitForDialog(QStringLiteral("Edit Group")); !shown)
                 return shown;
             if (auto typed = t.typeInto(QStringLiteral("groupNameEdit"), QStringLiteral("MCX_MONTHLY"), t.topDialog());
                 !typed)
                 return typed;
             // Sought inside the top dialog, so that a button of the same name on the page behind
             // cannot be pressed instead.
             return t.clickButton(QStringLiteral("Update"), t.topDialog());
         },
         [](JourneyTest& t) -> Result {
             if (t.waitForRow({QStringLiteral("MCX_MONTHLY")}) < 0)
                 return ::testing::AssertionFailure() << "the renamed group does not show";
             // The test waits only for "Confirm" to close, so the dialog that asked it has to be
             // checked here.
             if (t.dialogTitled(QStringLiteral("Edit Group")))
                 return ::testing::AssertionFailure() << "Edit Group stays open";
             // Both names are looked up: a copy saved as MCX_MONTHLY with MCX_2X left in place
             // would not pass as a rename.
             if (!storedGroup(t, kMcx, QStringLiteral("MCX_MONTHLY")) || storedGroup(t, kMcx, QStringLiteral("MCX_2X")))
                 return ::testing::AssertionFailure() << "the sandbox does not hold the group renamed";
             return ::testing::AssertionSuccess();
         }},
        {"GroupDialogs::openEditSymbol", "", "superadmin", "Confirm",
         [](JourneyTest& t) -> Result {
             if (auto opened = openGroupsOf(t, QStringLiteral("MCX")); !opened)
                 return opened;
             const int group = t.waitForRow({QStringLiteral("MCX_2X")});
             if (group < 0)
                 return ::testing::AssertionFailure() << "no group MCX_2X";
             if (auto opened = t.clickLinkCell(t.pageTable(), group, QStringLiteral("GROUP NAME"),
                                               [&] { return t.showsText(QStringLiteral("Group Settings (MCX_2X)")); });
                 !opened)
                 return opened;
             // The heading can be right before the table is, so the wait asks for the symbols' own
             // column and at least one row before row 0 is clicked.
             if (!waitUntil([&] {
                     return JourneyTest::columnOf(t.pageTable(), QStringLiteral("LOT MAX")) >= 0 &&
                            !JourneyTest::tableRows(t.pageTable()).isEmpty();
                 }))
                 return ::testing::AssertionFailure() << "the group's symbols did not show";
             if (auto edit = JourneyTest::clickCell(t.pageTable(), 0, QStringLiteral("ACTION")); !edit)
                 return edit;
             if (auto shown = t.waitForDialog(QStringLiteral("Edit symbol")); !shown)
                 return shown;
             if (auto typed = t.typeInto(QStringLiteral("lotMaxEdit"), QStringLiteral("40"), t.topDialog()); !typed)
                 return typed;
             return t.clickButton(QStringLiteral("Update"), t.topDialog());
         },
         [](JourneyTest& t) -> Result {
             const QString symbol = JourneyTest::cell(t.pageTable(), 0, QStringLiteral("SYMBOL"));
             if (auto shown = waitForCell(t, {symbol}, QStringLiteral("LOT MAX"), QStringLiteral("40")); !shown)
                 return shown;
             const sandbox::GroupDesk::StoredGroup* group = storedGroup(t, kMcx, QStringLiteral("MCX_2X"));
             if (!group)
                 return ::testing::AssertionFailure() << "the sandbox lost MCX_2X";
             // Limits are keyed by the group's id, a slash and more. The slash belongs to the
             // prefix: for id 7, "7/" matches "7/12" but not "70/12".
             const QString prefix = QString::number(group->id) + u'/';
             const QHash<QString, QJsonObject>& limits = sandbox::groupDesk(t.sandbox())->symbolLimits;
             // A limit of 40 on any symbol of this group is enough; an entry with no `lot_max`
             // reads as 0 and is passed over.
             for (auto it = limits.begin(); it != limits.end(); ++it)
                 if (it.key().startsWith(prefix) && it.value().value(u"lot_max").toInteger() == 40)
                     return ::testing::AssertionSuccess();
             return ::testing::AssertionFailure() << "the sandbox holds no lot max of 40 in MCX_2X";
         }},
        {"GroupPage::confirmDelete", "", "superadmin", "Confirm",
         [](JourneyTest& t) -> Result {
             if (auto opened = openGroupsOf(t, QStringLiteral("MCX")); !opened)
                 return opened;
             const int row = t.waitForRow({QStringLiteral("MCX_2X")});
             if (row < 0)
                 return ::testing::AssertionFailure() << "no group MCX_2X";
             return JourneyTest::clickCell(t.pageTable(), row, QStringLiteral("ACTION"), Qt::LeftButton, 0.8);
         },
         [](JourneyTest& t) -> Result {
             if (!waitUntil([&] {
                     // MCX_X has to be present while MCX_2X is absent. Otherwise a table that is
                     // empty for a moment during a reload would pass for a finished deletion.
                     return JourneyTest::findRow(t.pageTable(), {QStringLiteral("MCX_X")}) >= 0 &&
                            JourneyTest::findRow(t.pageTable(), {QStringLiteral("MCX_2X")}) < 0;
                 }))
                 return ::testing::AssertionFailure() << "MCX_2X still shows";
             if (storedGroup(t, kMcx, QStringLiteral("MCX_2X")))
                 return ::testing::AssertionFailure() << "the sandbox still holds MCX_2X";
             return ::testing::AssertionSuccess();
         }},
        {"UserIntradaySquareOffContent::askToggle", "", "master", "Confirm",
         [intradayWasOn](JourneyTest& t) -> Result {
             if (auto opened = openClientTab(t, QStringLiteral("client"), QStringLiteral("INT. Square off")); !opened)
                 return opened;
             if (auto shown = t.waitForDialog(QStringLiteral("Intraday Square off")); !shown)
                 return shown;
             // The cast gives null both when nothing of that name appears and when it is not an
             // `AppSwitch`, so one check covers the two.
             auto* nse = qobject_cast<AppSwitch*>(t.waitForNamed(QStringLiteral("intraday_switch_NSE")));
             if (!nse)
                 return ::testing::AssertionFailure() << "no NSE switch";
             *intradayWasOn = nse->value();
             // The old value must be saved before this click, since the second function judges the
             // page and the sandbox against it.
             JourneyTest::click(nse);
             return ::testing::AssertionSuccess();
         },
         [intradayWasOn](JourneyTest& t) -> Result {
             if (auto toast = t.waitForToast(QStringLiteral("Intraday square-off updated successfully.")); !toast)
                 return toast;
             if (!waitUntil([&] {
                     // Found again on every poll, so a switch that is rebuilt after the update is
                     // read in its new form; while there is none, the wait goes on.
                     auto* nse = t.visibleNamedAs<AppSwitch>(QStringLiteral("intraday_switch_NSE"));
                     return nse && nse->value() == !*intradayWasOn;
                 }))
                 return ::testing::AssertionFailure() << "the NSE switch does not read the new value";
             // Compared with the old value and not with a fixed one, so the row works from either
             // start: if the switch was off, the sandbox must now hold it as on.
             if (storedIntradayOn(t, QStringLiteral("client"), kNse) == *intradayWasOn)
                 return ::testing::AssertionFailure() << "the sandbox holds the client's NSE square-off unchanged";
             return ::testing::AssertionSuccess();
         }},
    };
}

} // namespace

// The prefix gives the suite the name "TradeSettings/ConfirmationKeysJourney", whose ending
// `answeredInRows` looks for. GoogleTest needs unique names made of letters, digits and
// underscores, so the name function drops the "::" and appends the variant: the two rows of
// `EquityTradeSettingsView::onUpdatePressed` differ only by "exchanges" and "symbols", and a
// further row for the same site needs a variant of its own.
INSTANTIATE_TEST_SUITE_P(TradeSettings, ConfirmationKeysJourney, ::testing::ValuesIn(tradeSettingsQuestions()),
                         confirmationRowName);

} // namespace brakenvale::test
