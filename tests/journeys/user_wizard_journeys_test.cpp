// The create-user wizard as the staff meet it: User → Create User, the kind picker, the wizard
// in the kit's frame, its success dialog, and the draft minimised to its countdown chip.
#include "tests/journeys/user_wizard_journey.h"

#include "sandbox/auth_routes.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "sandbox/user_directory.h"

#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// A super administrator creates an Admin: personal details, triggers, the inline review and
// Submit; the success dialog copies the welcome text and leads back.
TEST_F(UserWizardJourney, SuperAdministratorCreatesAnAdminAndCopiesItsWelcomeText) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("User"), QStringLiteral("Create User")}));
    ASSERT_TRUE(waitUntil([&] { return !tiles().isEmpty(); }));
    EXPECT_EQ(tiles(), QStringList({"Admin", "Master", "Master's Client"}));
    click(tile(QStringLiteral("Admin")));
    click(visibleNamed(QStringLiteral("user_type_create")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("adminPersonalDetailsStep")));

    static int runs = 0;
    const QString username = QStringLiteral("journeyadmin%1").arg(++runs);
    ASSERT_TRUE(typeInto(QStringLiteral("name_input"), QStringLiteral("Journey Admin")));
    ASSERT_TRUE(typeInto(QStringLiteral("username_input"), username));
    ASSERT_TRUE(typeInto(QStringLiteral("password_input"), QStringLiteral("Admin#12")));
    ASSERT_TRUE(typeInto(QStringLiteral("confirmPassword_input"), QStringLiteral("Admin#12")));
    ASSERT_TRUE(typeInto(QStringLiteral("allowedDevice_input"), QStringLiteral("2")));
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); }));
    click(primary());
    ASSERT_TRUE(waitUntil([&] { return stepperState().contains(QStringLiteral("Triggers* ")); }))
        << stepperState().toStdString();
    EXPECT_TRUE(waitForText(QStringLiteral("Triggers")));
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); })) << stepperState().toStdString();
    click(primary());
    ASSERT_TRUE(waitForText(QStringLiteral("Review & Submit"), nullptr, 15s)) << stepperState().toStdString();
    ASSERT_TRUE(waitUntil([&] { return primaryReady() && primary()->text() == QStringLiteral("Submit"); }));
    click(primary());
    ASSERT_TRUE(waitForText(QStringLiteral("Admin Created Successfully!"), nullptr, 15s));
    ASSERT_TRUE(clickButton(QStringLiteral("Copy")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Username: %1\nPassword: Admin#12").arg(username));
    EXPECT_TRUE(waitForText(QStringLiteral("Copied")));
    ASSERT_TRUE(clickButton(QStringLiteral("Go to Dashboard")));
    EXPECT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("user_form_wizard")); }));
}

// The wizard minimised to its chip counts down; a tap brings it back at its step, Escape then
// discards it, and Escape does nothing to a minimised one.
TEST_F(UserWizardJourney, AMinimisedWizardCountsDownComesBackAndEscapeDiscardsIt) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openMenu({QStringLiteral("User"), QStringLiteral("Create User")}));
    ASSERT_TRUE(waitUntil([&] { return !tiles().isEmpty(); }));
    EXPECT_EQ(tiles(), QStringList({"Master", "Client", "Master's Client", "Broker"}));
    // The tile reads as written: its "&" is no shortcut mark.
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(tile(QStringLiteral("Master")));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(QAccessible::Name), QStringLiteral("Master\nManages clients & masters"));
    click(tile(QStringLiteral("Master")));
    click(visibleNamed(QStringLiteral("user_type_create")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    ASSERT_TRUE(waitUntil([&] { return stepperState().startsWith(QStringLiteral("Personal & P&L Sharing* ")); }))
        << stepperState().toStdString();
    ASSERT_TRUE(clickButton(QStringLiteral("Minimize")));
    QWidget* chip = waitForNamed(QStringLiteral("create_user_draft_chip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_FALSE(visibleNamed(QStringLiteral("user_form_wizard")));
    EXPECT_TRUE(waitForText(QStringLiteral("Create Master"), chip));
    // The chip counts down the draft's half hour: it shows 30:00 until its first second has gone.
    EXPECT_TRUE(waitUntil([&] { return chip->accessibleName().startsWith(QStringLiteral("29:5")); }))
        << chip->accessibleName().toStdString();
    pressKey(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(visibleNamed(QStringLiteral("create_user_draft_chip"))) << "Escape leaves a minimised wizard";
    click(chip);
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_form_wizard")));
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("user_form_wizard")); }));
    EXPECT_FALSE(visibleNamed(QStringLiteral("create_user_draft_chip")));
}

