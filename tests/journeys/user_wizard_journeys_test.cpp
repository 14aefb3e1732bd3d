// The create-user wizard as the staff meet it: User → Create User, the kind picker, the wizard
// in the kit's frame, its success dialog, and the draft minimised to its countdown chip.
#include "tests/journeys/journey_harness.h"

#include "sandbox/auth_routes.h"

#include "core/di/service_registry.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/screens/wizard_stepper.h"
#include "sandbox/user_directory.h"

#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

class UserWizardJourney : public JourneyTest {
protected:
    QAbstractButton* tile(const QString& kind) const {
        QWidget* picker = visibleNamed(QStringLiteral("user_type_selection"));
        if (!picker)
            return nullptr;
        for (auto* button : picker->findChildren<QPushButton*>(QStringLiteral("user_type_tile")))
            if (button->isVisible() && button->property("kind").toString() == kind)
                return button;
        return nullptr;
    }
    QStringList tiles() const {
        QStringList out;
        if (QWidget* picker = visibleNamed(QStringLiteral("user_type_selection")))
            for (auto* button : picker->findChildren<QPushButton*>(QStringLiteral("user_type_tile")))
                if (button->isVisible())
                    out << button->property("kind").toString();
        return out;
    }
    ::testing::AssertionResult openWizard(const QString& kind) {
        if (auto opened = openMenu({QStringLiteral("User"), QStringLiteral("Create User")}); !opened)
            return opened;
        if (!waitUntil([&] { return tile(kind) != nullptr; }))
            return ::testing::AssertionFailure() << "no " << kind.toStdString() << " tile";
        click(tile(kind));
        click(visibleNamed(QStringLiteral("user_type_create")));
        if (!waitForNamed(QStringLiteral("user_form_wizard")))
            return ::testing::AssertionFailure() << "no wizard";
        return ::testing::AssertionSuccess();
    }
    // The same, tried again while the session's trigger settings (which offer the menu entry to
    // an administrator) are still on their way after the sign-in.
    ::testing::AssertionResult openWizardOnceOffered(const QString& kind) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (openWizard(kind))
                return ::testing::AssertionSuccess();
            pressKey(Qt::Key_Escape);
            waitForStill();
        }
        return ::testing::AssertionFailure() << "no " << kind.toStdString() << " wizard";
    }
    QAbstractButton* primary() const {
        return qobject_cast<QAbstractButton*>(visibleNamed(QStringLiteral("wizard_next")));
    }
    // The stepper's nodes as "title*" for the current one, and the inline message.
    QString stepperState() const {
        QString out;
        if (auto* stepper = qobject_cast<WizardStepper*>(visibleNamed(QStringLiteral("wizard_stepper"))))
            for (int i = 0; i < stepper->count(); ++i)
                out += stepper->title(i) + (i == stepper->currentStep() ? QStringLiteral("* ") : QStringLiteral(" "));
        if (visibleNamed(QStringLiteral("wizard_message")))
            out += QStringLiteral("| message shown");
        if (QAbstractButton* button = primary())
            out += QStringLiteral("| primary ") + button->text() +
                   (button->property("pressable").toBool() ? "" : " (not pressable)");
        return out;
    }
    bool primaryReady() const {
        QAbstractButton* button = primary();
        return button && button->property("pressable").toBool();
    }
    // The window as a person sees it, when a folder for pictures is given.
    void shot(const QString& name) {
        const QString folder = qEnvironmentVariable("BRAKENVALE_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        settle();
        window().grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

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
    int row = -1;
    QString name;
    ASSERT_TRUE(waitUntil([&] {
        const TableRows rows = pageTable() ? tableRows(pageTable()) : TableRows{};
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].value(2) == QLatin1String("Client") && rows[r].first() == QLatin1String("client")) {
                row = r;
                name = rows[r].first();
                return true;
            }
        return false;
    })) << "the sandbox's active client";
    const auto rowOfName = [&] {
        const TableRows rows = pageTable() ? tableRows(pageTable()) : TableRows{};
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].value(0) == name)
                return r;
        return -1;
    };
    const auto openAccess = [&]() -> QWidget* {
        // The list reloads after a stored change (and once more after View): the row is looked up
        // afresh, and a click that landed on a list being replaced is tried again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!waitUntil([&] { return (row = rowOfName()) >= 0; }))
                return nullptr;
            settle();
            row = rowOfName();
            if (row < 0 || !clickLinkCell(pageTable(), row, QStringLiteral("USER NAME"), [&] {
                    return visibleNamed(QStringLiteral("update_access_row_status")) != nullptr ||
                           showsText(QStringLiteral("Action"));
                }))
                continue;
            if (!visibleNamed(QStringLiteral("update_access_row_status")) && !clickButton(QStringLiteral("Action")))
                continue;
            if (!waitForDialog(QStringLiteral("Update Access (") + name + QLatin1Char(')')))
                continue;
            if (QWidget* found = waitForNamed(QStringLiteral("update_access_switch_bet_lock")))
                return found;
        }
        return nullptr;
    };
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

// The open-file dialog of the spread step: answers with a small CSV written to the test's folder.
class SpreadCsvFilePicker final : public FilePickerDialog {
public:
    QString path;
    int calls = 0;
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        ++calls;
        std::optional<PickedFile> file;
        if (!path.isEmpty())
            file = PickedFile{QFileInfo(path).fileName(), path, QFileInfo(path).size()};
        co_return file;
    }
};

// The wizard's trading pages driven to the end: the pages are walked with the primary button,
// and a stop names the page, the message shown and the toast.
class UserWizardTradingJourney : public UserWizardJourney {
protected:
    void registerBeforeStart(ServiceRegistry& sl) override { sl.registerInstance<FilePickerDialog>(m_picker); }

