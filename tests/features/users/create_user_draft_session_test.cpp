// The create-user draft session over a real box store and holders of fake collaborators.
#include "core/security/memory_secure_storage.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/user_wizard/data/create_user_draft_offline_store.h"
#include "features/user_wizard/presentation/desktop/create_user_draft_host.h"
#include "features/user_wizard/presentation/desktop/create_user_draft_session.h"
#include "features/user_wizard/presentation/desktop/create_user_page.h"
#include "features/user_wizard/presentation/desktop/user_form_dialogs.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/users/user_form_fixtures.h"
#include "tests/support/hand_debounce_timer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

const CreateUserDraftOfflineOwner kDraftOwner{"7", "1", "sandbox"};

// Lends its members out through callbacks that capture `this`, so a harness must stay where it was
// built. `session` is declared after the clock, owner, store and fakes and is therefore destroyed
// before them.
struct DraftSessionHarness {
    QTemporaryDir folder;
    std::shared_ptr<HiveStorage> storage;
    std::shared_ptr<CreateUserDraftOfflineStore> store;
    UserFormFakes fakes;
    QDateTime clock = QDateTime::currentDateTime();
    CreateUserDraftOfflineOwner owner = kDraftOwner;
    int successes = 0;
    std::unique_ptr<CreateUserDraftSession> session;

    // Set when the harness holds the burst's timer (`handTimer`).
    HandTimer* timer = nullptr;

    // An empty path gives the harness a folder of its own; a given path lets harnesses built one
    // after another work on the same stored record, as after a restart.
    explicit DraftSessionHarness(const QString& path = {}, bool handTimer = false) {
        storage = std::make_shared<HiveStorage>(std::make_shared<HivePath>(path.isEmpty() ? folder.path() : path),
                                                std::make_shared<MemorySecureStorage>());
        runTask(storage->init(true, false));
        // Store and session read the same `clock` member at each call, so a test moves time for
        // both by assigning it.
        store = std::make_shared<CreateUserDraftOfflineStore>(storage, [this] { return clock; });
        CreateUserDraftSessionDeps deps;
        deps.store = store;
        deps.owner = [this] { return owner; };
        deps.now = [this] { return clock; };
        deps.restoredBloc = [this](const UserFormState& state) { return holder(state); };
        if (handTimer)
            deps.persistTimer = [this] {
                // The session takes ownership of the timer; the harness keeps only a raw pointer
                // to the one made last.
                auto made = std::make_unique<HandTimer>();
                timer = made.get();
                return made;
            };
        // Reports the dialog as closed at once, so the completion callback runs without a user.
        deps.showSuccess = [this](const UserFormState&, std::function<void()> closed) {
            ++successes;
            closed();
        };
        session = std::make_unique<CreateUserDraftSession>(std::move(deps));
    }
    // Passes the start state through the restored-state slot, so a bloc begins at whatever step a
    // test wants without walking the wizard there.
    std::shared_ptr<UserFormBloc> holder(const UserFormState& start) {
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        slot->set(start);
        return std::make_shared<UserFormBloc>(fakes.services(slot));
    }
    // Reads as the current owner through the store's own checks. A failed read and an absent
    // record both come back as nullopt, and the read itself can delete a record that belongs to
    // someone else.
    std::optional<CreateUserDraftOfflineRecord> stored() {
        auto read = runTask(store->readValid(owner));
        return read ? *read : std::nullopt;
    }
    // Looks for the raw key, past the owner and expiry checks, so it tells whether anything is
    // stored at all and leaves the record as it is.
    bool storedNow() { return storage->read<QCborValue>(QLatin1String(CreateUserDraftOfflineStore::kKey)).has_value(); }
    // The condition is never true, so this waits out the full time; tests use it to let queued
    // work finish or to show that nothing more happens.
    static void settle(int ms = 30) {
        waitUntil([] { return false; }, std::chrono::milliseconds(ms));
    }
};

UserFormState newAdminAt(int step) {
    UserFormState s = userFormAt(QStringLiteral("Admin"), false, step);
    s.name.clear();
    s.username.clear();
    s.password.clear();
    s.confirmPassword.clear();
    s.mobile.clear();
    s.credit.clear();
    s.draftId.reset();
    return s;
}

