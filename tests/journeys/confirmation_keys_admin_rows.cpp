// The administration's questions: the Operations pages (servers, messages, rules, external
// settings, script settings), the master's script master, the settlement run asked again after its
// queuing timed out, logging out every session and locking one's own account from the rail.
#include "tests/journeys/confirmation_journey.h"

#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "sandbox/bhav_copy_routes.h"
#include "sandbox/operations_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/symbol_settings_routes.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>

#include <memory>

namespace brakenvale::test {
// Named, so that its helpers stay apart from the other row files' in a unity batch.
namespace admin_rows {

using Result = ::testing::AssertionResult;
using namespace std::chrono_literals;

// Wraps a reason into a failed result. It fits wherever a step returns Result, so a lambda can
// return it in one branch and a harness call's result in the other.
Result failed(const std::string& why) {
    return ::testing::AssertionFailure() << why;
}

// Chains steps: the first that fails ends it with its reason.
template <class... Steps>
Result steps(Steps&&... each) {
    // The fold runs the steps from left to right. Once the outcome is a failure, the conditional
    // picks the stored outcome and no longer calls each(), so with a failing second step of five
    // the last three are never run and the second's message is returned. Steps may therefore rely
    // on what earlier ones opened. Result(...) also lets a step return a plain bool, though its
    // failure then carries no reason.
    Result outcome = ::testing::AssertionSuccess();
    ((outcome = outcome ? Result(each()) : outcome), ...);
    return outcome;
}

// Turns a widget lookup into a step: a null pointer becomes the failure "no " followed by what was
// sought. It does not wait, so the caller decides between waitForNamed and visibleNamed for the
// lookup.
Result shown(QWidget* widget, const char* what) {
    return widget ? ::testing::AssertionSuccess() : failed(std::string("no ") + what);
}

// Whether the sandbox answered a request of `method` on `path` with 200.
bool answeredOk(JourneyTest& j, const QString& method, const QString& path) {
    // Goes through everything the sandbox has captured so far and needs method, path and status to
    // match on one and the same request; the path is compared whole, not by prefix. It looks once
    // and does not wait, so callers first wait for a sign on the screen that the request has been
    // answered.
    for (const sandbox::SandboxRequest& request : j.sandbox().captured())
        if (request.method == method && request.path == path && request.answeredStatus == 200)
            return true;
    return false;
}

// Clicks the tab at `index` of the tab row named `name`.
Result openTab(JourneyTest& j, const QString& name, int index) {
    // Waits for the tab row itself, so this can directly follow a menu step whose page is still
    // being built.
    QWidget* tabs = j.waitForNamed(name);
    if (!tabs)
        return failed("no tab row " + name.toStdString());
    return JourneyTest::clickTabOf(tabs, index);
}

// The table inside the widget named `name`.
QAbstractItemView* tableIn(const QString& name) {
    // Null when the holder is not visible or has no table in it. It looks once, so callers put it
    // inside waitUntil and test the pointer before they read rows.
    QWidget* holder = JourneyTest::visibleNamed(name);
    return holder ? holder->findChild<QAbstractItemView*>() : nullptr;
}

// The catalogue id of an exchange's symbol by the title or the symbol a row shows.
qint64 symbolIdOf(qint64 exchangeId, const QString& shown) {
    // A table may show either the bare symbol or its title, so both are compared with the trimmed
    // text, and only within the given exchange. The first match wins. Zero means that nothing
    // matched, and callers that read the text from a table cell report it as an unknown symbol.
    for (const sandbox::CatalogueSymbol& s : sandbox::catalogueSymbols())
        if (s.exchangeId == exchangeId &&
            (s.symbol == shown.trimmed() ||
             sandbox::catalogueSymbolRecord(s).value(QLatin1String("symbol_title")).toString() == shown.trimmed()))
            return s.id;
    return 0;
}

// The body field of the message and rule editors, inside `scope`.
Result typeBody(QWidget* scope, const QString& text) {
    // A null scope looks without limiting the search to one page. The cast gives null both for a
    // missing widget and for one of another type, so the two end in the same failure instead of
    // typing into the wrong widget.
    auto* body = qobject_cast<QPlainTextEdit*>(JourneyTest::visibleNamed(QStringLiteral("editorText"), scope));
    if (!body)
        return failed("no text editor");
    return JourneyTest::typeInto(body, text);
}

// --- Operations → Server ---

Result openServers(JourneyTest& j) {
    // Opening the menu entry is not enough: the row of the seeded server shows that the list has
    // loaded, and the steps after this one click on that list.
    if (auto opened = j.openMenu({QStringLiteral("Operations"), QStringLiteral("Server")}); !opened)
        return opened;
    if (j.waitForRow({QStringLiteral("Sandbox Primary")}) < 0)
        return failed("no server listed");
    return ::testing::AssertionSuccess();
}

// Reads the sandbox's own records rather than the screen, so a name that only the client shows
// does not count. It looks once; a caller that cannot be sure the change has arrived wraps it in
// waitUntil.
bool serverNamed(JourneyTest& j, const QString& name) {
    for (const QJsonObject& record : sandbox::operationsDesk(j.sandbox())->servers)
        if (record.value(QLatin1String("server_name")).toString() == name)
            return true;
    return false;
}

// Adds a server through the dialog and leaves its question open for the test to answer. It shares
// its site with the rename row below, and the variant is what keeps the two test names apart.
ConfirmationRow serverAdded() {
    return {"AddEditServerContent::press",
            "add",
            "superadmin",
            "Confirm",
            [](JourneyTest& j) {
                // Each step is a lambda so that its arguments are worked out when its turn comes.
                // j.topDialog() in the later steps must be read after waitForDialog has seen the
                // Add Server dialog; read up front, it could not be that dialog.
                return steps([&] { return openServers(j); },
                             [&] { return j.clickButton(QStringLiteral("Add New Server")); },
                             [&] { return j.waitForDialog(QStringLiteral("Add Server")); },
                             [&] {
                                 return j.typeInto(QStringLiteral("serverNameField"), QStringLiteral("Orbit Exchange"),
                                                   j.topDialog());
                             },
                             [&] { return j.clickButton(QStringLiteral("Add"), j.topDialog()); });
            },
            [](JourneyTest& j) {
                // The toast is waited for first because serverNamed looks only once. The sandbox
                // is then checked as well, since a toast alone would not prove that the server was
                // stored.
                if (auto toast = j.waitForToast(QStringLiteral("Server Orbit Exchange created.")); !toast)
                    return toast;
                if (!serverNamed(j, QStringLiteral("Orbit Exchange")))
                    return failed("the sandbox has no server Orbit Exchange");
                return ::testing::AssertionSuccess();
            }};
}

// Renames the seeded server from Sandbox Primary to Sandbox Prime. The old name has to be in the
// list for the steps to find their row, and the new one must differ from it, or the checks
// afterwards would pass with nothing changed.
ConfirmationRow serverRenamed() {
    return {"AddEditServerContent::press",
            "update",
            "superadmin",
            "Confirm",
            [](JourneyTest& j) {
                return steps([&] { return openServers(j); },
                             [&] {
                                 // The row number is asked for again here, as openServers only
                                 // checks that the row exists and does not hand its number on. The
                                 // lambda given to clickLinkCell tells whether the click took
                                 // effect: the Edit Server dialog is among the open titles.
                                 const int row = j.waitForRow({QStringLiteral("Sandbox Primary")});
                                 return j.clickLinkCell(j.pageTable(), row, QStringLiteral("SERVER NAME"), [&] {
                                     return j.dialogTitles().contains(QStringLiteral("Edit Server"));
                                 });
                             },
                             [&] {
                                 return j.typeInto(QStringLiteral("serverNameField"), QStringLiteral("Sandbox Prime"),
                                                   j.topDialog());
                             },
                             [&] { return j.clickButton(QStringLiteral("Updated"), j.topDialog()); });
            },
            [](JourneyTest& j) {
                // No toast is awaited in this row, so the sandbox's record is polled until it has
                // the new name. The list is checked after it, which also proves that the page
                // shows the change and not just that the request arrived.
                if (!waitUntil([&] { return serverNamed(j, QStringLiteral("Sandbox Prime")); }))
                    return failed("the sandbox's server keeps its name");
                if (j.waitForRow({QStringLiteral("Sandbox Prime")}) < 0)
                    return failed("the list does not show the new name");
                return ::testing::AssertionSuccess();
            }};
}

// --- Operations → Message: the announcement, the administrator's messages and the rules ---

bool messageSaved(JourneyTest& j, const QString& type, const QString& title) {
    // Announcements and administrator messages lie in one list of the sandbox and are told apart
    // by message_type. Both type and title must match on the same record, so a message saved under
    // the wrong type is not taken for the right one.
    for (const QJsonObject& record : sandbox::operationsDesk(j.sandbox())->messageSettings)
        if (record.value(QLatin1String("message_type")).toString() == type &&
            record.value(QLatin1String("title")).toString() == title)
            return true;
    return false;
}

// Fills in the announcement on the tab that the Message page opens with, so unlike the two rows
// after it this one does not switch tabs. The body is typed with a null scope for the same reason.
ConfirmationRow announcementSent() {
    return {
        "OperationsMessagePage::submit",
        "",
        "superadmin",
        "Confirm",
        [](JourneyTest& j) {
            return steps(
                [&] {
                    return j.openMenu({QStringLiteral("Operations"), QStringLiteral("Message")});
                },
                [&] {
                    auto* roll = qobject_cast<AppRadioGroup*>(j.waitForNamed(QStringLiteral("announcementRollType")));
                    if (!roll)
                        return failed("no roll choice");
                    // The radio group is one widget that gives the place of each option, so the
                    // click goes to the middle of the first option's rectangle, turned into whole
                    // pixels for the mouse position.
                    return JourneyTest::clickAt(roll, roll->optionRect(0).center().toPoint());
                },
                [&] { return j.typeInto(QStringLiteral("announcementTitle"), QStringLiteral("Maintenance tonight")); },
                [&] { return typeBody(nullptr, QStringLiteral("Trading stops at ten.")); },
                [&] { return j.clickButton(QStringLiteral("Update")); });
        },
        [](JourneyTest& j) {
            if (auto toast = j.waitForToast(QStringLiteral("Message setting created.")); !toast)
                return toast;
            if (!messageSaved(j, QStringLiteral("announcement"), QStringLiteral("Maintenance tonight")))
                return failed("the sandbox holds no such announcement");
            return ::testing::AssertionSuccess();
        }};
}

// Saves an administrator message from the tab at index 2 of the Message page. The type stored for
// it is "message", where the announcement row expects "announcement".
ConfirmationRow adminMessageSaved() {
    return {"AdminMessagesPage::save",
            "",
            "superadmin",
            "Confirm",
            [](JourneyTest& j) {
                return steps(
                    [&] {
                        return j.openMenu({QStringLiteral("Operations"), QStringLiteral("Message")});
                    },
                    [&] { return openTab(j, QStringLiteral("operationsMessageTabs"), 2); },
                    [&] { return j.waitForText(QStringLiteral("Add message (ENGLISH)")); },
                    [&] { return j.typeInto(QStringLiteral("adminMessageTitle"), QStringLiteral("Welcome")); },
                    [&] {
                        // The editor's object name, editorText, is shared by the message and rule
                        // editors, so the search is held to this page. The Update button below is
                        // scoped in the same way, because the announcement and the rules use that
                        // label too.
                        return typeBody(JourneyTest::visibleNamed(QStringLiteral("adminMessagesPage")),
                                        QStringLiteral("Glad to have you."));
                    },
                    [&] {
                        return j.clickButton(QStringLiteral("Update"),
                                             JourneyTest::visibleNamed(QStringLiteral("adminMessagesPage")));
                    });
            },
            [](JourneyTest& j) {
                // Waits for the title inside the message list only; a search of the whole window
                // could meet the same word elsewhere. Once it is listed, one look at the sandbox
                // is enough to confirm the record.
                if (auto listed = j.waitForText(QStringLiteral("Welcome"),
                                                JourneyTest::visibleNamed(QStringLiteral("adminMessageList")));
                    !listed)
                    return listed;
                if (!messageSaved(j, QStringLiteral("message"), QStringLiteral("Welcome")))
                    return failed("the sandbox holds no such message");
                return ::testing::AssertionSuccess();
            }};
}

// Saves a rule from the tab at index 1 of the Message page. The step that waits for "No rules
// found for ENGLISH." makes sure the rules have been read, and found empty, before the form is
// filled in.
ConfirmationRow ruleSaved() {
    return {
        "RulesPage::save",
        "",
        "superadmin",
        "Confirm",
        [](JourneyTest& j) {
            // A function and not a pointer: the rules page is reached only after the tab has been
            // clicked, so each step looks it up anew. A pointer taken here, before the first step,
            // would not find the page.
            const auto manage = [] { return JourneyTest::visibleNamed(QStringLiteral("rulesManagePage")); };
            return steps(
                [&] {
                    return j.openMenu({QStringLiteral("Operations"), QStringLiteral("Message")});
                },
                [&] { return openTab(j, QStringLiteral("operationsMessageTabs"), 1); },
                [&] { return j.waitForText(QStringLiteral("No rules found for ENGLISH.")); },
                [&] { return j.typeInto(QStringLiteral("rulesTitle"), QStringLiteral("Settlement hours"), manage()); },
                [&] { return typeBody(manage(), QStringLiteral("Trades settle by noon.")); },
                [&] { return j.clickButton(QStringLiteral("Update"), manage()); });
        },
        [](JourneyTest& j) {
            if (auto toast = j.waitForToast(QStringLiteral("Rule created.")); !toast)
                return toast;
            // Only the title is compared. The list was seen empty for ENGLISH before the save, so
            // a rule with this title comes from the form just sent; the body typed is not checked.
            for (const QJsonObject& rule : sandbox::operationsDesk(j.sandbox())->rules)
                if (rule.value(QLatin1String("title")).toString() == u"Settlement hours")
                    return ::testing::AssertionSuccess();
            return failed("the sandbox holds no such rule");
        }};
}

// --- Operations → External Setting ---

ConfirmationRow vpnRestricted() {
    return {"ExternalSettingPage::confirmThenSend",
            "",
            "superadmin",
            "Confirm",
            [](JourneyTest& j) {
                // The text "RECORD : 0" belongs to the view that the page opens with. Waiting for
                // it lets that view finish its first read before the tab is changed to the one at
                // index 1, where the VPN choices are.
                return steps(
                    [&] {
                        return j.openMenu({QStringLiteral("Operations"), QStringLiteral("External Setting")});
                    },
                    [&] { return j.waitForText(QStringLiteral("RECORD : 0")); },
                    [&] { return openTab(j, QStringLiteral("externalSettingTabs"), 1); },
                    [&] {
                        // The first option is the one that restricts masters, as the check of
                        // vpnMasterRestricted afterwards shows. The group is looked up with a wait
                        // because the tab was only just opened.
                        auto* master = qobject_cast<AppRadioGroup*>(j.waitForNamed(QStringLiteral("vpnForMaster")));
                        if (!master)
                            return failed("no VPN choice for masters");
                        return JourneyTest::clickAt(master, master->optionRect(0).center().toPoint());
                    },
                    [&] {
                        return j.clickButton(QStringLiteral("Update"),
                                             JourneyTest::visibleNamed(QStringLiteral("externalSettingPage")));
                    });
            },
            [](JourneyTest& j) {
                if (auto toast = j.waitForToast(QStringLiteral("VPN restriction updated.")); !toast)
                    return toast;
                // The toast speaks of the VPN restriction in general; this flag ties the result to
                // masters, the one group whose choice the steps changed.
                if (!sandbox::operationsDesk(j.sandbox())->vpnMasterRestricted)
                    return failed("the sandbox lets masters use a VPN still");
                return ::testing::AssertionSuccess();
            }};
}

// --- Operations → Script Settings ---

Result openScriptSettings(JourneyTest& j) {
    // The placeholder text shows that the page is up with no exchange chosen yet. Each row that
    // uses this page starts from that state and then picks its own tab and exchange.
    return steps(
        [&] {
            return j.openMenu({QStringLiteral("Operations"), QStringLiteral("Script Settings")});
        },
        [&] { return j.waitForText(QStringLiteral("Nothing to show yet")); });
}

// A dropdown of the page once it takes a choice.
Result chooseWhenOpen(JourneyTest& j, const QString& name, const QString& value) {
    // Being visible is not enough, as a dropdown may be disabled until the page has what it needs
    // to fill it. The wait covers both stages, and either one running out gives the same failure
    // with the field's name.
    QWidget* field = j.waitForNamed(name);
    if (!field || !waitUntil([&] { return field->isEnabled(); }))
        return failed("no choice " + name.toStdString());
    return j.chooseFromDropdown(field, value);
}

// An MCX symbol not banned yet, ticked and banned in bulk.
ConfirmationRow symbolBanned() {
    // The symbol is known only while the steps run, but the check needs it later in a separate
    // function. Both lambdas hold the same shared string, and copying the row copies the pointer
    // and not the text, so what one writes the other reads.
    auto picked = std::make_shared<QString>();
    return {"ScriptSettingsPage::banUpdate",
            "",
            "superadmin",
            "Confirm",
            [picked](JourneyTest& j) {
                const auto bans = [] { return tableIn(QStringLiteral("scriptBanTable")); };
                return steps(
                    [&] { return openScriptSettings(j); },
                    [&] { return chooseWhenOpen(j, QStringLiteral("scriptBanExchange"), QStringLiteral("MCX")); },
                    [&] {
                        // The table is looked up again on each pass and tested for null before its
                        // rows are counted. At least five rows must be there before the search
                        // below starts, so it does not run over an empty table and wrongly report
                        // every symbol as banned.
                        if (!waitUntil([&] { return bans() && JourneyTest::tableRows(bans()).size() >= 5; }))
                            return failed("no MCX symbols listed");
                        // Takes the first row whose STATUS is Off, since banning a symbol that is
                        // banned already would prove nothing. With On, On, Off it picks row 2,
                        // counted from zero. The symbol is noted before the click so that the
                        // check reads the row as it stood when chosen.
                        for (int row = 0; row < JourneyTest::tableRows(bans()).size(); ++row)
                            if (JourneyTest::cell(bans(), row, QStringLiteral("STATUS")) == u"Off") {
                                *picked = JourneyTest::cell(bans(), row, QStringLiteral("SYMBOL"));
                                return JourneyTest::clickCell(bans(), row, QStringLiteral("UPDATED BY"));
                            }
                        return failed("every listed symbol is banned");
                    },
                    [&] { return j.clickButton(QStringLiteral("Update")); });
            },
            [picked](JourneyTest& j) {
                if (auto toast = j.waitForToast(QStringLiteral("Ban update finished.")); !toast)
                    return toast;
                // The cell's text has to be turned back into a catalogue id, because the sandbox
                // keeps bans by id; 2 is the catalogue's exchange id for MCX. A zero id is
                // reported on its own, so an unreadable cell is not mistaken for a ban that
                // failed.
                const qint64 id = symbolIdOf(2, *picked);
                if (!id)
                    return failed("no MCX symbol shown as " + picked->toStdString());
                if (!sandbox::symbolSettingsDesk(j.sandbox())->isBanned(id))
                    return failed(picked->toStdString() + " is not banned in the sandbox");
                return ::testing::AssertionSuccess();
            }};
}

// Sets a cut date for Crude Oil on the tab at index 1. The date is worked out when the steps run
// and kept in the shared pointer, so the check compares with the very date that was picked even if
// midnight passes in between.
ConfirmationRow cutDateSet() {
    auto cut = std::make_shared<QDate>();
    return {"ScriptSettingsPage::splitUpdate",
            "",
            "superadmin",
            "Confirm",
            [cut](JourneyTest& j) {
                const auto splits = [] { return tableIn(QStringLiteral("scriptSplitTable")); };
                *cut = QDate::currentDate().addDays(20);
                return steps(
                    [&] { return openScriptSettings(j); },
                    [&] { return openTab(j, QStringLiteral("scriptSettingsTabs"), 1); },
                    [&] { return chooseWhenOpen(j, QStringLiteral("scriptSplitExchange"), QStringLiteral("MCX")); },
                    [&] {
                        // Waits for the Crude Oil row itself and not just for a filled table. The
                        // row number is then looked up again for the click, as the wait only
                        // answers whether the row was found.
                        if (!waitUntil([&] {
                                return splits() && JourneyTest::findRow(splits(), {QStringLiteral("Crude Oil")}) >= 0;
                            }))
                            return failed("no Crude Oil listed");
                        return JourneyTest::clickCell(splits(),
                                                      JourneyTest::findRow(splits(), {QStringLiteral("Crude Oil")}),
                                                      QStringLiteral("SYMBOL"));
                    },
                    [&] { return j.pickDate(j.waitForNamed(QStringLiteral("scriptSplitCutDate")), *cut); },
                    [&] { return j.clickButton(QStringLiteral("Update")); });
            },
            [cut](JourneyTest& j) {
                sandbox::SymbolSettingsDesk* desk = sandbox::symbolSettingsDesk(j.sandbox());
                const qint64 id = symbolIdOf(2, QStringLiteral("Crude Oil"));
                // The stored value may carry a time after the date, so only its beginning is
                // compared. If the steps ran on 2030-01-15, the date is 2030-02-04, and a cut_date
                // of "2030-02-04" matches with or without a time behind it.
                if (!waitUntil([&] {
                        return desk->record(id)
                            .value(QLatin1String("cut_date"))
                            .toString()
                            .startsWith(cut->toString(Qt::ISODate));
                    }))
                    return failed("the sandbox's Crude Oil has no cut date " +
                                  cut->toString(Qt::ISODate).toStdString());
                return ::testing::AssertionSuccess();
            }};
}

// Maps Nifty 50 to Reliance Industries on the tab at index 4, through three dropdowns in a row.
// The exchange comes first, and each dropdown is used only once it is enabled.
ConfirmationRow rolloverMapped() {
    return {"ScriptSettingsPage::rolloverUpdate",
            "",
            "superadmin",
            "Confirm",
            [](JourneyTest& j) {
                // Used as a step between two dropdowns. The open list has the same object name
                // whichever dropdown it belongs to, so the next choice must wait until the earlier
                // list has gone, or it could be looked for in the wrong one.
                const auto listClosed = [&] {
                    return waitUntil(
                               [] { return JourneyTest::visibleNamed(QStringLiteral("AppDropdown-items")) == nullptr; })
                               ? ::testing::AssertionSuccess()
                               : failed("a list stays open");
                };
                return steps(
                    [&] { return openScriptSettings(j); },
                    [&] { return openTab(j, QStringLiteral("scriptSettingsTabs"), 4); },
                    [&] { return chooseWhenOpen(j, QStringLiteral("scriptRolloverExchange"), QStringLiteral("NSE")); },
                    listClosed,
                    [&] { return chooseWhenOpen(j, QStringLiteral("scriptRolloverFrom"), QStringLiteral("Nifty 50")); },
                    listClosed,
                    [&] {
                        return chooseWhenOpen(j, QStringLiteral("scriptRolloverTo"),
                                              QStringLiteral("Reliance Industries"));
                    },
                    [&] { return j.typeInto(QStringLiteral("scriptRolloverNotes"), QStringLiteral("Quarter end")); },
                    [&] { return j.clickButton(QStringLiteral("Update")); });
            },
            [](JourneyTest& j) {
                if (auto toast = j.waitForToast(QStringLiteral("Rollover mappings updated.")); !toast)
                    return toast;
                // Collects each mapping that does not match as compact JSON, so that a failure
                // prints what the sandbox does hold. With no mappings at all the message ends
                // after the colon.
                QStringList held;
                for (const QJsonObject& mapping : sandbox::symbolSettingsDesk(j.sandbox())->rollovers) {
                    // Source, target and notes must agree on one mapping. Swapped symbols or lost
                    // notes therefore count as a failure, although the toast has already shown.
                    if (mapping.value(QLatin1String("from_symbol")).toString() == u"Nifty 50" &&
                        mapping.value(QLatin1String("to_symbol")).toString() == u"Reliance Industries" &&
                        mapping.value(QLatin1String("notes")).toString() == u"Quarter end")
                        return ::testing::AssertionSuccess();
                    held.append(QString::fromUtf8(QJsonDocument(mapping).toJson(QJsonDocument::Compact)));
                }
                return failed("the sandbox holds no such roll-over: " + held.join(u' ').toStdString());
            }};
}

// --- View → Script Master, as a master ---

ConfirmationRow masterBulkBan() {
    // Shared between the steps and the check, as in symbolBanned. This row signs in as a master
    // and bans a symbol for that master alone, which the sandbox keeps apart from the bans that
    // isBanned reads.
    auto picked = std::make_shared<QString>();
    return {
        "ScriptMasterView::bulkUpdate",
        "",
        "master",
        "Confirm",
        [picked](JourneyTest& j) {
            // These two helpers look up the dialog and its first visible table afresh on each
            // call, and give null while either is missing. The steps capture them by reference,
            // which holds because steps() runs them all before this function returns.
            const auto dialog = [&j] { return j.dialogTitled(QStringLiteral("Script Master")); };
            const auto table = [&]() -> QAbstractItemView* {
                const QList<QAbstractItemView*> tables =
                    dialog() ? JourneyTest::visibleTables(dialog()) : QList<QAbstractItemView*>{};
                return tables.isEmpty() ? nullptr : tables.first();
            };
            return steps(
                [&] {
                    return j.openMenu({QStringLiteral("View"), QStringLiteral("Script Master")});
                },
                [&] { return j.waitForDialog(QStringLiteral("Script Master")); },
                [&] {
                    QWidget* exchange = j.waitForNamed(QStringLiteral("scriptMasterExchange"), dialog());
                    if (!exchange)
                        return failed("no exchange choice");
                    return j.chooseFromDropdown(exchange, QStringLiteral("MCX"));
                },
                [&] { return j.clickButton(QStringLiteral("View"), dialog()); },
                [&] {
                    if (!waitUntil([&] { return table() && JourneyTest::tableRows(table()).size() >= 2; }))
                        return failed("no MCX symbols listed");
                    // The column to read here is BANNED BY MASTER, not a general status. The first
                    // row that says No is noted by its SYMBOL text and chosen by a click on its
                    // EXCH cell.
                    for (int row = 0; row < JourneyTest::tableRows(table()).size(); ++row)
                        if (JourneyTest::cell(table(), row, QStringLiteral("BANNED BY MASTER")) == u"No") {
                            *picked = JourneyTest::cell(table(), row, QStringLiteral("SYMBOL"));
                            return JourneyTest::clickCell(table(), row, QStringLiteral("EXCH"));
                        }
                    return failed("every listed symbol is banned");
                },
                [&] { return shown(j.waitForNamed(QStringLiteral("scriptMasterBulkSwitch"), dialog()), "switch"); },
                [&] {
                    // Turning the switch on must bring up the Update button at once: visibleNamed
                    // looks a single time, so a button that does not show straight after the click
                    // fails this step.
                    JourneyTest::click(JourneyTest::visibleNamed(QStringLiteral("scriptMasterBulkSwitch"), dialog()));
                    return shown(JourneyTest::visibleNamed(QStringLiteral("scriptMasterUpdate"), dialog()), "Update");
                },
                [&] {
                    // The step before has just seen this button, so the click needs no check of
                    // its own. Whether the press raised the question is left to the test that runs
                    // the row.
                    JourneyTest::click(JourneyTest::visibleNamed(QStringLiteral("scriptMasterUpdate"), dialog()));
                    return ::testing::AssertionSuccess();
                });
        },
        [picked](JourneyTest& j) {
            const qint64 id = symbolIdOf(2, *picked);
            const int master = sandbox::SandboxAccounts::byUserName(QStringLiteral("master"))->id;
            sandbox::SymbolSettingsDesk* desk = sandbox::symbolSettingsDesk(j.sandbox());
            if (!id)
                return failed("no MCX symbol shown as " + picked->toStdString());
            // No toast is awaited in this row, so the sandbox is polled. masterBans is looked up
            // by symbol id and holds the ids of the masters who banned that symbol, hence the
            // master's account id read above.
            if (!waitUntil([&] { return desk->masterBans.value(id).contains(master); }))
                return failed(picked->toStdString() + " is not banned by the master in the sandbox");
            return ::testing::AssertionSuccess();
        }};
}

// --- Operations → Settlement Progress: Run again after the queuing timed out ---

QWidget* settlementWizard(JourneyTest& j) {
    // Looked up by title on every call, so the helpers below follow the wizard from page to page
    // without keeping a pointer to it.
    return j.dialogTitled(QStringLiteral("Settlement Process"));
}

// Waits for a named widget in the wizard, clicks it and lets the window settle, so that the next
// step finds the page the press led to. It does not check what the press did; steps that depend on
// the result wait for it themselves.
Result pressInWizard(JourneyTest& j, const QString& name) {
    QWidget* widget = j.waitForNamed(name, settlementWizard(j));
    if (!widget)
        return failed("no " + name.toStdString() + " in the wizard");
    JourneyTest::click(widget);
    JourneyTest::settle();
    return ::testing::AssertionSuccess();
}

// Reads the status text of one exchange's row and gives an empty text while the row or its label
// is not there. A caller that polls for a text beginning with "Ready" thus simply goes on waiting,
// and can print the last text when it gives up.
QString readinessOf(JourneyTest& j, const QString& exchange) {
    QWidget* row = JourneyTest::visibleNamed(QStringLiteral("settlementReadiness-") + exchange, settlementWizard(j));
    auto* status = row ? row->findChild<QLabel*>(QStringLiteral("settlementReadinessStatus")) : nullptr;
    return status ? status->text() : QString();
}

// The sandbox queues the run at once but holds its answer, and the answer to the client's question
// of what became of it, past the client's time-outs: the run's outcome is not known to the screen.
void holdRunAnswers(JourneyTest& j) {
    j.sandbox().setManualReplyClock(true);
    j.sandbox().setReplyDelay([](const sandbox::SandboxRequest& request) {
        // Two kinds of path are held: the run request itself and the later look-ups under
        // /api/v1/requests/. Holding only the first would let the client learn the outcome by
        // asking. All other requests get a delay of zero, so the rest of the wizard keeps working.
        const bool held =
            request.path.endsWith(u"/admin/settlement/run-async") || request.path.startsWith(u"/api/v1/requests/");
        return held ? 3'600'000 : 0;
    });
}

// Undoes both settings of holdRunAnswers, taking away the delay before giving the clock back.
// Until this is called, a second press of the run button would be held just like the first.
void releaseRunAnswers(JourneyTest& j) {
    j.sandbox().setReplyDelay({});
    j.sandbox().setManualReplyClock(false);
}

// Presses the run button twice: the first press is left to time out, and the second is the one
// that raises the question under test. The check then proves that the two presses led to a single
// settlement run.
ConfirmationRow settlementRunAgain() {
    return {"WizardRunSettlementStep::run",
            "",
            "superadmin",
            "Confirm",
            [](JourneyTest& j) {
                // The prices must be in the sandbox before the wizard looks at them, for the start
                // day of the last period on its desk. Without them the later wait for MCX to be
                // Ready would have nothing to rest on.
                sandbox::loadBhavCopyPrices(j.sandbox(), QStringLiteral("MCX"),
                                            sandbox::settlementDeskPeriods(j.sandbox()).last().start);
                return steps(
                    [&] {
                        return j.openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Progress")});
                    },
                    [&] { return j.clickButton(QStringLiteral("Start Settlement")); },
                    [&] { return j.waitForDialog(QStringLiteral("Settlement Process")); },
                    [&] {
                        return shown(
                            j.waitForNamed(QStringLiteral("settlementWizardExchange-MCX"), settlementWizard(j), 15s),
                            "MCX in the wizard");
                    },
                    // Every exchange is chosen at first: MCX alone, whose prices are in.
                    [&] { return pressInWizard(j, QStringLiteral("settlementWizardSelectAll")); },
                    [&] {
                        // Waits until the select-all box is really off before MCX is pressed. That
                        // press toggles, so while MCX is still ticked from the first state it
                        // would take MCX out instead of choosing it.
                        return waitUntil([&] {
                            auto* all = qobject_cast<AppCheckbox*>(JourneyTest::visibleNamed(
                                QStringLiteral("settlementWizardSelectAll"), settlementWizard(j)));
                            return all && !all->value();
                        })
                                   ? ::testing::AssertionSuccess()
                                   : failed("the exchanges stay chosen");
                    },
                    [&] { return pressInWizard(j, QStringLiteral("settlementWizardExchange-MCX")); },
                    [&] { return pressInWizard(j, QStringLiteral("settlementWizardCloseMarket")); },
                    [&] {
                        return shown(j.waitForNamed(QStringLiteral("settlementHaltResult"), settlementWizard(j)),
                                     "halt result");
                    },
                    [&] { return pressInWizard(j, QStringLiteral("wizard_next")); },
                    [&] { return pressInWizard(j, QStringLiteral("wizard_next")); },
                    [&] {
                        // The readiness text may change while the wizard checks the exchange, so
                        // it is polled for its beginning only. On failure the text is read once
                        // more, to tell what it said instead.
                        return waitUntil([&] { return readinessOf(j, QStringLiteral("MCX")).startsWith(u"Ready"); })
                                   ? ::testing::AssertionSuccess()
                                   : failed("MCX is not ready: " + readinessOf(j, QStringLiteral("MCX")).toStdString());
                    },
                    [&] { return pressInWizard(j, QStringLiteral("wizard_next")); },
                    // The next period a week from the India day, after the open week whatever the hour.
                    [&] {
                        // 19800 seconds are five and a half hours, the offset of Indian time from
                        // UTC. At 20:00 UTC on the 1st it is already 01:30 on the 2nd in India, so
                        // the date picked is the 9th; counting from the UTC day would give the
                        // 8th.
                        const QDate later = QDateTime::currentDateTimeUtc().addSecs(19800).date().addDays(7);
                        return j.pickDate(
                            j.waitForNamed(QStringLiteral("settlementNextStartDate"), settlementWizard(j)), later);
                    },
                    [&] {
                        // The hold must be in place before the press. Set afterwards, it could
                        // miss the run's answer, and the wizard would then know the outcome and
                        // never show that it timed out.
                        holdRunAnswers(j);
                        return pressInWizard(j, QStringLiteral("settlementRun"));
                    },
                    [&] {
                        // Two time-outs of the client: the run's answer, then its question about it.
                        const bool timedOut = waitUntil(
                            [&] {
                                return JourneyTest::visibleNamed(QStringLiteral("settlementRunTimedOut"),
                                                                 settlementWizard(j)) != nullptr;
                            },
                            120s);
                        // Released before the result is looked at, so the answers do not stay held
                        // when the wait has failed. It must also come before the next press, which
                        // needs a prompt answer.
                        releaseRunAnswers(j);
                        return timedOut ? ::testing::AssertionSuccess() : failed("the queuing never timed out");
                    },
                    [&] { return pressInWizard(j, QStringLiteral("settlementRun")); });
            },
            [](JourneyTest& j) {
                // The run shown is the one the earlier press queued, told as that press's.
                if (auto done = j.waitForText(QStringLiteral("Your earlier press ran this weekly settlement."),
                                              settlementWizard(j), 40s);
                    !done)
                    return done;
                // Asked again under the first request's key: the run the sandbox had queued.
                if (const int queued = sandbox::settlementRunsQueued(j.sandbox()); queued != 1)
                    return failed("the sandbox queued " + std::to_string(queued) + " runs");
                return ::testing::AssertionSuccess();
            }};
}

// --- Login History → Active Sessions → Logout All ---

ConfirmationRow everySessionLoggedOut() {
    // Logs out all sessions from the Login History page, including the one the test itself is
    // using. That is why the check looks for the sign-in page and not for a change in the table.
    return {"LoginHistoryPage::confirmLogoutAll",
            "",
            "admin",
            "Logout All Sessions",
            [](JourneyTest& j) {
                // Finds the first visible table within a named part of the page, or null. The page
                // has a table for sign-ins and another for sessions, so each wait below names the
                // one it means.
                const auto tableOf = [](const QString& name) -> QAbstractItemView* {
                    QWidget* scope = JourneyTest::visibleNamed(name);
                    const QList<QAbstractItemView*> tables =
                        scope ? JourneyTest::visibleTables(scope) : QList<QAbstractItemView*>{};
                    return tables.isEmpty() ? nullptr : tables.first();
                };
                return steps(
                    [&] {
                        return j.openMenu({QStringLiteral("View"), QStringLiteral("Login History")});
                    },
                    [&] {
                        // waitForRowIn is given a function and not a table, so the wait can begin
                        // before the table exists. The sign-in list has to show the admin's row
                        // before the tab is changed.
                        return j.waitForRowIn([&] { return tableOf(QStringLiteral("login_history_table")); },
                                              {QStringLiteral("admin")}) >= 0
                                   ? ::testing::AssertionSuccess()
                                   : failed("no sign-in listed");
                    },
                    [&] { return openTab(j, QStringLiteral("login_history_tabs"), 1); },
                    [&] {
                        return j.waitForRowIn([&] { return tableOf(QStringLiteral("active_sessions_table")); },
                                              {QStringLiteral("admin")}) >= 0
                                   ? ::testing::AssertionSuccess()
                                   : failed("no session listed");
                    },
                    [&] {
                        QWidget* all = j.waitForNamed(QStringLiteral("logout_all_sessions"));
                        if (!all)
                            return failed("no Logout All");
                        JourneyTest::click(all);
                        return ::testing::AssertionSuccess();
                    });
            },
            [](JourneyTest& j) {
                // The sign-in field is searched for in no particular parent, with up to 15 seconds
                // for the signed-in window to give way. Only then are the captured requests read,
                // as answeredOk does not wait.
                if (!j.waitForNamed(QStringLiteral("username_input"), nullptr, 15s))
                    return failed("the sign-in page does not come back");
                if (!answeredOk(j, QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout-session")))
                    return failed("the sandbox logged out no session");
                return ::testing::AssertionSuccess();
            }};
}

// --- The rail's lock ---

ConfirmationRow accountLocked() {
    // The shortest row: the button is on the rail of the signed-in window, so a single click
    // raises the question and no page has to be opened first. It runs as a client.
    return {"CommonAppBar::requestSelfLock",
            "",
            "client",
            "Confirm",
            [](JourneyTest& j) { return j.clickButton(QStringLiteral("Lock account")); },
            [](JourneyTest& j) {
                if (!j.waitForNamed(QStringLiteral("username_input"), nullptr, 15s))
                    return failed("the sign-in page does not come back");
                // Coming back to the sign-in page would look the same after a plain logout. The
                // answered request to the lock path is what tells the two apart.
                if (!answeredOk(j, QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/lock")))
                    return failed("the sandbox locked no account");
                return ::testing::AssertionSuccess();
            }};
}

// Calling a builder only makes lambdas and, for some, an empty shared holder; nothing here touches
// a sandbox, which the lambdas receive when a test runs. A new question needs its builder added to
// this list, or it is never tested.
QList<ConfirmationRow> adminQuestions() {
    return {serverAdded(),        serverRenamed(),         announcementSent(), adminMessageSaved(), ruleSaved(),
            vpnRestricted(),      symbolBanned(),          cutDateSet(),       rolloverMapped(),    masterBulkBan(),
            settlementRunAgain(), everySessionLoggedOut(), accountLocked()};
}

} // namespace admin_rows

// The list is built when the tests are registered, before any of them runs. Names come from site
// and variant, and they must be unique within the suite, so two rows for the same site need
// different variants.
INSTANTIATE_TEST_SUITE_P(Admin, ConfirmationKeysJourney, ::testing::ValuesIn(admin_rows::adminQuestions()),
                         confirmationRowName);

} // namespace brakenvale::test