    QString wizardMessage() const {
        QWidget* message = visibleNamed(QStringLiteral("wizard_message"));
        if (message && !message->accessibleName().isEmpty())
            return message->accessibleName();
        QStringList texts;
        if (message)
            for (QLabel* label : message->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    texts << label->text();
        return texts.join(u' ');
    }
    std::string where() const {
        const QString text =
            stepperState() + QStringLiteral(" | ") + wizardMessage() + QStringLiteral(" | toast ") + toastText();
        return text.toStdString();
    }
    // Presses the primary button until the stepper's current page is `page`.
    // Presses the primary button, whenever it can be pressed, until `reached` holds.
    bool pressPrimaryUntil(const std::function<bool()>& reached, std::chrono::milliseconds limit = 30s) {
        return waitUntil(
            [&] {
                if (reached())
                    return true;
                if (primaryReady())
                    click(primary());
                settle();
                return false;
            },
            limit);
    }
    ::testing::AssertionResult nextUntil(const QString& page) {
        if (!pressPrimaryUntil([&] { return stepperState().contains(page + QStringLiteral("* ")); })) {
            shot(QStringLiteral("not_on_") + page);
            return ::testing::AssertionFailure() << "not on " << page.toStdString() << ": " << where();
        }
        return ::testing::AssertionSuccess();
    }
    // Presses the primary button until it reads `label` and can be pressed.
    ::testing::AssertionResult nextUntilPrimary(const QString& label) {
        if (!pressPrimaryUntil([&] { return primary() && primary()->text() == label && primaryReady(); }))
            return ::testing::AssertionFailure() << "no " << label.toStdString() << ": " << where();
        return ::testing::AssertionSuccess();
    }
    // The personal step's name, username and both passwords.
    ::testing::AssertionResult typeIdentity(const QString& name, const QString& username) {
        for (const auto& [field, text] : {std::pair{"name_input", name}, std::pair{"username_input", username},
                                          std::pair{"password_input", QStringLiteral("Pass#123")},
                                          std::pair{"confirmPassword_input", QStringLiteral("Pass#123")}})
            if (auto typed = typeInto(QLatin1String(field), text); !typed)
                return typed;
        return ::testing::AssertionSuccess();
    }
    static bool ticked(const QString& objectName) {
        auto* box = qobject_cast<AppCheckbox*>(visibleNamed(objectName));
        return box && box->value();
    }
    // On the exchange allow page: exactly the exchanges of `ids` ticked.
    ::testing::AssertionResult allowOnly(const QStringList& ids) {
        auto* allowAll = qobject_cast<AppCheckbox*>(waitForNamed(QStringLiteral("exchangeAllowAll")));
        if (!allowAll)
            return ::testing::AssertionFailure() << "no Allow All: " << where();
        for (const QString& id : ids)
            if (!waitForNamed(QStringLiteral("exchange_check_") + id))
                return ::testing::AssertionFailure() << "no card for exchange " << id.toStdString();
        if (!allowAll->value()) {
            click(allowAll);
            if (!waitUntil([&] { return allowAll->value(); }))
                return ::testing::AssertionFailure() << "Allow All stays off";
        }
        click(allowAll);
        if (!waitUntil([&] { return !allowAll->value(); }))
            return ::testing::AssertionFailure() << "Allow All stays on";
        for (const QString& id : ids) {
            click(visibleNamed(QStringLiteral("exchange_check_") + id));
            if (!waitUntil([&] { return ticked(QStringLiteral("exchange_check_") + id); }))
                return ::testing::AssertionFailure() << "exchange " << id.toStdString() << " stays unticked";
        }
        return ::testing::AssertionSuccess();
    }
    // The administrator opens the wizard on a Master named `username`, with its quotas, and
    // allows it NSE alone.
    ::testing::AssertionResult adminStartsAnNseOnlyMaster(const QString& username) {
        if (!signIn(QStringLiteral("admin")) || !openWizardOnceOffered(QStringLiteral("Master")) ||
            !waitForNamed(QStringLiteral("personalDetailsStep")))
            return ::testing::AssertionFailure() << "no Master wizard: " << where();
        if (auto typed = typeIdentity(QStringLiteral("Journey Nse"), username); !typed)
            return typed;
        if (!chooseFromDropdown(visibleNamed(QStringLiteral("server_choice")), QStringLiteral("Sandbox Backup")) ||
            !waitForNamed(QStringLiteral("rentalMasterQuota_input")))
            return ::testing::AssertionFailure() << "no server and quotas: " << where();
        if (auto typed = typeInto(QStringLiteral("rentalMasterQuota_input"), QStringLiteral("5")); !typed)
            return typed;
        if (auto typed = typeInto(QStringLiteral("rentalClientQuota_input"), QStringLiteral("20")); !typed)
            return typed;
        if (auto reached = nextUntil(QStringLiteral("Exchange & Settings")); !reached)
            return reached;
        return allowOnly({QStringLiteral("1")});
    }
    // On the equity step: NSE ticked, the bulk inputs of `values` (input key, text) typed and
    // applied.
    ::testing::AssertionResult applyNseEquity(const QList<std::pair<const char*, const char*>>& values) {
        QWidget* equity = waitForNamed(QStringLiteral("equitySettingStep"));
        if (!equity || !waitForNamed(QStringLiteral("equityTick_NSE"), equity, 15s))
            return ::testing::AssertionFailure() << "no NSE row: " << where();
        // The step lays itself out (and the strip above it shows or goes) before a person aims at it.
        settle();
        if (!ticked(QStringLiteral("equityTick_NSE")))
            click(visibleNamed(QStringLiteral("equityTick_NSE"), equity));
        for (const auto& [key, text] : values)
            if (auto typed = typeInto(QStringLiteral("equityBulk_") + QLatin1String(key), QLatin1String(text), equity);
                !typed)
                return typed;
        click(visibleNamed(QStringLiteral("equityApply"), equity));
        if (!waitForText(QStringLiteral("Applied (tap to remove)"), equity))
            return ::testing::AssertionFailure() << "NSE is not applied: " << where();
        return ::testing::AssertionSuccess();
    }
    const sandbox::DirectoryUser* directoryUser(const QString& userName) {
        for (const sandbox::DirectoryUser& u : sandbox::userDirectory(sandbox())->users())
            if (u.userName.compare(userName, Qt::CaseInsensitive) == 0)
                return &u;
        return nullptr;
    }
    static QList<qint64> exchangeIds(const QJsonObject& section) {
        QList<qint64> out;
        for (const QJsonValue& e : section.value(u"exchanges").toArray())
            out.append(e.toObject().value(u"exchange_id").toInteger());
        return out;
    }
    // The sandbox's master is allowed on NSE alone; the client journeys give it MCX, as its
    // administrator would, before it signs in.
    void allowTheMasterOnMcx() {
        sandbox::UserDirectory* directory = sandbox::userDirectory(sandbox());
        sandbox::DirectoryUser* master = directory->byId(3);
        ASSERT_TRUE(master);
        if (master->sections.isEmpty())
            master->sections = sandbox::directoryDefaultSections(*master, directory->byId(master->parentId));
        QJsonObject allow = master->sections.value(u"exchange_allow").toObject();
        QJsonArray exchanges = allow.value(u"exchanges").toArray();
        for (qsizetype i = 0; i < exchanges.size(); ++i) {
            QJsonObject entry = exchanges.at(i).toObject();
            if (entry.value(u"exchange_id").toInt() == 2)
                entry.insert(QStringLiteral("is_allowed"), true);
            exchanges.replace(i, entry);
        }
        allow.insert(QStringLiteral("exchanges"), exchanges);
        master->sections.insert(QStringLiteral("exchange_allow"), allow);
    }

    // The label a field holding a value shows inside its box (empty when none; a marker when
    // the field holds nothing).
    QString shownLabelOf(const QString& input) const {
        auto* edit = qobject_cast<QLineEdit*>(visibleNamed(input));
        if (!edit || edit->text().isEmpty())
            return QStringLiteral("<no value>");
        for (QWidget* holder = edit->parentWidget(); holder; holder = holder->parentWidget()) {
            if (!qobject_cast<CustomInputField*>(holder))
                continue;
            for (QLabel* label : holder->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().trimmed().isEmpty() &&
                    label->objectName() != u"CustomInputField-error")
                    return label->text();
            break;
        }
        return QString();
    }
    // Each of the fields that holds a value shows its label.
    void expectLabelsShown(const QList<std::pair<const char*, const char*>>& fields) const {
        for (const auto& [input, label] : fields) {
            if (shownLabelOf(QLatin1String(input)) != u"<no value>") {
                EXPECT_EQ(shownLabelOf(QLatin1String(input)).toLower(), QString::fromUtf8(label).toLower()) << input;
            }
        }
    }
    QRect placeOf(const QString& name) const {
        QWidget* widget = visibleNamed(name);
        return widget ? QRect(widget->mapTo(&window(), QPoint()), widget->size()) : QRect();
    }
    static std::string rectText(const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }
    // Every visible tick box and field inside `scope` (the page when empty) in window
    // coordinates, by its name.
    QMap<QString, QRect> boxesOn(const QString& scope = QStringLiteral("wizard_page")) const {
        QMap<QString, QRect> out;
        if (QWidget* area = visibleNamed(scope))
            for (QWidget* widget : area->findChildren<QWidget*>())
                if (widget->isVisible() && !widget->objectName().isEmpty() &&
                    (qobject_cast<AppCheckbox*>(widget) || qobject_cast<CustomInputField*>(widget) ||
                     widget->objectName().startsWith(u"exchange_card_")))
                    out.insert(widget->objectName(), QRect(widget->mapTo(&window(), QPoint()), widget->size()));
        return out;
    }
    // The boxes of `before` still shown stand where they stood.
    static void expectUnmoved(const QMap<QString, QRect>& before, const QMap<QString, QRect>& after,
                              const std::string& when) {
        int compared = 0;
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!after.contains(it.key()))
                continue;
            ++compared;
            EXPECT_EQ(rectText(after.value(it.key())), rectText(it.value())) << it.key().toStdString() << " " << when;
        }
        EXPECT_GT(compared, 1) << when;
    }
    // Clicks the tick box and waits for it to turn.
    ::testing::AssertionResult tick(const QString& name) {
        auto* box = qobject_cast<AppCheckbox*>(waitForNamed(name));
        if (!box)
            return ::testing::AssertionFailure() << "no " << name.toStdString();
        const bool was = box->value();
        click(box);
        if (!waitUntil([&] { return box->value() != was; }))
            return ::testing::AssertionFailure() << name.toStdString() << " stays as it was";
        waitForStill();
        return ::testing::AssertionSuccess();
    }
    // From none allowed, each exchange of `ids` ticked in turn, then Allow All: no card of the
    // allow grid moves. Then each settings row's tick, where the page has them: nothing on the
    // page moves.
    void tickingMovesNothing(const QStringList& ids) {
        auto* allowAll = qobject_cast<AppCheckbox*>(waitForNamed(QStringLiteral("exchangeAllowAll")));
        ASSERT_TRUE(allowAll);
        if (!allowAll->value()) {
            ASSERT_TRUE(tick(QStringLiteral("exchangeAllowAll")));
        }
        ASSERT_TRUE(tick(QStringLiteral("exchangeAllowAll")));
        for (const QString& id : ids) {
            const QMap<QString, QRect> before = boxesOn(QStringLiteral("exchangeAllowStep"));
            ASSERT_TRUE(tick(QStringLiteral("exchange_check_") + id));
            expectUnmoved(before, boxesOn(QStringLiteral("exchangeAllowStep")),
                          "after ticking exchange " + id.toStdString());
        }
        const QMap<QString, QRect> before = boxesOn(QStringLiteral("exchangeAllowStep"));
        ASSERT_TRUE(tick(QStringLiteral("exchangeAllowAll")));
        expectUnmoved(before, boxesOn(QStringLiteral("exchangeAllowStep")), "after Allow All");
        if (!visibleNamed(QStringLiteral("exchangeSettingStep")))
            return;
        for (const QString& id : ids) {
            const QString name = QStringLiteral("exchange_setting_check_") +
                                 (id == u"1" ? QStringLiteral("NSE") : QStringLiteral("MCX"));
            if (!visibleNamed(name))
                continue;
            const QMap<QString, QRect> page = boxesOn();
            ASSERT_TRUE(tick(name));
            expectUnmoved(page, boxesOn(), "after ticking " + name.toStdString());
        }
    }

    std::shared_ptr<SpreadCsvFilePicker> m_picker = std::make_shared<SpreadCsvFilePicker>();
};