// The burst's timer is in the test's hands: waiting alone writes nothing, and only `fire()` ends
// the delay. That separates the length asked for from the time that really passes.
TEST(CreateUserDraftSession, ABurstOfChangesIsWrittenOnce350MsAfterItsLastAndABlankNewAdminNotAtAll) {
    DraftSessionHarness h({}, true);
    ASSERT_NE(h.timer, nullptr);
    auto bloc = h.holder(newAdminAt(0));
    h.session->open(bloc, "Create Admin");
    EXPECT_EQ(h.timer->lastDelay, std::chrono::milliseconds(350));
    // Opening has already started the delay, so a blank form is passed over when the timer fires,
    // not when it is started.
    h.timer->fire();
    h.settle(400);
    EXPECT_FALSE(h.storedNow()) << "a new Admin with nothing entered is not worth storing";
    // The record read back further down holds just the last of these texts: what is written is the
    // state at the time the timer fires, not the one that started it.
    for (const char* text : {"R", "Ra", "Rav", "Ravi"}) {
        bloc->add(UpdateFormFieldEvent{QStringLiteral("name"), QString::fromLatin1(text)});
        h.settle(100);
        EXPECT_TRUE(h.timer->pending) << "each change waits the burst's time again";
        EXPECT_EQ(h.timer->lastDelay, std::chrono::milliseconds(350));
        EXPECT_FALSE(h.storedNow()) << "no write inside the burst";
    }
    h.settle(150);
    EXPECT_FALSE(h.storedNow());
    h.timer->fire();
    ASSERT_TRUE(waitUntil([&] { return h.storedNow(); }));
    const auto record = h.stored();
    ASSERT_TRUE(record);
    EXPECT_EQ(CreateUserDraftOfflineCodec::toState(record->form).name, "Ravi");
    EXPECT_FALSE(record->minimized);
}

TEST(CreateUserDraftSession, MinimiseWritesAtOnceTheChipCountsDownAndTheEndOfTheTimeDiscards) {
    auto window = makeWindow({1280, 800});
    DraftSessionHarness h;
    auto* host = new CreateUserDraftHost(*h.session, window.get());
    h.session->open(h.holder(userFormAt("Client", false, 1)), "Create Client");
    EXPECT_TRUE(host->isVisible());
    ASSERT_NE(host->wizard(), nullptr);
    // A QPointer turns null if the wizard is deleted, so the later comparisons fail for a rebuilt
    // wizard instead of comparing with a dangling address.
    QPointer<UserFormWizard> wizard = host->wizard();
    ASSERT_NE(wizard->minimizeButton(), nullptr);
    QTest::mouseClick(wizard->minimizeButton(), Qt::LeftButton);
    // The default 30 ms is far below the 350 ms delay, so a record found after it was written by
    // the minimise itself.
    h.settle();
    ASSERT_TRUE(h.session->isMinimized());
    const auto record = h.stored();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->minimized);
    EXPECT_EQ(record->expiresAt, h.clock.addSecs(1800));
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(host->wizard(), wizard) << "kept alive while minimised";
    CreateUserDraftCountdownChip* chip = host->chip();
    EXPECT_TRUE(chip->isVisible());
    // Its title is dressed when it first shows: the house bold text.
    const auto* title = chip->findChild<QLabel*>(QStringLiteral("chip_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font().family(), QStringLiteral("Open Sans"));
    EXPECT_EQ(title->font().pixelSize(), 12);
    EXPECT_EQ(title->font().weight(), QFont::Bold);
    // 1800 s less 600 ms leaves 1799.4 s, shown as 29:59: part seconds are not rounded up.
    h.clock = h.clock.addMSecs(600);
    EXPECT_EQ(chip->remainingText(), "29:59");
    // Now 0.4 s is left. The text already reads 00:00 but the fraction is still above zero, so the
    // text is no sign that the time is over.
    h.clock = h.clock.addSecs(1799);
    EXPECT_EQ(chip->remainingText(), "00:00");
    EXPECT_GT(chip->fraction(), 0.0);

    // A tap brings it back unchanged; minimised again, the end of the time discards it.
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_FALSE(h.session->isMinimized());
    EXPECT_EQ(host->wizard(), wizard);
    h.session->minimize();
    // The fake clock runs no timer, so after moving it by the full 1800 s the test calls `tick()`
    // by hand to make the chip notice the end and the session drop the wizard.
    h.clock = h.clock.addSecs(1800);
    EXPECT_EQ(chip->fraction(), 0.0);
    chip->tick();
    h.settle();
    EXPECT_FALSE(h.session->isOpen());
    EXPECT_FALSE(h.storedNow());
    EXPECT_FALSE(chip->isVisible());
}

TEST(CreateUserDraftSession, EscapeClosesTheWizardButNotWhileMinimisedAndASecondCreateBringsTheHeldOneBack) {
    DraftSessionHarness h;
    h.session->open(h.holder(userFormAt("Master", false, 2)), "Create Master");
    const int key = h.session->wizardKey();
    h.session->minimize();
    h.settle();
    EXPECT_FALSE(h.session->handleEscape()) << "nothing to close on screen while minimised";

    UserFormDialogDeps deps;
    // Counts calls of the factory. With a wizard held, `showCreate` has to return before it asks
    // for a bloc, and it returns null because it opened no dialog of its own.
    int made = 0;
    deps.makeBloc = [&] {
        ++made;
        return h.holder(newAdminAt(0));
    };
    deps.draftSession = h.session.get();
    auto window = makeWindow();
    EXPECT_EQ(UserFormDialogs::showCreate(window.get(), "Admin", deps, {}), nullptr);
    EXPECT_EQ(made, 0) << "the held wizard came back instead of a new one";
    EXPECT_FALSE(h.session->isMinimized());
    EXPECT_EQ(h.session->wizardKey(), key);
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());

    EXPECT_TRUE(h.session->handleEscape());
    EXPECT_FALSE(h.session->isOpen());
    h.settle();
    EXPECT_FALSE(h.storedNow());
}

