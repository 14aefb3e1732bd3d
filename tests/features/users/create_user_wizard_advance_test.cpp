/*
 * Tests how the user wizard groups its steps into pages and what its primary button does on them.
 * The pages and the button's kind, label and availability are worked out from the values passed
 * in, so tables of states check them. The controller is different: a press sends events, the new
 * state comes back through `onTransition`, and when the step moved on within the same page a
 * follow-up is queued for the end of the frame. `settlePrimaryLock` then compares the previous
 * state with the new one and decides whether the button's lock is released.
 */
#include "features/user_wizard/presentation/create_user_wizard_advance.h"
#include "features/user_wizard/presentation/create_user_wizard_pages.h"
#include "tests/features/users/user_form_fixtures.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

const QString kWizMaster = QStringLiteral("Master");
const QString kWizClient = QStringLiteral("Client");
const QString kWizAdmin = QStringLiteral("Admin");

// Writes each page as one text, such as "Triggers 4-5 wide", so that whole lists compare at once
// and a failure is readable. A placeholder page, whose first and last step are both -1, reads
// "Review -1--1".
QStringList pageTitlesOf(const QList<CreateUserWizardPage>& pages) {
    QStringList out;
    for (const CreateUserWizardPage& page : pages)
        out << QStringLiteral("%1 %2-%3%4")
                   .arg(page.title)
                   .arg(page.firstStepIndex)
                   .arg(page.lastStepIndex)
                   .arg(page.needsWideLayout ? QStringLiteral(" wide") : QString());
    return out;
}