// A master creates a Client with MCX only, lot-wise brokerage, a broker and a lot fee for the
// broker; the client passes the inline review and is created, its sections on the server hold
// what was entered, and it signs in. The master then edits its brokerage.
TEST_F(UserWizardTradingJourney, AMasterCreatesAClientWithABrokerAndFees) {
    ASSERT_NO_FATAL_FAILURE(allowTheMasterOnMcx());
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Client")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeyclient%1").arg(++runs);
    ASSERT_TRUE(typeInto(QStringLiteral("name_input"), QStringLiteral("Journey Client")));
    ASSERT_TRUE(typeInto(QStringLiteral("username_input"), username));
    ASSERT_TRUE(typeInto(QStringLiteral("password_input"), QStringLiteral("Pass#123")));
    ASSERT_TRUE(typeInto(QStringLiteral("confirmPassword_input"), QStringLiteral("Pass#123")));
    // A remark keeps the spaces between its words.
    ASSERT_TRUE(typeInto(QStringLiteral("remark_input"), QStringLiteral("walk remark")));
    EXPECT_EQ(fieldText(QStringLiteral("remark_input")), QStringLiteral("walk remark"));
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange Allow")));
    ASSERT_TRUE(allowOnly({QStringLiteral("2")}));
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Broker")));

    // Lot-wise brokerage for MCX.
    QWidget* brokerage = waitForNamed(QStringLiteral("brokerageSettingStep"), nullptr, 15s);
    ASSERT_TRUE(brokerage);
    // MCX charges per lot: its row is listed in the lot-wise view.
    ASSERT_TRUE(waitUntil([&] { return clickButton(QStringLiteral("Lot Wise"), brokerage); }, 15s));
    QWidget* tick = waitForNamed(QStringLiteral("brokerageTick"), brokerage, 15s);
    ASSERT_TRUE(tick);
    if (auto* all = qobject_cast<AppCheckbox*>(tick); all && !all->value())
        click(tick);
    // At least the floor the amount cell shows.
    qint64 amount = 60;
    if (QWidget* cell = waitForNamed(QStringLiteral("ex_lo_MCX"), brokerage))
        if (auto* edit = cell->findChild<QLineEdit*>())
            amount = std::max<qint64>(amount, edit->placeholderText().toLongLong());
    ASSERT_TRUE(typeInto(QStringLiteral("brokerageBulkAmount"), QString::number(amount), brokerage));
    click(visibleNamed(QStringLiteral("brokerageApply"), brokerage));
    ASSERT_TRUE(waitForText(QStringLiteral("Applied Lot Wise"), brokerage)) << where();

    // The broker and the broker's lot fee on MCX.
    auto* enabled = qobject_cast<AppSwitch*>(waitForNamed(QStringLiteral("brokerSettingsSwitch"), nullptr, 15s));
    ASSERT_TRUE(enabled) << where();
    if (!enabled->value())
        click(enabled);
    QWidget* broker = waitForNamed(QStringLiteral("brokerChoice"));
    ASSERT_TRUE(broker);
    ASSERT_TRUE(chooseFromDropdown(broker, QStringLiteral("broker")));
    QWidget* step = visibleNamed(QStringLiteral("clientBrokerSettingStep"));
    QWidget* feeTick = waitForNamed(QStringLiteral("brokerFeeTick_MCX"), step);
    ASSERT_TRUE(feeTick) << where();
    click(feeTick);
    QWidget* bulk = waitForNamed(QStringLiteral("brokerFeeBulk"), step);
    ASSERT_TRUE(bulk);
    ASSERT_TRUE(clickButton(QStringLiteral("Lot Wise"), bulk->parentWidget()));
    ASSERT_TRUE(typeInto(QStringLiteral("brokerFeeBulk"), QStringLiteral("5"), step));
    click(visibleNamed(QStringLiteral("brokerFeeApply"), step));
    ASSERT_TRUE(waitUntil([&] {
        QWidget* fee = visibleNamed(QStringLiteral("ex_broker_lot_MCX"), step);
        auto* edit = fee ? fee->findChild<QLineEdit*>() : nullptr;
        return edit && edit->text() == QStringLiteral("5");
    })) << where();

    // One Next saves the brokerage and the broker's fees and opens the inline review; then Submit.
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); })) << where();
    click(primary());
    ASSERT_TRUE(waitUntil([&] { return primary() && primary()->text() == u"Submit" && primaryReady(); }, 20s))
        << "one Next stays: " << where();
    EXPECT_TRUE(showsText(QStringLiteral("Journey Client")));
    click(primary());
    ASSERT_TRUE(waitForText(QStringLiteral("Client Created Successfully!"), nullptr, 20s)) << where();

    const sandbox::DirectoryUser* created = directoryUser(username);
    ASSERT_TRUE(created);
    const QJsonObject fees = created->sections.value(u"client_broker_fees").toObject();
    EXPECT_EQ(fees.value(u"broker_user_id").toInt(), 4);
    const QJsonObject mcx = fees.value(u"exchanges").toArray().at(0).toObject();
    EXPECT_EQ(mcx.value(u"exchange_id").toInt(), 2);
    EXPECT_EQ(mcx.value(u"broker_per_lot").toVariant().toDouble(), 5.0) << QJsonDocument(fees).toJson().toStdString();
    const QJsonObject brokerageSection =
        created->sections.value(u"brokerage_settings").toObject().value(u"exchanges").toArray().at(0).toObject();
    EXPECT_EQ(brokerageSection.value(u"brokerage_per_lot").toInteger(), amount);
    EXPECT_EQ(exchangeIds(created->sections.value(u"exchange_allow").toObject()), QList<qint64>{2});

    ASSERT_TRUE(clickButton(QStringLiteral("Go to Dashboard")));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/dashboard"; })) << topRoute().toStdString();
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(username));
    ASSERT_TRUE(signOut());

    // The master edits the client's lot brokerage; the edit ends saved.
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openUserEdit(username));
    EXPECT_TRUE(waitUntil([&] { return fieldText(QStringLiteral("name_input")) == u"Journey Client"; }))
        << "the name as stored: " << fieldText(QStringLiteral("name_input")).toStdString();
    // Every filled field of the edit says what it holds.
    expectLabelsShown(
        {{"name_input", "Name"}, {"cutOff_input", "Cut Off (%)"}, {"allowedDevice_input", "Allowed Device for login"}});
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Broker")));
    brokerage = waitForNamed(QStringLiteral("brokerageSettingStep"), nullptr, 15s);
    ASSERT_TRUE(brokerage);
    ASSERT_TRUE(clickButton(QStringLiteral("Lot Wise"), brokerage));
    tick = waitForNamed(QStringLiteral("brokerageTick"), brokerage);
    ASSERT_TRUE(tick);
    if (auto* all = qobject_cast<AppCheckbox*>(tick); all && !all->value())
        click(tick);
    ASSERT_TRUE(typeInto(QStringLiteral("brokerageBulkAmount"), QString::number(amount + 7), brokerage));
    click(visibleNamed(QStringLiteral("brokerageApply"), brokerage));
    // One press saves the brokerage and moves on.
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); })) << where();
    click(primary());
    ASSERT_TRUE(waitUntil(
        [&] {
            return !toastText().isEmpty() && toastText().contains(QStringLiteral("User Details Saved Successfully"));
        },
        20s))
        << "one Next stays: " << where();
    created = directoryUser(username);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->sections.value(u"brokerage_settings")
                  .toObject()
                  .value(u"exchanges")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(u"brokerage_per_lot")
                  .toInteger(),
              amount + 7);
}