// A write under way when the wizard is released must not leave its record behind.
TEST(CreateUserDraftSession, AWriteRacingAReleaseLeavesNoRecord) {
    DraftSessionHarness h;
    // Even rounds release while the write may still be waiting for its delay, odd ones just after
    // an immediate write was started. The many rounds vary how far that write has got when the
    // release comes.
    for (int round = 0; round < 200; ++round) {
        h.session->open(h.holder(userFormAt("Client", false, 1)), "Create Client");
        if (round % 2)
            h.session->minimize(); // an immediate write
        else
            QCoreApplication::processEvents();
        h.session->release();
        QCoreApplication::processEvents();
    }
    // Longer than the 350 ms delay, so a write left waiting by a late round would have run before
    // the check.
    h.settle(450);
    EXPECT_FALSE(h.storedNow());
}

TEST(CreateUserDraftSession, ASuccessShowsItsDialogOnceUnlessTheSessionWasReleasedBeforeTheFrame) {
    DraftSessionHarness h;
    int completed = 0;
    h.session->open(h.holder(userFormAt("Client", false, 6)), "Create Client", std::nullopt, false,
                    [&] { ++completed; });
    // The session closes at once, but the dialog comes a frame later; hence the counts are read
    // only after settling.
    h.session->completeSuccessfully(userFormAt("Client", false, 6));
    EXPECT_FALSE(h.session->isOpen());
    h.settle();
    EXPECT_EQ(h.successes, 1);
    EXPECT_EQ(completed, 1);

    h.session->open(h.holder(userFormAt("Client", false, 6)), "Create Client", std::nullopt, false,
                    [&] { ++completed; });
    // No events run between this success and the release below, so the dialog is still due when
    // the session is released, and the release drops both it and the completion callback.
    h.session->completeSuccessfully(userFormAt("Client", false, 6));
    h.session->open(h.holder(userFormAt("Admin", false, 0)), "Create Admin");
    h.session->release();
    h.settle();
    EXPECT_EQ(h.successes, 1) << "released before the frame: no dialog";
    EXPECT_EQ(completed, 1);
}