// A Master types into every box of each page its wizards reach and, with the focus still in
// the last box typed into, closes the wizard by its cross, by Escape, and by minimising it and
// closing it from its chip: the window stays, every time, and nothing of the wizard is left.
TEST_F(UserWizardJourney, AMasterClosesEachWizardWhileTypingWithoutLosingTheWindow) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    // Types into every box the wizard shows; how many it typed into.
    const auto typeIntoEveryBox = [&](QWidget* wizard) {
        int typed = 0;
        for (auto* field : wizard->findChildren<CustomInputField*>()) {
            QLineEdit* edit = field->lineEdit();
            if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly())
                continue;
            // "95" is more than a master may share: that box snaps back as the wizard goes.
            EXPECT_TRUE(typeInto(edit, QStringLiteral("95"))) << field->objectName().toStdString();
            ++typed;
        }
        return typed;
    };
    for (const QString& kind :
         {QStringLiteral("Master"), QStringLiteral("Client"), QStringLiteral("Master's Client")}) {
        for (const char* way : {"cross", "escape", "minimise"}) {
            // The Master's wizard, where the shares are, is closed twice each way.
            for (int round = 0; round < (kind == u"Master" ? 2 : 1); ++round) {
                SCOPED_TRACE(kind.toStdString() + " " + way + " " + std::to_string(round));
                ASSERT_TRUE(openWizard(kind));
                QWidget* wizard = visibleNamed(QStringLiteral("user_form_wizard"));
                ASSERT_TRUE(wizard);
                ASSERT_TRUE(waitUntil([&] { return primary() != nullptr; }));
                // Each page reached is typed into; Next goes on where what was typed allows.
                int typed = typeIntoEveryBox(wizard);
                for (int page = 1; page < 3 && primaryReady(); ++page) {
                    const QString before = stepperState();
                    click(primary());
                    settle();
                    if (stepperState() == before)
                        break;
                    typed = typeIntoEveryBox(wizard);
                }
                if (typed > 0) {
                    ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << focusName().toStdString();
                }
                if (QString::fromLatin1(way) == u"cross") {
                    click(visibleNamed(QStringLiteral("dialog_close"), wizard));
                } else if (QString::fromLatin1(way) == u"escape") {
                    pressKey(Qt::Key_Escape);
                } else {
                    click(visibleNamed(QStringLiteral("dialog_minimize"), wizard));
                    QWidget* chip = waitForNamed(QStringLiteral("create_user_draft_chip"));
                    ASSERT_TRUE(chip);
                    click(chip);
                    QWidget* back = waitForNamed(QStringLiteral("user_form_wizard"));
                    ASSERT_TRUE(back);
                    click(visibleNamed(QStringLiteral("dialog_close"), back));
                }
                ASSERT_TRUE(waitUntil([&] {
                    return !visibleNamed(QStringLiteral("user_form_wizard")) &&
                           !visibleNamed(QStringLiteral("create_user_draft_chip"));
                })) << stepperState().toStdString();
                settle();
            }
        }
    }
    EXPECT_TRUE(window().isVisible());
}