// An administrator creates a Master with NSE (the equity exchange), MCX, exchange settings,
// high-low limits, brokerage, equity and a spread file; its Profile Summary shows every section,
// it is created with them on the server and signs in. The administrator then edits its exchange
// settings.
TEST_F(UserWizardTradingJourney, AnAdministratorCreatesAMasterThroughEveryStepToItsSummary) {
    const QString csv = m_folder.filePath(QStringLiteral("nse-spread.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("symbol_id,spread_pct\n501,0.5\n");
    }
    m_picker->path = csv;
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openWizardOnceOffered(QStringLiteral("Master")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeymaster%1").arg(++runs);
    ASSERT_TRUE(typeInto(QStringLiteral("name_input"), QStringLiteral("Journey Master")));
    ASSERT_TRUE(typeInto(QStringLiteral("username_input"), username));
    ASSERT_TRUE(typeInto(QStringLiteral("password_input"), QStringLiteral("Pass#123")));
    ASSERT_TRUE(typeInto(QStringLiteral("confirmPassword_input"), QStringLiteral("Pass#123")));
    // An administrator's main master lives on a server of its choosing and rents its seats.
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("server_choice")), QStringLiteral("Sandbox Backup")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("rentalMasterQuota_input")));
    // Two digits stay in the field typed into: the focus stays there while typing.
    ASSERT_TRUE(typeInto(QStringLiteral("rentalMasterQuota_input"), QStringLiteral("5")));
    ASSERT_TRUE(typeInto(QStringLiteral("rentalClientQuota_input"), QStringLiteral("25")));
    EXPECT_EQ(fieldText(QStringLiteral("rentalClientQuota_input")), QStringLiteral("25"));
    EXPECT_EQ(fieldText(QStringLiteral("rentalMasterQuota_input")), QStringLiteral("5"));
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("20")));
    ASSERT_TRUE(typeInto(QStringLiteral("brokerageSharing_input"), QStringLiteral("10")));
    shot(QStringLiteral("admin_master_personal"));
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange & Settings")));
    ASSERT_TRUE(allowOnly({QStringLiteral("1"), QStringLiteral("2")}));

    // Exchange settings: MCX's minutes typed.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (visibleNamed(QStringLiteral("exchange_setting_profitSquareOff_MCX")))
                return true;
            if (primaryReady() && !visibleNamed(QStringLiteral("exchangeSettingStep")))
                click(primary());
            settle();
            return false;
        },
        20s))
        << where();
    // Each cell keeps every digit typed; a minute count over 60 keeps the digits that fit.
    ASSERT_TRUE(typeInto(QStringLiteral("exchange_setting_profitSquareOff_MCX"), QStringLiteral("45")));
    ASSERT_TRUE(typeInto(QStringLiteral("exchange_setting_timeRestriction_MCX"), QStringLiteral("1x0")));
    ASSERT_TRUE(typeInto(QStringLiteral("exchange_setting_profitSquareOff_NSE"), QStringLiteral("80")));
    ASSERT_TRUE(typeInto(QStringLiteral("exchange_setting_timeRestriction_NSE"), QStringLiteral("4")));
    EXPECT_EQ(fieldText(QStringLiteral("exchange_setting_profitSquareOff_MCX")), QStringLiteral("45"));
    EXPECT_EQ(fieldText(QStringLiteral("exchange_setting_timeRestriction_MCX")), QStringLiteral("10"));
    EXPECT_EQ(fieldText(QStringLiteral("exchange_setting_profitSquareOff_NSE")), QStringLiteral("8"));
    ASSERT_TRUE(nextUntil(QStringLiteral("Triggers")));
    // High-low limits: MCX's only.
    ASSERT_TRUE(waitForNamed(QStringLiteral("high_low_1")));
    if (ticked(QStringLiteral("high_low_1")))
        click(visibleNamed(QStringLiteral("high_low_1")));
    if (!ticked(QStringLiteral("high_low_2")))
        click(visibleNamed(QStringLiteral("high_low_2")));
    ASSERT_TRUE(
        waitUntil([&] { return !ticked(QStringLiteral("high_low_1")) && ticked(QStringLiteral("high_low_2")); }));
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Spread")));

    // Brokerage: MCX lot-wise at least at its floor.
    QWidget* brokerage = waitForNamed(QStringLiteral("brokerageSettingStep"), nullptr, 15s);
    ASSERT_TRUE(brokerage) << where();
    // MCX charges per lot: its row is listed in the lot-wise view.
    ASSERT_TRUE(waitUntil([&] { return clickButton(QStringLiteral("Lot Wise"), brokerage); }, 15s));
    ASSERT_TRUE(waitForNamed(QStringLiteral("brokerageTick"), brokerage, 15s));
    if (auto* all = qobject_cast<AppCheckbox*>(visibleNamed(QStringLiteral("brokerageTick"), brokerage));
        all && !all->value())
        click(all);
    qint64 lot = 40;
    if (QWidget* cell = waitForNamed(QStringLiteral("ex_lo_MCX"), brokerage))
        if (auto* edit = cell->findChild<QLineEdit*>())
            lot = std::max<qint64>(lot, edit->placeholderText().toLongLong());
    // Letters typed among the digits of the bulk amount are refused; Apply copies the number.
    QString typed = QString::number(lot);
    typed.insert(1, QStringLiteral("b")).prepend(u'a');
    ASSERT_TRUE(typeInto(QStringLiteral("brokerageBulkAmount"), typed, brokerage));
    EXPECT_EQ(fieldText(QStringLiteral("brokerageBulkAmount"), brokerage), QString::number(lot));
    click(visibleNamed(QStringLiteral("brokerageApply"), brokerage));
    ASSERT_TRUE(waitForText(QStringLiteral("Applied (tap to remove)"), brokerage)) << where();
    shot(QStringLiteral("admin_master_brokerage"));

    // Equity: one press of Next saves the brokerage and moves on to NSE's intraday and
    // carry-forward brokerage and its interest.
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); })) << where();
    click(primary());
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("equitySettingStep")) != nullptr; }, 20s))
        << "one Next stays on the brokerage: " << where();
    ASSERT_TRUE(applyNseEquity({{"intraday_per_cr", "300"},
                                {"carry_forward_per_cr", "400"},
                                {"interest_pct_per_annum", "12"},
                                {"interest_start_day", "3"}}));

    // Spread: NSE's file picked and imported.
    ASSERT_TRUE(pressPrimaryUntil([&] { return visibleNamed(QStringLiteral("spreadSettingStep")) != nullptr; }, 20s))
        << where();
    auto* wanted = qobject_cast<AppSwitch*>(visibleNamed(QStringLiteral("spreadWantedSwitch")));
    ASSERT_TRUE(wanted);
    if (!wanted->value())
        click(wanted);
    ASSERT_TRUE(waitForNamed(QStringLiteral("spread_file_NSE")));
    click(visibleNamed(QStringLiteral("spread_file_NSE")));
    ASSERT_TRUE(waitUntil([&] { return m_picker->calls > 0; }));
    ASSERT_TRUE(waitForNamed(QStringLiteral("spread_import_NSE")));
    click(visibleNamed(QStringLiteral("spread_import_NSE")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Imported 1 symbol for NSE."))) << where();

    // The Profile Summary shows every section.
    ASSERT_TRUE(nextUntil(QStringLiteral("Review")));
    QWidget* summary = waitForNamed(QStringLiteral("profileSummary"), nullptr, 15s);
    ASSERT_TRUE(summary) << where();
    for (const char* title : {"Personal Details", "Rental", "Profit & Loss Sharing Details", "Exchange Allowed",
                              "Exchange Setting", "High Low Between Trade Limit", "Trigger Settings",
                              "Brokerage Settings", "Equity Settings", "Spread Settings"})
        EXPECT_TRUE(waitForText(QLatin1String(title), summary)) << title;
    EXPECT_TRUE(showsText(QStringLiteral("Journey Master"), summary));
    // The shares read as they were entered.
    const auto boxUnder = [&](const QString& caption) {
        bool next = false;
        for (QLabel* label : summary->findChildren<QLabel*>()) {
            if (next)
                return label->text();
            next = label->text() == caption;
        }
        return QString();
    };
    EXPECT_EQ(boxUnder(QStringLiteral("PL Sharing")), QStringLiteral("20"));
    EXPECT_EQ(boxUnder(QStringLiteral("Brokerage Sharing")), QStringLiteral("10"));
    shot(QStringLiteral("admin_master_summary"));
    ASSERT_TRUE(nextUntilPrimary(QStringLiteral("Submit")));
    click(primary());
    ASSERT_TRUE(waitForText(QStringLiteral("Master Created Successfully!"), nullptr, 20s)) << where();

    const sandbox::DirectoryUser* created = directoryUser(username);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->clientQuota, 25);
    EXPECT_EQ(created->masterQuota, 5);
    EXPECT_EQ(exchangeIds(created->sections.value(u"exchange_allow").toObject()), (QList<qint64>{1, 2}));
    EXPECT_TRUE(exchangeIds(created->sections.value(u"exchange_settings").toObject()).contains(2));
    bool mcxMinutes = false;
    for (const QJsonValue& e : created->sections.value(u"exchange_settings").toObject().value(u"exchanges").toArray())
        mcxMinutes = mcxMinutes || (e[u"exchange_id"].toInt() == 2 && e[u"profit_square_off"].toInt() == 45 &&
                                    e[u"sl_limit_time_restriction"].toInt() == 10);
    EXPECT_TRUE(mcxMinutes)
        << QJsonDocument(created->sections.value(u"exchange_settings").toObject()).toJson().toStdString();
    const QJsonArray limits = created->sections.value(u"high_low_trade_limit").toObject().value(u"exchanges").toArray();
    for (const QJsonValue& limit : limits)
        EXPECT_EQ(limit[u"is_enabled"].toBool(), limit[u"exchange_id"].toInt() == 2)
            << QJsonDocument(limits).toJson().toStdString();
    bool mcxLot = false;
    bool nseIntraday = false;
    for (const QJsonValue& e :
         created->sections.value(u"brokerage_settings").toObject().value(u"exchanges").toArray()) {
        mcxLot = mcxLot || (e[u"exchange_id"].toInt() == 2 && e[u"brokerage_per_lot"].toInteger() == lot);
        nseIntraday = nseIntraday || (e[u"exchange_id"].toInt() == 1 && e[u"intraday_per_cr"].toInteger() == 300);
    }
    EXPECT_TRUE(mcxLot);
    EXPECT_TRUE(nseIntraday);
    EXPECT_FALSE(created->sections.value(u"spread_settings").toObject().value(u"symbols").toArray().isEmpty());
    const QJsonArray trade = created->sections.value(u"trade_settings").toObject().value(u"exchanges").toArray();
    ASSERT_EQ(trade.size(), 1) << QJsonDocument(trade).toJson().toStdString();
    EXPECT_EQ(trade[0][u"interest_pct_per_annum"].toDouble(), 12);

    ASSERT_TRUE(clickButton(QStringLiteral("Go to Dashboard")));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/dashboard"; })) << topRoute().toStdString();
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(username));
    ASSERT_TRUE(signOut());

    // The administrator edits its MCX exchange settings; the edit ends saved.
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openUserEdit(username));
    ASSERT_TRUE(pressPrimaryUntil([&] {
        return visibleNamed(QStringLiteral("exchange_setting_profitSquareOff_MCX")) != nullptr;
    })) << where();
    ASSERT_TRUE(typeInto(QStringLiteral("exchange_setting_profitSquareOff_MCX"), QStringLiteral("7")));
    ASSERT_TRUE(
        pressPrimaryUntil([&] { return toastText().contains(QStringLiteral("User Details Saved Successfully")); }, 40s))
        << where();
    created = directoryUser(username);
    ASSERT_TRUE(created);
    bool seven = false;
    for (const QJsonValue& e : created->sections.value(u"exchange_settings").toObject().value(u"exchanges").toArray())
        seven = seven || (e[u"exchange_id"].toInt() == 2 && e[u"profit_square_off"].toInt() == 7);
    EXPECT_TRUE(seven)
        << QJsonDocument(created->sections.value(u"exchange_settings").toObject()).toJson().toStdString();
}