TEST(CreateUserWizardPages, EachKindsStepsGroupIntoItsPages) {
    struct Row {
        QString kind;
        bool edit;
        QStringList pages;
    };
    // A Master has a review step of its own, step 9. Client and Admin have none, so a new one gets
    // a placeholder page at -1 for the review, and an edit of a Client ends with its last real
    // page.
    const QList<Row> rows{
        {kWizMaster,
         false,
         {"Personal & P&L Sharing 0-1 wide", "Exchange & Settings 2-3 wide", "Triggers 4-5 wide",
          "Brokerage & Spread 6-8 wide", "Review 9-9"}},
        {kWizClient,
         false,
         {"Personal Details 0-0", "Exchange Allow 1-1", "Triggers 2-3 wide", "Brokerage & Broker 4-6 wide",
          "Review -1--1"}},
        {kWizClient,
         true,
         {"Personal Details 0-0", "Exchange Allow 1-1", "Triggers 2-3 wide", "Brokerage & Broker 4-6 wide"}},
        {kWizAdmin, false, {"Personal Details 0-0", "Triggers 1-1", "Review -1--1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind.toStdString());
        const auto pages = CreateUserWizardPages::displayPages(UserFormState::getStepTitles(row.kind), row.edit);
        EXPECT_EQ(pageTitlesOf(pages), row.pages);
    }
    // A title of no group stands alone; a brokerage run without spread or broker fees keeps its title.
    EXPECT_EQ(pageTitlesOf(CreateUserWizardPages::fromTitles({"Notes", "Brokerage Setting", "Equity Setting"})),
              QStringList({"Notes 0-0", "Brokerage Setting 1-2 wide"}));
    EXPECT_EQ(CreateUserWizardPages::fromTitles({"Notes"}).first().icon, CreateUserWizardPageIcon::article);
    // Two separated runs of one group are two pages.
    EXPECT_EQ(
        pageTitlesOf(CreateUserWizardPages::fromTitles({"Personal Details", "Exchange Allow", "Personal Details"})),
        QStringList({"Personal Details 0-0", "Exchange Allow 1-1", "Personal Details 2-2"}));
}

TEST(CreateUserWizardPages, BackLandsOnThePreviousPagesFirstStep) {
    const QStringList master = UserFormState::getStepTitles(kWizMaster);
    // A Master's pages start at steps 0, 2, 4, 6 and 9. From step 5, on page 4-5, back leads to 2,
    // the start of page 2-3; from 0 and 1 there is no page before. Step 12 is past the end and
    // goes down by one to 11.
    const QList<std::pair<int, std::optional<int>>> rows{
        {0, std::nullopt}, {1, std::nullopt}, {2, 0}, {3, 0}, {5, 2}, {9, 6}, {12, 11}};
    for (const auto& [step, expected] : rows) {
        SCOPED_TRACE(step);
        EXPECT_EQ(CreateUserWizardPages::previousPageStep(step, master), expected);
    }
    EXPECT_EQ(CreateUserWizardPages::previousPageStep(3, {}), std::nullopt);
}

TEST(CreateUserWizardPages, ThePlaceholderReviewIsNoStepsPageButTheOpenReviewsNode) {
    const auto pages = CreateUserWizardPages::displayPages(UserFormState::getStepTitles(kWizClient), false);
    EXPECT_EQ(CreateUserWizardPages::pageForStep(pages, -1), std::nullopt);
    // Step 6 lies on page 4-6, at index 3; while the review is open the placeholder's index 4 wins
    // over the step. A step on no page, such as 42, falls back to index 0.
    EXPECT_EQ(CreateUserWizardPages::displayIndex(6, pages, false), 3);
    EXPECT_EQ(CreateUserWizardPages::displayIndex(6, pages, true), 4);
    EXPECT_EQ(CreateUserWizardPages::displayIndex(42, pages, false), 0);
    EXPECT_TRUE(CreateUserWizardPages::stepNeedsWideLayout(UserFormState::getStepTitles(kWizClient), 2));
    EXPECT_FALSE(CreateUserWizardPages::stepNeedsWideLayout(UserFormState::getStepTitles(kWizClient), 0));
    EXPECT_FALSE(CreateUserWizardPages::stepNeedsWideLayout(UserFormState::getStepTitles(kWizClient), 7));
}

// The names are looked up by the enum's number, so their order has to follow the enum's; a value
// added or moved there needs the same change here.
const char* kindName(CreateUserWizardActionKind kind) {
    static const char* names[] = {"next", "submit", "validatePreview", "saveEditTriggers", "showSummaryDialog"};
    return names[int(kind)];
}

TEST(CreateUserWizardAdvance, KindLabelAndPressByKindModeAndStep) {
    struct Row {
        const char* name;
        UserFormState state;
        const char* kind;
        QString label;
        bool canTap;
    };
    const auto at = [](const QString& kind, bool edit, int step, const std::function<void(UserFormState&)>& f = {}) {
        UserFormState s = userFormAt(kind, edit, step);
        if (f)
            f(s);
        return s;
    };
    const QString next = QStringLiteral("Next  \u2192");
    // In an edit the label follows the page, not the step: a Client's last page is 4-6, so step 4
    // already says Save, while step 2 says Next. On a Master's step 9 the press is a submit either
    // way, but it stays blocked until the preview has arrived.
    const QList<Row> rows{
        {"master first step", at(kWizMaster, false, 0), "next", next, true},
        {"master summary without preview", at(kWizMaster, false, 9), "submit", "Submit", false},
        {"master summary with preview",
         at(kWizMaster, false, 9, [](UserFormState& s) { s.draftPreview = UserCreateDraft{QStringLiteral("d1")}; }),
         "submit", "Submit", true},
        {"client last step with draft", at(kWizClient, false, 6), "validatePreview", next, true},
        {"client last step without draft", at(kWizClient, false, 6, [](UserFormState& s) { s.draftId.reset(); }),
         "showSummaryDialog", next, false},
        {"admin create last step", at(kWizAdmin, false, 1), "validatePreview", next, true},
        {"admin edit last step", at(kWizAdmin, true, 1), "saveEditTriggers", "Update", true},
        {"client edit last step", at(kWizClient, true, 6), "next", "Save", true},
        {"client edit last page's first step", at(kWizClient, true, 4), "next", "Save", true},
        {"client edit middle step", at(kWizClient, true, 2), "next", next, true},
        {"busy", at(kWizMaster, false, 0, [](UserFormState& s) { s.isSubmitting = true; }), "next", next, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(kindName(CreateUserWizardAdvance::kindOf(row.state)), row.kind);
        EXPECT_EQ(CreateUserWizardAdvance::labelOf(row.state, false), row.label);
        EXPECT_EQ(CreateUserWizardAdvance::canTap(row.state, false), row.canTap);
    }
    // The open review submits, and only the submission itself stops it; unmet requirements stop a step.
    UserFormState client = at(kWizClient, false, 6);
    EXPECT_EQ(CreateUserWizardAdvance::labelOf(client, true), "Submit");
    // The last argument says whether the step's requirements are met. It is false in both calls:
    // the open review ignores it, the step itself does not.
    EXPECT_TRUE(CreateUserWizardAdvance::canTap(client, true, false));
    EXPECT_FALSE(CreateUserWizardAdvance::canTap(client, false, false));
}

TEST(CreateUserWizardAdvance, TheInlineReviewOpensOnlyAfterAValidationWithAPreviewAndNoError) {
    UserFormState validating = userFormAt(kWizClient, false, 6);
    validating.isValidatingDraft = true;
    UserFormState done = userFormAt(kWizClient, false, 6);
    done.draftPreview = UserCreateDraft{QStringLiteral("d1")};
    // The review opens on the change from validating to validated. Two equal finished states show
    // no such change, an error holds it back, and a Master reviews on a step of its own.
    EXPECT_TRUE(CreateUserWizardAdvance::shouldOpenInlineReview(validating, done));
    UserFormState failed = done;
    failed.error = QStringLiteral("Invalid");
    EXPECT_FALSE(CreateUserWizardAdvance::shouldOpenInlineReview(validating, failed));
    EXPECT_FALSE(CreateUserWizardAdvance::shouldOpenInlineReview(done, done));
    UserFormState master = done;
    master.userType = kWizMaster;
    EXPECT_FALSE(CreateUserWizardAdvance::shouldOpenInlineReview(validating, master));
}

// The controller over a real holder, with the frame end run by the test.
struct AdvanceHarness {
    UserFormFakes fakes;
    std::unique_ptr<UserFormBloc> bloc;
    QList<std::function<void()>> frameEnd;
    bool shown = true;
    std::unique_ptr<CreateUserWizardAdvance> advance;
    // The signal brings no old state, so the state before it is kept here for `settlePrimaryLock`,
    // which needs both.
    UserFormState last;
    int lockChanges = 0;

    explicit AdvanceHarness(const UserFormState& start) {
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        slot->set(start);
        bloc = std::make_unique<UserFormBloc>(fakes.services(slot));
        last = bloc->state();
        CreateUserWizardAdvanceHooks hooks;
        hooks.send = [this](UserFormEvent e) { bloc->add(std::move(e)); };
        hooks.currentState = [this] { return bloc->state(); };
        hooks.isShown = [this] { return shown; };
        hooks.afterFrame = [this](std::function<void()> work) { frameEnd << std::move(work); };
        advance = std::make_unique<CreateUserWizardAdvance>(std::move(hooks));
        advance->setOnLockChanged([this] { ++lockChanges; });
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] {
            const UserFormState now = bloc->state();
            // `onTransition` goes first: the follow-up it queues has to be waiting before the lock
            // is judged, or the lock could open between two steps of one page.
            advance->onTransition(now);
            advance->settlePrimaryLock(last, now);
            last = now;
        });
    }
    void settle() {
        // Each round gives the bloc time to answer and then runs the frame's work. A page of three
        // steps needs two follow-ups, each with its own answer, so one round is not enough.
        for (int round = 0; round < 5; ++round) {
            waitUntil([] { return false; }, std::chrono::milliseconds(20));
            // The list is emptied before its work runs, because that work may queue more;
            // additions wait for the next round and do not disturb the loop.
            const auto pending = std::exchange(frameEnd, {});
            for (const auto& work : pending)
                work();
        }
    }
};

TEST(CreateUserWizardAdvance, OnePressSavesBothStepsOfAPageAndNeverAThird) {
    AdvanceHarness h(userFormAt(kWizMaster, false, 0));
    h.advance->onPrimary(h.bloc->state());
    // A second press while the follow-up is waiting starts afresh and adds no third save.
    h.advance->onPrimary(h.bloc->state());
    h.settle();
    // Steps 0 and 1 make up the first page, so one save each leads to step 2, where the next page
    // starts and the press is used up.
    EXPECT_EQ(h.bloc->state().currentStep, 2);
    EXPECT_EQ(h.fakes.log.filter(QStringLiteral("save")).size(), 2) << h.fakes.log.join(' ').toStdString();
    EXPECT_FALSE(h.advance->pendingSamePage());
    EXPECT_FALSE(h.advance->primaryLocked());
}

// A client's brokerage page holds three steps: one press goes through all of them and asks for
// the review.
TEST(CreateUserWizardAdvance, OnePressGoesThroughEveryStepOfAPageOfThree) {
    UserFormState start = userFormAt(kWizClient, false, 4);
    AdvanceHarness h(start);
    // From step 4 the press goes to 5 and then 6. The last step does not move on but asks for the
    // validation, so the step stays at 6.
    ASSERT_TRUE(CreateUserWizardAdvance::continuesOnSamePage(h.bloc->state()));
    h.advance->onPrimary(h.bloc->state());
    h.settle();
    EXPECT_EQ(h.bloc->state().currentStep, 6) << h.fakes.log.join(' ').toStdString();
    EXPECT_EQ(h.fakes.log.filter(QStringLiteral("validate")).size(), 1) << h.fakes.log.join(' ').toStdString();
    EXPECT_FALSE(h.advance->pendingSamePage());
}

TEST(CreateUserWizardAdvance, AnErrorOnTheFirstSaveStopsTheFollowUpAndUnlocks) {
    AdvanceHarness h(userFormAt(kWizMaster, false, 0));
    h.fakes.saveFailure = ServerFailure(QStringLiteral("refused"));
    h.advance->onPrimary(h.bloc->state());
    h.settle();
    EXPECT_EQ(h.bloc->state().currentStep, 0);
    EXPECT_TRUE(h.bloc->state().error.has_value());
    EXPECT_EQ(h.fakes.log.filter(QStringLiteral("save")).size(), 1);
    EXPECT_FALSE(h.advance->pendingSamePage());
    EXPECT_FALSE(h.advance->originStep().has_value());
}

TEST(CreateUserWizardAdvance, TheFollowUpIsDroppedWhenTheDialogWentAway) {
    AdvanceHarness h(userFormAt(kWizMaster, false, 0));
    h.advance->onPrimary(h.bloc->state());
    // Stops when the first save is done and the follow-up is queued but not run. Hiding the dialog
    // now makes the follow-up find it gone, so step 1 is not saved.
    waitUntil([&] { return !h.frameEnd.isEmpty(); }, std::chrono::milliseconds(500));
    h.shown = false;
    h.settle();
    EXPECT_EQ(h.bloc->state().currentStep, 1);
    EXPECT_EQ(h.fakes.log.filter(QStringLiteral("save")).size(), 1);
}

// The brokerage step's lock, driven by hand-made states: it holds through the save and the
// follow-up, and an error releases it at once.
TEST(CreateUserWizardAdvance, TheBrokerageLockHoldsUntilTheHolderSettlesAndAnErrorReleasesIt) {
    std::vector<UserFormEvent> sent;
    QList<std::function<void()>> frameEnd;
    UserFormState current = userFormAt(kWizMaster, false, 6);
    // `isShown` is left unset here, and the follow-ups still go out: a missing hook does not count
    // as a hidden dialog.
    CreateUserWizardAdvanceHooks hooks;
    hooks.send = [&](UserFormEvent e) { sent.push_back(std::move(e)); };
    hooks.currentState = [&] { return current; };
    hooks.afterFrame = [&](std::function<void()> work) { frameEnd << std::move(work); };
    CreateUserWizardAdvance advance(hooks);
    int changes = 0;
    advance.setOnLockChanged([&] { ++changes; });

    const auto move = [&](const std::function<void(UserFormState&)>& f) {
        const UserFormState previous = current;
        f(current);
        advance.onTransition(current);
        advance.settlePrimaryLock(previous, current);
    };
    advance.onPrimary(current);
    EXPECT_TRUE(advance.primaryLocked());
    // Each step sends two events, so the count goes 2, 4, 6 over steps 6, 7 and 8 of the page.
    EXPECT_EQ(sent.size(), 2u);
    advance.onPrimary(current); // locked: ignored
    EXPECT_EQ(sent.size(), 2u);
    move([](UserFormState& s) { s.currentStep = 7; }); // the equity step of the same page
    EXPECT_TRUE(advance.primaryLocked());
    ASSERT_EQ(frameEnd.size(), 1);
    frameEnd.takeFirst()();
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_TRUE(advance.primaryLocked());
    // The spread step is on the same page too: the press goes on through it, and ends there.
    move([](UserFormState& s) { s.currentStep = 8; });
    EXPECT_TRUE(advance.primaryLocked());
    ASSERT_EQ(frameEnd.size(), 1);
    frameEnd.takeFirst()();
    EXPECT_EQ(sent.size(), 6u);
    // Step 9 is on the next page, so the press ends: no follow-up is queued and the lock opens.
    move([](UserFormState& s) { s.currentStep = 9; });
    EXPECT_FALSE(advance.primaryLocked());
    EXPECT_TRUE(frameEnd.isEmpty());

    // The step is set without `move`, so the controller sees a fresh press on step 6 and no
    // transition back to it.
    current.currentStep = 6;
    advance.onPrimary(current);
    EXPECT_TRUE(advance.primaryLocked());
    move([](UserFormState& s) { s.error = QStringLiteral("Brokerage refused"); });
    EXPECT_FALSE(advance.primaryLocked());
    // Locked and unlocked once per press, over two presses: the follow-ups in between cause no
    // change.
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(frameEnd.isEmpty());
}

} // namespace
} // namespace brakenvale::test