// A Master's wizard minimised with a name typed, then the program quits: the same user signing
// in to the restarted program gets the chip back with the time that was left and, on a tap, the
// wizard at its step with the name; another user signing in gets neither.
class UserWizardRestartJourney : public UserWizardJourney {
protected:
    void minimiseAMastersWizard(const QString& name) {
        ASSERT_TRUE(signIn(QStringLiteral("master")));
        ASSERT_TRUE(openWizard(QStringLiteral("Master")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
        ASSERT_TRUE(typeInto(QStringLiteral("name_input"), name));
        ASSERT_TRUE(clickButton(QStringLiteral("Minimize")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("create_user_draft_chip")));
        restartProgram();
        ASSERT_FALSE(visibleNamed(QStringLiteral("create_user_draft_chip"))) << "no chip before signing in";
    }
    static QString nameShown() {
        auto* edit = qobject_cast<QLineEdit*>(visibleNamed(QStringLiteral("name_input")));
        if (!edit)
            if (QWidget* field = visibleNamed(QStringLiteral("name_input")))
                edit = field->findChild<QLineEdit*>();
        return edit ? edit->text() : QString();
    }
};

TEST_F(UserWizardRestartJourney, TheSameUserGetsTheMinimisedWizardBackAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(minimiseAMastersWizard(QStringLiteral("Restart Master")));
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    QWidget* chip = waitForNamed(QStringLiteral("create_user_draft_chip"));
    ASSERT_NE(chip, nullptr) << "the stored wizard came back as its chip";
    EXPECT_FALSE(visibleNamed(QStringLiteral("user_form_wizard")));
    EXPECT_TRUE(waitForText(QStringLiteral("Create Master"), chip));
    // The time left carries on from the first run: under 30 minutes, well above none.
    EXPECT_TRUE(chip->accessibleName().startsWith(QStringLiteral("29:"))) << chip->accessibleName().toStdString();
    click(chip);
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_form_wizard")));
    EXPECT_TRUE(waitUntil([&] { return stepperState().startsWith(QStringLiteral("Personal & P&L Sharing* ")); }))
        << stepperState().toStdString();
    EXPECT_TRUE(waitUntil([&] { return nameShown() == QStringLiteral("Restart Master"); }))
        << nameShown().toStdString();
}

TEST_F(UserWizardRestartJourney, AnotherUserGetsNothingAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(minimiseAMastersWizard(QStringLiteral("Someone Else's")));
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    // The stored record is read right after the sign-in (its own user sees the chip well
    // within this limit).
    EXPECT_FALSE(waitUntil(
        [&] {
            return visibleNamed(QStringLiteral("create_user_draft_chip")) ||
                   visibleNamed(QStringLiteral("user_form_wizard"));
        },
        2s));
}

TEST_F(UserWizardJourney, AClientHasNoCreateUser) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    EXPECT_FALSE(openMenu({QStringLiteral("User"), QStringLiteral("Create User")}));
}

// A client who reaches "/create-user" other than through the menu is sent to the market watch.
TEST_F(UserWizardJourney, TheCreateUserRouteSendsAClientToTheMarketWatch) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    const QString marketWatch = topRoute();
    ASSERT_FALSE(marketWatch.isEmpty());
    openRoute(QStringLiteral("/create-user"));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == marketWatch; })) << topRoute().toStdString();
    EXPECT_TRUE(waitForNamed(QStringLiteral("market_watch_page")));
    EXPECT_FALSE(visibleNamed(QStringLiteral("create_user_page")));
    EXPECT_FALSE(tile(QStringLiteral("Client")));
}

// An administrator is offered Master and Master's Client, Master chosen for it.
TEST_F(UserWizardJourney, AnAdministratorIsOfferedMasterAndMastersClient) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    // The menu follows the session's trigger settings, which arrive after the sign-in.
    bool opened = false;
    for (int attempt = 0; attempt < 20 && !opened; ++attempt) {
        opened = bool(openMenu({QStringLiteral("User"), QStringLiteral("Create User")}));
        if (!opened) {
            pressKey(Qt::Key_Escape);
            waitForStill();
        }
    }
    ASSERT_TRUE(opened);
    ASSERT_TRUE(waitUntil([&] { return !tiles().isEmpty(); }));
    EXPECT_EQ(tiles(), QStringList({"Master", "Master's Client"}));
    EXPECT_TRUE(tile(QStringLiteral("Master"))->isChecked());
}