// A master whose own P&L share is 40 % creates a Master: from the start the sharing fields know
// the upline's share, the hint reads the 60 % left, more is refused as it is typed, 60 goes through.
TEST_F(UserWizardTradingJourney, AMasterCreatingAMasterIsRefusedASharePastWhatItsUplineLeaves) {
    ASSERT_NO_FATAL_FAILURE(allowTheMasterOnMcx());
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Master")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeyshare%1").arg(++runs);
    ASSERT_TRUE(typeIdentity(QStringLiteral("Journey Share"), username));
    // The new master's seats, out of what the master rents.
    ASSERT_TRUE(waitForNamed(QStringLiteral("rentalMasterQuota_input"))) << where();
    ASSERT_TRUE(typeInto(QStringLiteral("rentalMasterQuota_input"), QStringLiteral("0")));
    ASSERT_TRUE(typeInto(QStringLiteral("rentalClientQuota_input"), QStringLiteral("0")));
    const auto maxHint = [&] {
        auto* label = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("plSharing_max")));
        return label ? label->text() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return maxHint() == u"Max: 60%"; })) << "hint " << maxHint().toStdString();
    // Only the field being typed in shows a ring: not the next one the page guides to as well.
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("10")));
    settle();
    QStringList ringed;
    for (auto* field : window().findChildren<CustomInputField*>())
        if (field->isVisible() && field->borderWidth() > 1.0)
            ringed << field->lineEdit()->objectName() +
                          (field->lineEdit()->hasFocus() ? QStringLiteral(" (focused)") : QString());
    EXPECT_EQ(ringed, QStringList{QStringLiteral("plSharing_input (focused)")});
    // 95 is past what the upline leaves: refused as it is typed, before any Next.
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("95")));
    shot(QStringLiteral("share_personal"));
    auto* typed = qobject_cast<QLineEdit*>(visibleNamed(QStringLiteral("plSharing_input")));
    ASSERT_TRUE(typed);
    EXPECT_NE(typed->text(), QStringLiteral("95"));
    EXPECT_EQ(wizardMessage(), QStringLiteral("P/L sharing is too high. Our + upline must not exceed 100% (max 60%)."));

    // 61 is refused as it is typed; 60 goes through.
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("61")));
    auto* share = qobject_cast<QLineEdit*>(visibleNamed(QStringLiteral("plSharing_input")));
    ASSERT_TRUE(share);
    EXPECT_NE(share->text(), QStringLiteral("61"));
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("60")));
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange & Settings")));
    // Under the master's own exchange settings, ticking exchanges moves none of the boxes shown.
    shot(QStringLiteral("share_exchange"));
    ASSERT_NO_FATAL_FAILURE(tickingMovesNothing({QStringLiteral("1"), QStringLiteral("2")}));
    shot(QStringLiteral("share_exchange_ticked"));
}

