// Staff permissions as their users meet them: switched off by the staff, each hides what it gates
// in the user's next sign-in (the market watch's P/L line, Create User's "Master", a pending
// order's Cancel and Modify), while the sandbox refuses the same requests.
#include "tests/journeys/user_wizard_journey.h"

#include "core/widgets/desktop/common/app_switch.h"
#include "sandbox/effective_settings.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QJsonArray>
#include <QJsonObject>

namespace brakenvale::test {
namespace {

class StaffPermissionJourney : public UserWizardJourney {
protected:
    // A GOLD buy of the demo client resting far below the market.
    qint64 restingGoldOrder() {
        sandbox::EngineOrderRequest order;
        order.profileId = 5;
        order.symbol = QStringLiteral("GOLD");
        order.type = sandbox::EngineOrderType::limit;
        order.lots = 1;
        order.price = 1000;
        const sandbox::EngineResult placed = sandbox::TradingEngine::of(sandbox())->place(order);
        EXPECT_TRUE(placed.ok() && placed.order) << placed.message.toStdString();
        return placed.order ? placed.order->id : 0;
    }

    // The switches a user's own session reads, as the sandbox holds them.
    std::optional<bool> applies(int userId, const QString& key) {
        return sandbox::effectiveTrigger(QJsonObject{{"settings", sandbox::effectiveTriggerList(sandbox(), userId)}},
                                         key);
    }

    // Pending Orders, the GOLD order's trade details: which of its two actions they offer.
    ::testing::AssertionResult pendingActions(bool* cancel, bool* modify) {
        if (auto opened = openMenu({QStringLiteral("View"), QStringLiteral("Pending Orders")}); !opened)
            return opened;
        const int row = waitForRow({QStringLiteral("GOLD")});
        if (row < 0)
            return ::testing::AssertionFailure() << "Pending Orders shows no GOLD";
        if (auto clicked = clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton); !clicked)
            return clicked;
        if (!waitForDialog(QStringLiteral("Trade Details")))
            return ::testing::AssertionFailure() << "no Trade Details";
        QWidget* dialog = dialogTitled(QStringLiteral("Trade Details"));
        *cancel = visibleNamed(QStringLiteral("tradeDetailsCancel"), dialog) != nullptr;
        *modify = visibleNamed(QStringLiteral("tradeDetailsModify"), dialog) != nullptr;
        pressKey(Qt::Key_Escape);
        waitUntil([&] { return !dialogTitled(QStringLiteral("Trade Details")); });
        return ::testing::AssertionSuccess();
    }

    // The Create User tiles offered, once the menu entry is there.
    QStringList createUserTiles() {
        if (!openMenu({QStringLiteral("User"), QStringLiteral("Create User")}))
            return {QStringLiteral("<no Create User>")};
        waitUntil([&] { return !tiles().isEmpty(); });
        const QStringList shown = tiles();
        pressKey(Qt::Key_Escape);
        return shown;
    }

    // As the administrator: the user's Update Access from the active users' list, open at its
    // switch `key`.
    ::testing::AssertionResult openUpdateAccess(const QString& name, const QString& key) {
        if (auto opened = openMenu({QStringLiteral("User"), QStringLiteral("In-Active User")}); !opened)
            return opened;
        QWidget* page = waitForNamed(QStringLiteral("inactive_user_list_page"));
        if (!page || !waitForNamed(QStringLiteral("inactive_user_table"), page))
            return ::testing::AssertionFailure() << "no user list";
        if (!chooseFromDropdown(visibleNamed(QStringLiteral("filter_userStatus"), page), QStringLiteral("Active")))
            return ::testing::AssertionFailure() << "no Active filter";
        if (auto viewed = clickButton(QStringLiteral("View"), page); !viewed)
            return viewed;
        if (!updateAccessFromList(name, key))
            return ::testing::AssertionFailure() << "no Update Access of " << name.toStdString();
        return ::testing::AssertionSuccess();
    }