// The servers offered in the wizard show the logos the server list gives: a chosen server's
// picture is drawn in the field once it has arrived.
TEST_F(UserWizardJourney, TheChosenServerShowsItsLogo) {
    sandbox::setServedServerLogos(sandbox(), true);
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openWizard(QStringLiteral("Master")));
    QWidget* server = waitForNamed(QStringLiteral("server_choice"));
    ASSERT_TRUE(server);
    ASSERT_TRUE(chooseFromDropdown(server, QStringLiteral("Sandbox Backup")));
    const QColor logo = QColor::fromRgba(sandbox::sandboxServerLogoColor);
    const auto showsLogo = [&] {
        const QImage shot = server->grab().toImage();
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width() / 3; x += 2)
                if (shot.pixelColor(x, y).rgb() == logo.rgb())
                    return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(showsLogo)) << "the field draws the server's picture, not its placeholder";
}

// A super administrator's Master's Client goes on the one server offered, under one of the
// masters the sandbox keeps there: the list offers those masters, below a search box as tall as
// every other dropdown's.
TEST_F(UserWizardJourney, AMastersClientOnTheOfferedServerListsThatServersMasters) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openWizardOnceOffered(QStringLiteral("Master's Client")));
    auto* server = qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("server_choice")));
    ASSERT_TRUE(server);
    // The field shows before the server list it offers has come in.
    EXPECT_TRUE(waitUntil([&] { return !server->options().items.isEmpty(); }));
    EXPECT_EQ(server->options().items, QStringList{QStringLiteral("Sandbox Backup")});
    ASSERT_TRUE(chooseFromDropdown(server, QStringLiteral("Sandbox Backup")));
    QStringList onBackup;
    const sandbox::UserDirectory& directory = *sandbox::userDirectory(sandbox());
    const int superadmin = 1;
    for (const sandbox::DirectoryUser& user : directory.users())
        if (user.role == u"MASTER" && user.serverId == 2 && directory.isWithin(superadmin, user.id))
            onBackup << user.userName;
    ASSERT_FALSE(onBackup.isEmpty()) << "the sandbox keeps masters on the backup server";
    auto* master = qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("master_choice")));
    ASSERT_TRUE(master);
    waitForStill();
    const auto offered = [&] {
        QStringList out;
        if (master->card())
            for (const DropdownRow& row : master->card()->list()->rows())
                out << row.text;
        return out;
    };
    ASSERT_TRUE(clickAt(master, master->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return master->card() && !offered().isEmpty(); })) << "no masters offered";
    EXPECT_EQ(offered(), onBackup);
    QWidget* search = master->card()->searchBox()->parentWidget();
    EXPECT_EQ(search->visibleRegion().boundingRect().height(), 26);
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !master->isOpen(); }));
    ASSERT_TRUE(chooseFromDropdown(master, onBackup.first()));
    EXPECT_EQ(master->displayText(), onBackup.first());
}