// A master creates a client with a cut-off, two devices and a remark: the review shows each
// under its label, and the remark reaches the server.
TEST_F(UserWizardTradingJourney, TheReviewOfAClientShowsWhatWasSavedUnderItsLabels) {
    ASSERT_NO_FATAL_FAILURE(allowTheMasterOnMcx());
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Client")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeyreview%1").arg(++runs);
    ASSERT_TRUE(typeIdentity(QStringLiteral("Journey Review"), username));
    ASSERT_TRUE(typeInto(QStringLiteral("cutOff_input"), QStringLiteral("60")));
    if (QWidget* choice = visibleNamed(QStringLiteral("allowedDevice_choice")))
        ASSERT_TRUE(chooseFromDropdown(choice, QStringLiteral("2")));
    else
        ASSERT_TRUE(typeInto(QStringLiteral("allowedDevice_input"), QStringLiteral("2")));
    ASSERT_TRUE(typeInto(QStringLiteral("remark_input"), QStringLiteral("Desk Seven")));
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange Allow")));
    ASSERT_TRUE(allowOnly({QStringLiteral("2")}));
    ASSERT_TRUE(nextUntilPrimary(QStringLiteral("Submit")));
    QWidget* summary = waitForNamed(QStringLiteral("profileSummary"), nullptr, 15s);
    ASSERT_TRUE(summary) << where();
    for (const char* text :
         {"Name", "Journey Review", "Allowed Device for login", "Cut Off (%)", "60", "Remark", "Desk Seven"})
        EXPECT_TRUE(showsText(QLatin1String(text), summary)) << text;
    shot(QStringLiteral("client_review"));
    click(primary());
    ASSERT_TRUE(waitForNamed(QStringLiteral("success_title"), nullptr, 20s)) << where();
    const sandbox::DirectoryUser* created = directoryUser(username);
    ASSERT_TRUE(created);
    const QJsonObject personal = created->sections.value(u"personal_details").toObject();
    EXPECT_EQ(personal.value(u"remark").toString(), QStringLiteral("Desk Seven"))
        << QJsonDocument(personal).toJson().toStdString();
    EXPECT_EQ(personal.value(u"allow_device").toInt(), 2);
}