// A minimised wizard outlives its engine: a new session over the same folder gives it back to
// the same user with its time and step, and to nobody else.
TEST(CreateUserDraftSession, AStoredWizardComesBackToItsOwnerOnlyWithItsTimeAndStep) {
    // Declared outside the blocks so that the stored record outlives each harness; a block ends
    // before the next harness opens the folder.
    QTemporaryDir folder;
    QDateTime expiry;
    {
        DraftSessionHarness first(folder.path());
        first.session->open(first.holder(userFormAt("Master", false, 3)), "Create Master");
        first.session->minimize();
        expiry = *first.session->expiry();
        first.settle();
    }
    {
        DraftSessionHarness other(folder.path());
        other.owner.userId = "8";
        EXPECT_FALSE(runTask(other.session->restorePersisted()).value_or(false));
        EXPECT_FALSE(other.session->isOpen());
    }
    // The other user's read deleted the record: the owner minimises again, then restarts.
    {
        DraftSessionHarness again(folder.path());
        again.session->open(again.holder(userFormAt("Master", false, 3)), "Create Master");
        again.session->minimize();
        expiry = *again.session->expiry();
        again.settle();
    }
    DraftSessionHarness h(folder.path());
    ASSERT_TRUE(runTask(h.session->restorePersisted()).value_or(false));
    EXPECT_TRUE(h.session->isMinimized());
    // The end time comes back as the absolute moment that was stored and is not started anew, so
    // time spent closed counts against the half hour.
    EXPECT_EQ(h.session->expiry(), expiry);
    EXPECT_EQ(h.session->title(), "Create Master");
    ASSERT_TRUE(waitUntil([&] { return h.session->bloc()->state().currentStep == 3; }));
}

// An engine that closes while the minimised wizard's write is on its way stops nothing: the
// record stays for the next start.
TEST(CreateUserDraftSession, AWizardMinimisedAsItsEngineClosesIsKept) {
    DraftSessionHarness h;
    h.session->open(h.holder(userFormAt("Master", false, 3)), "Create Master");
    h.session->minimize();
    // Nothing settles before this, so the session goes while its write is under way. The harness
    // holds the storage too, which lets the write still land.
    h.session.reset();
    // The storage's writes end in order: once a later one has, the draft's has too, and what its
    // end did is in the storage.
    runTask(h.storage->save(QStringLiteral("after"), QCborValue(1)));
    // One save is not enough: a removal queued when the draft's write ended could line up behind
    // the first save, but it would come before this second one.
    runTask(h.storage->save(QStringLiteral("after"), QCborValue(2)));
    EXPECT_TRUE(h.storedNow());
    ASSERT_TRUE(h.stored().has_value());
    EXPECT_TRUE(h.stored()->minimized);
}

// Pressing Create User with no wizard held brings back the owner's stored one, shown and at its
// step, and opens no picker; presses while the record is read act once; with nothing stored the
// picker opens.
TEST(CreateUserDraftSession, CreateUserBringsBackAStoredWizardInsteadOfThePicker) {
    QTemporaryDir folder;
    {
        DraftSessionHarness first(folder.path());
        first.session->open(first.holder(userFormAt("Master", false, 3)), "Create Master");
        first.session->minimize();
        first.settle();
    }
    DraftSessionHarness h(folder.path());
    int pickers = 0;
    CreateUserPageActions actions;
    actions.reopenExisting = [&] { return h.session->reopenExisting(); };
    actions.reopenStored = [&] { return h.session->reopenHeldOrStored(); };
    actions.openPicker = [&](QWidget*) { ++pickers; };
    // Declared after the harness and the counter, so the page, whose actions refer to both, is
    // destroyed before them.
    auto window = makeWindow();
    auto* page = new CreateUserPage(std::move(actions), window.get());
    page->show(); // the first showing presses once by itself
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.session->isOpen(); })) << "the stored wizard comes back";
    h.settle();
    EXPECT_FALSE(h.session->isMinimized()) << "brought back on screen, not to the chip";
    EXPECT_EQ(h.session->title(), "Create Master");
    EXPECT_TRUE(waitUntil([&] { return h.session->bloc()->state().currentStep == 3; }));
    EXPECT_EQ(pickers, 0);

    // Takes away the stored record along with the held wizard, which leaves the next press nothing
    // to bring back.
    h.session->discard();
    h.settle();
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return pickers == 1; })) << "nothing stored: the picker";
    h.settle();
    EXPECT_EQ(pickers, 1);
    EXPECT_FALSE(h.session->isOpen());
}

} // namespace
} // namespace brakenvale::test