    // As the administrator: the user's Update Access from the active users' list, and each of
    // `keys` switched off there (`userId` is the user's id in the sandbox).
    ::testing::AssertionResult switchOffInUpdateAccess(const QString& name, int userId, const QStringList& keys) {
        if (auto opened = openUpdateAccess(name, keys.first()); !opened)
            return opened;
        for (const QString& key : keys) {
            auto* toggle = qobject_cast<AppSwitch*>(waitForNamed(QStringLiteral("update_access_switch_") + key));
            if (!toggle)
                return ::testing::AssertionFailure() << "no switch " << key.toStdString();
            if (!toggle->value())
                continue;
            click(toggle);
            if (!waitForToast(QStringLiteral("Access settings updated successfully")))
                return ::testing::AssertionFailure() << "no saved toast for " << key.toStdString();
            if (!waitUntil([&] { return !toggle->value(); }))
                return ::testing::AssertionFailure() << key.toStdString() << " stays on";
            // The toast of the save before may still be showing: the next switch is flipped once
            // the server holds this one.
            if (!waitUntil([&] { return applies(userId, key) == std::optional<bool>(false); }))
                return ::testing::AssertionFailure() << key.toStdString() << " is not saved";
        }
        for (int close = 0; close < 4 && !dialogTitles().isEmpty(); ++close) {
            const qsizetype shown = dialogTitles().size();
            pressKey(Qt::Key_Escape);
            waitUntil([&] { return dialogTitles().size() < shown; });
        }
        return ::testing::AssertionSuccess();
    }
};

// The administrator turns a master's P/L, Add Master, Cancel Order and Modify Pending Order off in
// its Update Access; the master's next sign-in shows no P/L line, no "Master" to create, and no
// Cancel or Modify on its client's pending order. Before, it had each.
TEST_F(StaffPermissionJourney, AMastersPermissionsTurnedOffAreGoneFromItsNextSignIn) {
    ASSERT_GT(restingGoldOrder(), 0);
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    EXPECT_TRUE(waitForNamed(QStringLiteral("admin_our_net"))) << "the P/L line";
    EXPECT_TRUE(createUserTiles().contains(QStringLiteral("Master")));
    bool cancel = false;
    bool modify = false;
    ASSERT_TRUE(pendingActions(&cancel, &modify));
    EXPECT_TRUE(cancel && modify);
    ASSERT_TRUE(signOut());

    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    const QStringList keys{QStringLiteral("show_p_l"), QStringLiteral("add_master"), QStringLiteral("cancel_order"),
                           QStringLiteral("modify_pending_order")};
    ASSERT_TRUE(switchOffInUpdateAccess(QStringLiteral("master"), 3, keys));
    for (const QString& key : keys)
        EXPECT_EQ(applies(3, key), std::optional<bool>(false)) << key.toStdString();
    ASSERT_TRUE(signOut());

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    EXPECT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("admin_our_net")); })) << "the P/L line stays";
    const QStringList offered = createUserTiles();
    EXPECT_FALSE(offered.contains(QStringLiteral("Master"))) << offered.join(u',').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("Client"))) << "a master still creates clients";
    ASSERT_TRUE(pendingActions(&cancel, &modify));
    EXPECT_FALSE(cancel);
    EXPECT_FALSE(modify);
    EXPECT_FALSE(visibleNamed(QStringLiteral("admin_our_net")));
}

// The administrator flips a master's P/L switch, then its Add Master while that save is still
// out, and closes the dialog at once: the second flip was lost. The sandbox ends with both.
TEST_F(StaffPermissionJourney, ASwitchFlippedWhileASaveWaitsIsSavedThoughTheDialogCloses) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    const QString first = QStringLiteral("show_p_l");
    const QString second = QStringLiteral("add_master");
    ASSERT_TRUE(openUpdateAccess(QStringLiteral("master"), first));
    auto* firstSwitch = qobject_cast<AppSwitch*>(waitForNamed(QStringLiteral("update_access_switch_") + first));
    auto* secondSwitch = qobject_cast<AppSwitch*>(waitForNamed(QStringLiteral("update_access_switch_") + second));
    ASSERT_TRUE(firstSwitch && secondSwitch);
    const bool firstWas = firstSwitch->value();
    const bool secondWas = secondSwitch->value();

    // The first save's answer is held until the dialog has gone.
    sandbox().setManualReplyClock(true);
    sandbox().setReplyDelay([](const sandbox::SandboxRequest& request) {
        return request.method != u"GET" && request.path.endsWith(u"/trigger_settings") ? 1000 : 0;
    });
    click(firstSwitch);
    ASSERT_TRUE(waitUntil([&] { return sandbox().heldReplies() == 1; }));
    click(secondSwitch);
    const QString title = QStringLiteral("Update Access (master)");
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialogTitled(title); }));
    sandbox().setReplyDelay({});
    sandbox().setManualReplyClock(false);

    EXPECT_TRUE(waitUntil([&] { return applies(3, second) == std::optional<bool>(!secondWas); }))
        << "the switch flipped while the save before it waited was never saved";
    EXPECT_EQ(applies(3, first), std::optional<bool>(!firstWas));
}

// A client whose Cancel Order and Modify Pending Order the staff turned off (its saved trigger
// section): its next sign-in offers neither on its pending order, nor Cancel All Orders.
TEST_F(StaffPermissionJourney, AClientsPermissionsTurnedOffAreGoneFromItsNextSignIn) {
    ASSERT_GT(restingGoldOrder(), 0);
    sandbox::DirectoryUser* client = sandbox::userDirectory(sandbox())->byId(5);
    ASSERT_NE(client, nullptr);
    client->sections = sandbox::directoryDefaultSections(*client, sandbox::userDirectory(sandbox())->byId(3));
    client->sections.insert(
        QStringLiteral("trigger_settings"),
        QJsonObject{{"settings", QJsonArray{QJsonObject{{"key", "cancel_order"}, {"value", false}},
                                            QJsonObject{{"key", "modify_pending_order"}, {"value", false}}}}});
    client->savedSections.insert(QStringLiteral("trigger_settings"));

    ASSERT_TRUE(signIn(QStringLiteral("client")));
    bool cancel = true;
    bool modify = true;
    // The session's switches arrive after the sign-in; the book is opened once they are in.
    ASSERT_TRUE(waitUntil([&] { return sandbox().captured(QStringLiteral("/api/v1/users/me/details")).size() > 0; }));
    waitForStill();
    ASSERT_TRUE(pendingActions(&cancel, &modify));
    EXPECT_FALSE(cancel);
    EXPECT_FALSE(modify);
    EXPECT_FALSE(visibleNamed(QStringLiteral("pendingCancelAll")));
}

} // namespace
} // namespace brakenvale::test