// An administrator creates a Master allowed on NSE alone: the brokerage table has no row, so the
// equity step below it is on screen at once; ticking NSE leaves its Apply where it was.
TEST_F(UserWizardTradingJourney, AnNseOnlyMastersEquityStepIsInReachAndItsApplyStays) {
    static int runs = 0;
    ASSERT_TRUE(adminStartsAnNseOnlyMaster(QStringLiteral("journeynse%1").arg(++runs)));
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Spread")));
    QWidget* equity = waitForNamed(QStringLiteral("equitySettingStep"), nullptr, 15s);
    ASSERT_TRUE(equity) << where();
    QWidget* tick = waitForNamed(QStringLiteral("equityTick_NSE"), equity, 15s);
    ASSERT_TRUE(tick) << where();
    settle();
    // On screen without scrolling: inside the window, and what the window shows there is the tick.
    const QPoint centre = tick->mapTo(&window(), tick->rect().center());
    EXPECT_TRUE(window().rect().contains(centre)) << centre.x() << "," << centre.y();
    QWidget* shown = QApplication::widgetAt(tick->mapToGlobal(tick->rect().center()));
    EXPECT_TRUE(shown && (shown == tick || tick->isAncestorOf(shown)))
        << "the tick is what shows there, not " << (shown ? shown->objectName().toStdString() : "nothing");
    QWidget* apply = visibleNamed(QStringLiteral("equityApply"), equity);
    ASSERT_TRUE(apply);
    const QPoint before = apply->mapTo(&window(), QPoint());
    click(tick);
    ASSERT_TRUE(waitUntil([&] { return ticked(QStringLiteral("equityTick_NSE")); }));
    settle();
    EXPECT_EQ(apply->mapTo(&window(), QPoint()), before) << "the Apply button stays where it was";
}

// An administrator creates a Master allowed on NSE, whose equity step learns which exchanges trade
// equity from the exchanges' trade settings: while they fail to come Next keeps the step and says
// why; a Next pressed while they are on their way is acted on once they come, and is refused
// until NSE's equity settings are applied; applied, the Master is created with them.
TEST_F(UserWizardTradingJourney, AnEquityNextBeforeTheTradeSettingsComeWaitsForThem) {
    static int runs = 0;
    const QString username = QStringLiteral("journeyeqwait%1").arg(++runs);
    ASSERT_TRUE(adminStartsAnNseOnlyMaster(username));
    ASSERT_TRUE(nextUntil(QStringLiteral("Triggers")));

    // The trade settings fail to come.
    const QString path = QStringLiteral("/api/v1/admin/trade-settings/exchanges");
    sandbox().script(QStringLiteral("GET"), path,
                     sandbox::SandboxReply::error(503, QStringLiteral("Trade settings are being updated.")));
    // What the client says of an exchange page that did not come.
    const QString failed = QStringLiteral("Server error occurred");
    const qsizetype asked = sandbox().captured(path).size();
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Spread")));
    QWidget* equity = waitForNamed(QStringLiteral("equitySettingStep"), nullptr, 15s);
    ASSERT_TRUE(equity) << where();
    ASSERT_TRUE(waitUntil([&] { return sandbox().captured(path).size() > asked; })) << where();
    waitForStill();
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); })) << where();
    click(primary());
    ASSERT_TRUE(waitUntil([&] { return wizardMessage().contains(failed); })) << where();
    waitForStill();
    EXPECT_TRUE(stepperState().contains(QStringLiteral("Brokerage & Spread* "))) << where();
    EXPECT_TRUE(visibleNamed(QStringLiteral("equitySettingStep"))) << where();

    // They come late: the Next pressed meanwhile waits for them, then refuses the unapplied NSE.
    sandbox().clearScripts();
    sandbox().setManualReplyClock(true);
    sandbox().setReplyDelay([path](const sandbox::SandboxRequest& request) { return request.path == path ? 4000 : 0; });
    const qsizetype retried = sandbox().captured(path).size();
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); })) << where();
    click(primary());
    ASSERT_TRUE(waitUntil([&] { return sandbox().captured(path).size() > retried; })) << where();
    waitForStill();
    EXPECT_FALSE(primaryReady()) << "Next waits for the trade settings: " << where();
    EXPECT_TRUE(stepperState().contains(QStringLiteral("Brokerage & Spread* "))) << where();
    ASSERT_GE(sandbox().advanceReplyClock(4000), 1);
    sandbox().setReplyDelay({});
    sandbox().setManualReplyClock(false);
    const QString refusal =
        QStringLiteral("You allowed NSE but did not apply equity settings. Please select it and press Apply.");
    ASSERT_TRUE(waitUntil([&] { return wizardMessage().contains(refusal); })) << where();
    EXPECT_TRUE(stepperState().contains(QStringLiteral("Brokerage & Spread* "))) << where();

    // Applied, the Master is created with NSE's equity brokerage.
    ASSERT_TRUE(applyNseEquity({{"intraday_per_cr", "300"}, {"carry_forward_per_cr", "400"}}));
    ASSERT_TRUE(nextUntil(QStringLiteral("Review")));
    ASSERT_TRUE(nextUntilPrimary(QStringLiteral("Submit")));
    click(primary());
    ASSERT_TRUE(waitForText(QStringLiteral("Master Created Successfully!"), nullptr, 20s)) << where();
    const sandbox::DirectoryUser* created = directoryUser(username);
    ASSERT_TRUE(created);
    bool nse = false;
    for (const QJsonValue& e : created->sections.value(u"brokerage_settings").toObject().value(u"exchanges").toArray())
        nse = nse || (e[u"exchange_id"].toInt() == 1 && e[u"intraday_per_cr"].toInteger() == 300 &&
                      e[u"carry_forward_per_cr"].toInteger() == 400);
    EXPECT_TRUE(nse) << QJsonDocument(created->sections.value(u"brokerage_settings").toObject()).toJson().toStdString();
}

