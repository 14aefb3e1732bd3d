// The gated section frame: the body exists only while the rule admits the session, a refused
// signed-in session is moved away once per refusal, and the Operations rule follows the role and
// the "operation_allowed" trigger setting.
#include "core/security/memory_secure_storage.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// The services capture this fake by pointer, so it must stay in place and outlive the frames built
// on them; the tests declare it before the frame, which is then destroyed first. Fields are read
// when a service is called, so a test assigns them and then calls change().
struct GatedSessionFake {
    GatedSessionFake() {
        storage = std::make_shared<HiveStorage>(std::make_shared<HivePath>(dir.path()),
                                                std::make_shared<MemorySecureStorage>());
        test::runTask(storage->init(true, false));
        // The loader answers with whatever details holds when it is called, so a later load can
        // return a different setting from the same store.
        store = std::make_shared<SessionTriggerSettingsStore>(
            storage, [this]() -> QCoro::Task<Result<QJsonObject>> { co_return Result<QJsonObject>(details); });
    }

    // Loads for the current role, so set role first. No listener is told: a frame already built
    // sees the new setting only after change().
    void loadSettings(bool operationAllowed) {
        const QJsonArray settings{QJsonObject{{"key", "operation_allowed"}, {"value", operationAllowed}}};
        details = QJsonObject{{"sections", QJsonObject{{"trigger_settings", QJsonObject{{"settings", settings}}}}}};
        test::runTask(store->loadForSessionRole(role));
    }

    // Tells every frame that the session changed.
    void change() {
        // Listeners run inside this call, so a test can check the result on the next line. Their
        // owner is ignored and none is removed, so every subscribed frame must still be alive
        // here.
        for (const auto& listener : listeners)
            listener();
    }

    SectionFrameServices services() {
        SectionFrameServices out;
        out.session = [this] {
            return SectionSessionView{.signedIn = signedIn, .role = role, .triggers = SessionTriggerSettings(store)};
        };
        out.onSessionChange = [this](QObject*, std::function<void()> listener) {
            listeners.push_back(std::move(listener));
        };
        // The move is only counted and nothing navigates, so the same frame stays and can be
        // refused again.
        out.scheduleMarketWatch = [this](QObject*) { ++moves; };
        out.tabIndexForRole = [this](AppSection, const QString&) { return roleTabIndex; };
        return out;
    }

    // Declared before the storage that works in it, so the directory is removed after the fake's
    // own storage and store references are released.
    QTemporaryDir dir;
    std::shared_ptr<HiveStorage> storage;
    std::shared_ptr<SessionTriggerSettingsStore> store;
    QJsonObject details;
    bool signedIn = true;
    QString role = QStringLiteral("admin");
    int roleTabIndex = -1;
    int moves = 0;
    int bodiesBuilt = 0;
    std::vector<std::function<void()>> listeners;
};

} // namespace

TEST(GatedSectionFrame, OperationsRuleFollowsRoleAndSetting) {
    GatedSessionFake f;
    struct Case {
        const char* role;
        bool signedIn;
        bool operationAllowed;
        bool admitted;
    };
    // Both spellings of the super admin role pass with the setting off, admin passes only with it
    // on, master and client fail even with it on, and signing out refuses even a superadmin.
    const Case cases[] = {
        {"superadmin", true, false, true},  {"Super Admin", true, false, true}, {"admin", true, true, true},
        {"admin", true, false, false},      {"master", true, true, false},      {"client", true, true, false},
        {"superadmin", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + (c.operationAllowed ? " allowed" : " not allowed"));
        f.role = QString::fromLatin1(c.role);
        f.signedIn = c.signedIn;
        f.loadSettings(c.operationAllowed);
        EXPECT_EQ(OperationsPageWrapper::mayOpen(f.services().session()), c.admitted);
    }
}

TEST(GatedSectionFrame, RefusedSessionGetsNoBodyAndOneMovePerRefusal) {
    GatedSessionFake f;
    f.loadSettings(false);
    OperationsPageWrapper frame(
        QStringLiteral("Trade Setting"),
        [&f](QWidget* parent) {
            ++f.bodiesBuilt;
            return new QLabel(QStringLiteral("body"), parent);
        },
        f.services());
    EXPECT_EQ(frame.body(), nullptr);
    EXPECT_EQ(f.bodiesBuilt, 0) << "a refused page builds nothing";
    EXPECT_EQ(f.moves, 1);
    f.change();
    f.change();
    EXPECT_EQ(f.moves, 1) << "changes within one frame schedule the move once";
    // Running the event loop ends the frame in which repeated refusals count as one.
    QApplication::processEvents();
    f.change();
    EXPECT_EQ(f.moves, 2) << "a refusal after the frame asks again";

    // The setting turned on: the body is built, once, whatever else changes.
    f.loadSettings(true);
    f.change();
    f.change();
    ASSERT_NE(frame.body(), nullptr);
    EXPECT_EQ(f.bodiesBuilt, 1);
    EXPECT_EQ(f.moves, 2);

    // Turned off again: the body goes with its state, and the page is moved away.
    QPointer<QWidget> body = frame.body();
    // Lets the move asked for earlier finish, so that the next refusal counts as a new one.
    QApplication::processEvents();
    f.loadSettings(false);
    f.change();
    // No events have run since change(), so the body must be deleted at once, not by a deferred
    // delete.
    EXPECT_TRUE(body.isNull());
    EXPECT_EQ(f.moves, 3);

    // Signed out: empty and no move.
    QApplication::processEvents();
    // Events were processed just before, so an unchanged count means that signing out asks for no
    // move, not that a pending one absorbed it.
    f.signedIn = false;
    f.change();
    EXPECT_EQ(frame.body(), nullptr);
    EXPECT_EQ(f.moves, 3);
}

TEST(GatedSectionFrame, SectionTabFromRoleWithFixedFallbacks) {
    struct Case {
        AppSection section;
        int fromRole;
        int tab;
    };
    // An index of -1 takes the section's fixed tab; otherwise the role's index wins, as
    // surveillance with 6 gives 6 and not its fallback 7.
    const Case cases[] = {
        {AppSection::operations, -1, 6},  {AppSection::operations, 6, 6}, {AppSection::surveillance, -1, 7},
        {AppSection::surveillance, 6, 6}, {AppSection::view, -1, 2},      {AppSection::report, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GatedSectionFrame::sectionTabIndex(c.section, c.fromRole), c.tab) << int(c.section) << c.fromRole;

    GatedSessionFake f;
    f.role = QStringLiteral("superadmin");
    f.roleTabIndex = 6;
    GatedSectionFrame frame({.section = AppSection::surveillance, .title = QStringLiteral("Alerts")}, f.services());
    int changes = 0;
    // Connected after construction, so only changes from here on are counted.
    QObject::connect(&frame, &GatedSectionFrame::sectionChanged, [&changes] { ++changes; });
    EXPECT_EQ(frame.tabIndex(), 6);
    f.roleTabIndex = 7; // the Operations tab appeared before it
    f.change();
    EXPECT_EQ(frame.tabIndex(), 7);
    EXPECT_EQ(changes, 1) << "the shell's top bar follows the moved tab";
}