// Update Access from a user's details: flips are saved at once, and a second look at the dialog
// shows the switches as the server stored them.
// The first click comes right after the dialog shows its switches, while the window still has
// their layout queued: it must reach the switch where it stands once laid out.
TEST_F(UserWizardJourney, UpdateAccessFlipsSwitchesAndASecondLookShowsThemStored) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("User"), QStringLiteral("In-Active User")}));
    QWidget* page = waitForNamed(QStringLiteral("inactive_user_list_page"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitForNamed(QStringLiteral("inactive_user_table"), page));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_userStatus"), page), QStringLiteral("Active")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), page));
    QString name;
    ASSERT_TRUE(waitUntil([&] {
        const TableRows rows = pageTable() ? tableRows(pageTable()) : TableRows{};
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].value(2) == QLatin1String("Client") && rows[r].first() == QLatin1String("client")) {
                name = rows[r].first();
                return true;
            }
        return false;
    })) << "the sandbox's active client";
    const auto openAccess = [&] { return updateAccessFromList(name, QStringLiteral("bet_lock")); };
    auto* toggle = qobject_cast<AppSwitch*>(openAccess());
    ASSERT_TRUE(toggle) << name.toStdString() << ": " << dialogTitles().join(u',').toStdString() << " "
                        << (visibleNamed(QStringLiteral("updateAccessError")) ? "error shown" : "");
    auto* other = qobject_cast<AppSwitch*>(waitForNamed(QStringLiteral("update_access_switch_view_only")));
    ASSERT_TRUE(other);

    int id = 0;
    for (const sandbox::DirectoryUser& u : sandbox::userDirectory(sandbox())->users())
        if (u.userName == name)
            id = u.id;
    ASSERT_GT(id, 0);
    const auto stored = [&](const QString& key) -> std::optional<bool> {
        for (const QJsonValue& item : sandbox::userDirectory(sandbox())
                                          ->byId(id)
                                          ->sections.value(u"trigger_settings")
                                          .toObject()
                                          .value(u"settings")
                                          .toArray())
            if (item[u"key"].toString() == key)
                return item[u"value"].toBool();
        return std::nullopt;
    };

    // Two switches flipped one right after the other: both end stored, with a toast.
    const bool before = toggle->value();
    const bool otherBefore = other->value();
    click(toggle);
    click(other);
    ASSERT_TRUE(waitForToast(QStringLiteral("Access settings updated successfully"))) << toastText().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return stored(QStringLiteral("bet_lock")) == !before && stored(QStringLiteral("view_only")) == !otherBefore;
    })) << "the server holds both flips";
    EXPECT_EQ(toggle->value(), !before);
    EXPECT_EQ(other->value(), !otherBefore);

    // Closed and opened again, the dialog reads the stored switches.
    // Escape closes the top dialog each time: Update Access, then User Details under it.
    for (int open = 0; open < 4 && !dialogTitles().isEmpty(); ++open) {
        const qsizetype shown = dialogTitles().size();
        pressKey(Qt::Key_Escape);
        waitUntil([&] { return dialogTitles().size() < shown; });
    }
    ASSERT_TRUE(dialogTitles().isEmpty()) << dialogTitles().join(u',').toStdString();
    toggle = qobject_cast<AppSwitch*>(openAccess());
    ASSERT_TRUE(toggle) << dialogTitles().join(u',').toStdString();
    other = qobject_cast<AppSwitch*>(waitForNamed(QStringLiteral("update_access_switch_view_only")));
    ASSERT_TRUE(other);
    EXPECT_TRUE(waitUntil([&] { return toggle->value() == !before && other->value() == !otherBefore; }));
    shot(QStringLiteral("update_access_second_look"));
}

// In-Active User narrowed to one username lists that user; its access switch "Status" turned off
// deactivates it on the server, and the In-Active list then holds it.
TEST_F(UserWizardJourney, OneUsersListAndItsStatusSwitchTurnedOff) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("User"), QStringLiteral("In-Active User")}));
    QWidget* page = waitForNamed(QStringLiteral("inactive_user_list_page"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitForNamed(QStringLiteral("inactive_user_table"), page));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_userStatus"), page), QStringLiteral("Active")));
    ASSERT_TRUE(waitUntil([&] {
        return chooseFromDropdown(visibleNamed(QStringLiteral("filter_user"), page), QStringLiteral("client"));
    }));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), page));
    const auto names = [&] {
        QStringList out;
        if (pageTable())
            for (int r = 0; r < int(tableRows(pageTable()).size()); ++r)
                out << cell(pageTable(), r, QStringLiteral("USER NAME"));
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return names() == QStringList{QStringLiteral("client")}; }))
        << names().join(u',').toStdString()
        << (showsText(QStringLiteral("No active users found"), page) ? " (none)" : "");

    ASSERT_TRUE(clickLinkCell(pageTable(), 0, QStringLiteral("USER NAME"),
                              [&] { return showsText(QStringLiteral("Action")); }));
    ASSERT_TRUE(clickButton(QStringLiteral("Action")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Update Access (client)")));
    auto* status = qobject_cast<AppSwitch*>(waitForNamed(QStringLiteral("update_access_switch_status")));
    ASSERT_TRUE(status);
    ASSERT_TRUE(waitUntil([&] { return status->value(); })) << "an active user's status is on";
    click(status);
    ASSERT_TRUE(waitForToast(QStringLiteral("Access settings updated successfully"))) << toastText().toStdString();
    const sandbox::DirectoryUser* client = nullptr;
    for (const sandbox::DirectoryUser& u : sandbox::userDirectory(sandbox())->users())
        if (u.userName == u"client")
            client = &u;
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->active) << "the server deactivated the user";
}

} // namespace
} // namespace brakenvale::test