// An administrator creates a Master: every field holding a value (the prefilled credits and
// device, the typed shares) shows its label; the wizard keeps one size and its Next one place
// from page to page; ticking exchanges moves none of the boxes already on show.
TEST_F(UserWizardTradingJourney, TheMastersWizardHoldsStillAndItsFilledFieldsKeepTheirLabels) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openWizardOnceOffered(QStringLiteral("Master")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeystill%1").arg(++runs);
    ASSERT_TRUE(typeIdentity(QStringLiteral("Journey Still"), username));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("server_choice")), QStringLiteral("Sandbox Backup")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("rentalMasterQuota_input")));
    ASSERT_TRUE(typeInto(QStringLiteral("rentalMasterQuota_input"), QStringLiteral("5")));
    ASSERT_TRUE(typeInto(QStringLiteral("rentalClientQuota_input"), QStringLiteral("20")));
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("20")));
    ASSERT_TRUE(typeInto(QStringLiteral("brokerageSharing_input"), QStringLiteral("10")));
    settle();
    shot(QStringLiteral("still_personal"));
    EXPECT_EQ(fieldText(QStringLiteral("credit_input")), QStringLiteral("10000000"));
    expectLabelsShown({{"credit_input", "Credit"},
                       {"creditLimit_input", "Credit Limit Per Client"},
                       {"allowedDevice_input", "Allowed Device for login"},
                       {"name_input", "Name"},
                       {"plSharing_input", "P/L Sharing (%) (0–100)"},
                       {"brokerageSharing_input", "Brokerage Sharing (%) (0–100)"}});

    const QRect wizard = placeOf(QStringLiteral("user_form_wizard"));
    const QRect next = placeOf(QStringLiteral("wizard_next"));
    ASSERT_FALSE(wizard.isEmpty());
    const auto holdsStill = [&](const char* page) {
        settle();
        EXPECT_EQ(rectText(placeOf(QStringLiteral("user_form_wizard"))), rectText(wizard)) << "the wizard on " << page;
        EXPECT_EQ(rectText(placeOf(QStringLiteral("wizard_next"))), rectText(next)) << "Next on " << page;
    };
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange & Settings")));
    holdsStill("Exchange & Settings");
    ASSERT_NO_FATAL_FAILURE(tickingMovesNothing({QStringLiteral("1"), QStringLiteral("2")}));
    shot(QStringLiteral("still_exchange"));
    ASSERT_TRUE(allowOnly({QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(nextUntil(QStringLiteral("Triggers")));
    holdsStill("Triggers");
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Spread")));
    holdsStill("Brokerage & Spread");
}

// A master creates a Client: the wizard keeps its size and its Next from the personal page over
// the exchanges to the brokerage, and the prefilled credit says what it is.
TEST_F(UserWizardTradingJourney, TheClientsWizardKeepsOneSizeFromPageToPage) {
    ASSERT_NO_FATAL_FAILURE(allowTheMasterOnMcx());
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Client")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    ASSERT_TRUE(typeIdentity(QStringLiteral("Journey Size"), QStringLiteral("journeysize%1").arg(++runs)));
    settle();
    EXPECT_EQ(fieldText(QStringLiteral("credit_input")), QStringLiteral("100000"));
    expectLabelsShown({{"credit_input", "Credit"}, {"username_input", "Username"}});
    const QRect wizard = placeOf(QStringLiteral("user_form_wizard"));
    const QRect next = placeOf(QStringLiteral("wizard_next"));
    ASSERT_FALSE(wizard.isEmpty());
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange Allow")));
    settle();
    EXPECT_EQ(rectText(placeOf(QStringLiteral("user_form_wizard"))), rectText(wizard)) << "on Exchange Allow";
    EXPECT_EQ(rectText(placeOf(QStringLiteral("wizard_next"))), rectText(next)) << "on Exchange Allow";
    ASSERT_NO_FATAL_FAILURE(tickingMovesNothing({QStringLiteral("2"), QStringLiteral("1")}));
    ASSERT_TRUE(allowOnly({QStringLiteral("2")}));
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Broker")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("brokerageSettingStep"), nullptr, 15s));
    settle();
    EXPECT_EQ(rectText(placeOf(QStringLiteral("user_form_wizard"))), rectText(wizard)) << "on Brokerage & Broker";
    EXPECT_EQ(rectText(placeOf(QStringLiteral("wizard_next"))), rectText(next)) << "on Brokerage & Broker";
}

// A master creates a Master's Client under one of its sub-masters, without a broker: it is
// created and signs in.
TEST_F(UserWizardTradingJourney, AMasterCreatesAMastersClient) {
    // A sub-master of the master, allowed on MCX.
    ASSERT_GT(sandbox::seedDetailsTree(*sandbox::userDirectory(sandbox()), 3).subMasterId, 0);
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Master's Client")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeymc%1").arg(++runs);
    ASSERT_TRUE(typeInto(QStringLiteral("name_input"), QStringLiteral("Journey Masters Client")));
    ASSERT_TRUE(typeInto(QStringLiteral("username_input"), username));
    ASSERT_TRUE(typeInto(QStringLiteral("password_input"), QStringLiteral("Pass#123")));
    ASSERT_TRUE(typeInto(QStringLiteral("confirmPassword_input"), QStringLiteral("Pass#123")));
    // A master picks one of its own masters; no server is asked for.
    QWidget* master = waitForNamed(QStringLiteral("masterOnly_choice"));
    shot(QStringLiteral("masters_client_personal"));
    ASSERT_TRUE(master) << where();
    ASSERT_TRUE(chooseFromDropdown(master, QStringLiteral("submaster")));
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange Allow")));
    ASSERT_TRUE(allowOnly({QStringLiteral("2")}));
    ASSERT_TRUE(nextUntilPrimary(QStringLiteral("Submit")));
    click(primary());
    QWidget* title = waitForNamed(QStringLiteral("success_title"), nullptr, 20s);
    ASSERT_TRUE(title) << where();
    EXPECT_TRUE(qobject_cast<QLabel*>(title)->text().endsWith(QStringLiteral(" Created Successfully!")));
    const sandbox::DirectoryUser* created = directoryUser(username);
    ASSERT_TRUE(created);
    ASSERT_TRUE(clickButton(QStringLiteral("Go to Dashboard")));
    ASSERT_TRUE(signOut());
    EXPECT_TRUE(signIn(username));
}

} // namespace
} // namespace brakenvale::test
