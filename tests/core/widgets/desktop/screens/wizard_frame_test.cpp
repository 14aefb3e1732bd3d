// The wizard frame: a step's check keeps it from going on and says why; Back keeps what was
// entered; Done ends the last step.
#include "core/widgets/desktop/common/app_step_indicator.h"
#include "core/widgets/desktop/screens/wizard_frame.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// The check on the first page captures `this`, so a fixture must stay at the address where it was
// built: moved elsewhere, its check would still read the old object's name field. The pages are
// plain members so that a test can type into them without asking the wizard for them.
struct ThreeStepWizard {
    std::unique_ptr<QWidget> window = makeWindow({800, 600});
    QLineEdit* name = new QLineEdit;
    QLineEdit* notes = new QLineEdit;
    WizardFrame* wizard = nullptr;

    ThreeStepWizard() {
        WizardFrame::Options o;
        o.steps = {
            {.label = "Choose",
             .page = name,
             .validate = [this]() -> std::optional<QString> {
                 // Spaces alone count as no name, since the text is trimmed before it is tested. A
                 // returned text is the reason shown to the user; an empty optional lets the step
                 // go on.
                 if (name->text().trimmed().isEmpty())
                     return QStringLiteral("Enter a name to go on.");
                 return std::nullopt;
             }},
            {.label = "Describe", .page = notes},
            {.label = "Confirm", .page = new QWidget},
        };
        wizard = new WizardFrame(std::move(o), window.get());
        // A child added to a window that already shows stays hidden until show() is called on it,
        // and the tests' isVisible() checks need the wizard and its ancestors shown.
        wizard->resize(760, 560);
        wizard->show();
    }
};

} // namespace

TEST(WizardFrameTest, AStepsCheckBlocksNextAndSaysWhy) {
    ThreeStepWizard w;
    WizardFrame& wizard = *w.wizard;
    EXPECT_FALSE(wizard.backButton()->isVisible()) << "no Back on the first step";
    EXPECT_TRUE(wizard.nextButton()->isVisible());
    EXPECT_FALSE(wizard.doneButton()->isVisible());

    // The name is still empty here, so the check returns its text: the step stays 0 and that same
    // text has to reach the message strip.
    wizard.nextButton()->click();
    EXPECT_EQ(wizard.currentStep(), 0);
    EXPECT_EQ(wizard.validationMessage(), "Enter a name to go on.");
    EXPECT_TRUE(wizard.messageStrip()->isVisible());
    EXPECT_TRUE(wizard.nextButton()->isEnabled()) << "Next keeps its look; a press does nothing";
    EXPECT_EQ(wizard.indicator()->currentStep(), 0);

    // "Desk 7" passes the check, so one press must do two things, move to step 1 and take the
    // earlier refusal down. A message left behind would seem to speak about the new step.
    w.name->setText("Desk 7");
    wizard.nextButton()->click();
    EXPECT_EQ(wizard.currentStep(), 1);
    EXPECT_TRUE(wizard.validationMessage().isEmpty());
    EXPECT_FALSE(wizard.messageStrip()->isVisible());
    EXPECT_EQ(wizard.indicator()->currentStep(), 1);
    EXPECT_TRUE(wizard.backButton()->isVisible());
}

TEST(WizardFrameTest, BackKeepsTheDraftAndDoneEndsTheLastStep) {
    ThreeStepWizard w;
    WizardFrame& wizard = *w.wizard;
    // The spy listens before the first move, so its count covers the whole walk, forward, back and
    // forward again.
    QSignalSpy finished(&wizard, &WizardFrame::finished);
    w.name->setText("Desk 7");
    wizard.draft().insert("period", 42);
    // The moves are asserted rather than expected because everything after them relies on the step
    // reached: 0 to 1 here, then 1 to 2.
    ASSERT_TRUE(wizard.next());
    w.notes->setText("monthly");
    ASSERT_TRUE(wizard.next());
    EXPECT_TRUE(wizard.doneButton()->isVisible());
    EXPECT_FALSE(wizard.nextButton()->isVisible());
    // Two steps back from 2 end on 0. Both fields and the draft entry must come through, so going
    // back may neither rebuild the pages nor empty the draft.
    wizard.back();
    wizard.back();
    EXPECT_EQ(wizard.currentStep(), 0);
    EXPECT_EQ(w.name->text(), "Desk 7");
    EXPECT_EQ(w.notes->text(), "monthly");
    EXPECT_EQ(wizard.draft().value("period").toInt(), 42);
    wizard.back(); // nothing before the first step
    EXPECT_EQ(wizard.currentStep(), 0);
    ASSERT_TRUE(wizard.next());
    ASSERT_TRUE(wizard.next());
    EXPECT_EQ(wizard.page(1), w.notes);
    // Arriving at the last step for the second time has not finished anything; the count goes from
    // 0 to 1 with the press of Done, which leaves the wizard on step 2.
    EXPECT_EQ(finished.count(), 0);
    wizard.doneButton()->click();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(wizard.currentStep(), 2);
}

namespace {

// A driver whose answers the test sets, counting the bodies it builds and the presses it gets.
class ScriptedWizardDriver final : public WizardFrameDriver {
public:
    // The `true` on the last page marks it as the review placeholder, which the stepper draws as a
    // node but never offers as a jump.
    QList<WizardFramePage> pageList{{"Personal"}, {"Triggers"}, {"Review", true}};
    int current = 0;
    // The key tells the frame which body it is showing. While it stays the same the body is kept;
    // the driver test changes it together with the page number to get a new one.
    QString key = "Personal";
    QString label = "Next";
    bool canPress = true;
    bool isBusy = false;
    bool showBack = false;
    bool isLoading = false;
    bool tappable = false;
    QString message;
    int bodies = 0;
    int primaries = 0;
    int backs = 0;
    QList<int> taps;

    QList<WizardFramePage> pages() const override { return pageList; }
    int currentPage() const override { return current; }
    QString bodyKey() const override { return key; }
    // The new field starts with the key as its text, so a body built again by mistake would show
    // the key in place of what was typed, besides raising the count.
    QWidget* createBody(QWidget* parent) override {
        ++bodies;
        return new QLineEdit(key, parent);
    }
    QString primaryLabel() const override { return label; }
    bool canPressPrimary() const override { return canPress; }
    bool busy() const override { return isBusy; }
    bool backShown() const override { return showBack; }
    QString inlineMessage() const override { return message; }
    bool loading() const override { return isLoading; }
    // The answer is the same for every index, so refusing the current node and the review
    // placeholder is left to the stepper and the frame, which is what the tap tests check.
    bool pageTappable(int) const override { return tappable; }
    void primary() override { ++primaries; }
    void back() override { ++backs; }
    // Taps are only recorded and `current` does not change, so several taps or key presses in one
    // test all start from the same page.
    void tapPage(int index) override { taps << index; }
};

// The window is the driver's parent and so deletes it, which is why the driver can be a plain
// pointer. The loading body is kept as a member so that a test can ask whether it shows.
struct DrivenWizard {
    std::unique_ptr<QWidget> window = makeWindow({800, 600});
    ScriptedWizardDriver* driver = new ScriptedWizardDriver;
    WizardFrame* wizard = nullptr;
    QWidget* loadingBody = new QWidget;

    DrivenWizard() {
        driver->setParent(window.get());
        wizard = new WizardFrame(driver, {.busyLabel = "Loading..."}, window.get());
        wizard->setHeader(new QWidget);
        wizard->setLoadingBody(loadingBody);
        wizard->resize(760, 560);
        wizard->show();
    }
    // The driver's fields are plain values that announce nothing when set. Tests set as many as
    // they need and then call this once, so the frame reads them as one new state.
    void change() { Q_EMIT driver->changed(); }
};

} // namespace

TEST(WizardFrameTest, ADriverDecidesTheStepperTheButtonsAndWhenTheBodyIsBuiltAgain) {
    DrivenWizard w;
    WizardStepper* stepper = w.wizard->indicator();
    ASSERT_EQ(stepper->count(), 3);
    EXPECT_EQ(stepper->title(2), "Review");
    EXPECT_FALSE(w.wizard->backButton()->isVisible());
    // Building and showing the frame asks for exactly one body; the later counts of 1 and 2 are
    // measured from here.
    EXPECT_EQ(w.driver->bodies, 1);

    // A new state on the same page keeps its body (and what was typed in it).
    auto* field = qobject_cast<QLineEdit*>(w.wizard->body());
    ASSERT_NE(field, nullptr);
    field->setText("typed");
    w.driver->message = "Name is required";
    w.change();
    EXPECT_EQ(w.driver->bodies, 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.wizard->body())->text(), "typed");
    EXPECT_TRUE(w.wizard->messageStrip()->isVisible());

    // Another page: a fresh body, the stepper moves, Back shows.
    w.driver->current = 1;
    w.driver->key = "Triggers";
    w.driver->showBack = true;
    w.driver->message.clear();
    w.driver->label = "Update";
    w.change();
    // The count rises from 1 to 2 because the key went from "Personal" to "Triggers". With page 1
    // current, node 0 lies behind it and counts as done.
    EXPECT_EQ(w.driver->bodies, 2);
    EXPECT_EQ(stepper->currentStep(), 1);
    EXPECT_TRUE(stepper->isDone(0));
    EXPECT_TRUE(w.wizard->backButton()->isVisible());
    EXPECT_EQ(w.wizard->nextButton()->text(), "Update");
    EXPECT_FALSE(w.wizard->messageStrip()->isVisible());

    // Busy: the primary reads "Loading...", a press does nothing and Back is disabled.
    w.driver->isBusy = true;
    w.change();
    w.wizard->nextButton()->click();
    // Back is disabled while busy, and click() on a disabled button does nothing, so `backs` stays
    // 0.
    w.wizard->backButton()->click();
    EXPECT_EQ(w.driver->primaries, 0);
    EXPECT_EQ(w.driver->backs, 0);
    EXPECT_FALSE(w.wizard->backButton()->isEnabled());
    // Busy is lifted in the same change that forbids the press, so only `canPress` can be what
    // holds back the next click.
    w.driver->isBusy = false;
    w.driver->canPress = false;
    w.change();
    w.wizard->nextButton()->click();
    EXPECT_EQ(w.driver->primaries, 0) << "a button that cannot be pressed does nothing";
    // With both gates open the same clicks raise each counter from 0 to 1, which shows that the
    // zeros before came from the gates and not from buttons wired to nothing.
    w.driver->canPress = true;
    w.change();
    w.wizard->nextButton()->click();
    w.wizard->backButton()->click();
    EXPECT_EQ(w.driver->primaries, 1);
    EXPECT_EQ(w.driver->backs, 1);
}

TEST(WizardFrameTest, OnlyAnotherRealNodeOfATappableStepperJumps) {
    DrivenWizard w;
    WizardStepper* stepper = w.wizard->indicator();
    // The click goes to the middle of the node's own rectangle, in the stepper's coordinates, so
    // the test follows the layout instead of fixed positions.
    const auto tap = [&](int index) {
        QTest::mouseClick(stepper, Qt::LeftButton, {}, stepper->nodeRect(index).center().toPoint());
    };
    tap(1);
    EXPECT_TRUE(w.driver->taps.isEmpty()) << "a new record's stepper takes no taps";
    w.driver->tappable = true;
    w.change();
    tap(0); // the current node
    tap(2); // the review placeholder
    tap(1);
    // Three taps leave one entry: node 0 is the current page, node 2 the placeholder, and only
    // node 1 is a real other page.
    EXPECT_EQ(w.driver->taps, QList<int>{1});
}

TEST(WizardFrameTest, AnEditsStepperIsATabStopWhoseNodesJumpByKeys) {
    DrivenWizard w;
    WizardStepper* stepper = w.wizard->indicator();
    EXPECT_FALSE(stepper->focusPolicy() & Qt::TabFocus) << "a new record's stepper is no Tab stop";
    w.driver->tappable = true;
    w.change();
    ASSERT_TRUE(stepper->focusPolicy() & Qt::TabFocus);
    // Node 0 is current and node 2 is the placeholder, which leaves 1 as the only node the
    // keyboard can start on.
    ASSERT_EQ(stepper->keyboardNode(), 1) << "the first node it may jump to";
    // Keyboard focus belongs to the active window; without this focusWidget() could be null and
    // the key presses below would have no target.
    QApplication::setActiveWindow(w.window.get());
    auto* body = w.wizard->findChild<QLineEdit*>();
    ASSERT_TRUE(body);
    body->setFocus();
    // Tab, as a person presses it, until the stepper holds the keyboard.
    for (int press = 0; press < 10 && QApplication::focusWidget() != stepper; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The loop gives up after ten presses, so a stepper that Tab cannot reach fails here instead
    // of hanging the test.
    ASSERT_EQ(QApplication::focusWidget(), stepper);
    // The same window is pictured with the stepper focused and again after Tab has left it, so the
    // focus ring can be judged by how the two pictures differ.
    const QImage on = w.window->grab().toImage();
    QTest::keyClick(stepper, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), stepper);
    const QImage off = w.window->grab().toImage();
    // toAlignedRect() grows the slot outwards to whole pixels, and one pixel is then taken off
    // each side: a left edge at 10.4 becomes 10, then 11. The pictures are of the window, so the
    // corner is mapped into its coordinates.
    const QRect node = stepper->nodeSlot(1).toAlignedRect().adjusted(1, 1, -1, -1);
    EXPECT_EQ(focusRingShortfall(on, off, QRect(stepper->mapTo(w.window.get(), node.topLeft()), node.size())),
              QString());
    stepper->setFocus(Qt::TabFocusReason);
    QTest::keyClick(stepper, Qt::Key_Right); // the review placeholder is no jump
    QTest::keyClick(stepper, Qt::Key_Left);  // nor the current node
    EXPECT_EQ(stepper->keyboardNode(), 1);
    QTest::keyClick(stepper, Qt::Key_Space);
    QTest::keyClick(stepper, Qt::Key_Return);
    // Space and Return each jump once to node 1, hence two entries. The arrows before them added
    // none and did not move the keyboard node.
    EXPECT_EQ(w.driver->taps, (QList<int>{1, 1}));
}

TEST(WizardFrameTest, WhileLoadingOnlyTheHeaderAndTheLoadingBodyShow) {
    DrivenWizard w;
    w.driver->isLoading = true;
    w.change();
    EXPECT_TRUE(w.loadingBody->isVisible());
    EXPECT_FALSE(w.wizard->indicator()->isVisible());
    EXPECT_FALSE(w.wizard->nextButton()->isVisible());
    // Loading must be reversible: one more change hides the loading body and brings the buttons
    // back on the same frame.
    w.driver->isLoading = false;
    w.change();
    EXPECT_FALSE(w.loadingBody->isVisible());
    EXPECT_TRUE(w.wizard->nextButton()->isVisible());
}

// A page that grows past the frame (rows ticked in) keeps its width, and the primary button
// keeps its place whether Back shows or not: nothing moves under the pointer.
TEST(WizardFrameTest, APageGrowingPastTheFrameKeepsItsWidthAndNextKeepsItsPlace) {
    DrivenWizard w;
    QApplication::processEvents();
    QWidget* body = w.wizard->body();
    ASSERT_NE(body, nullptr);
    const int width = body->width();
    const QRect next = w.wizard->nextButton()->geometry();
    // Three times the frame's height, 1680 for 560, cannot fit, so the page has to scroll. Its
    // width must equal the one measured before, whatever room the scrolling takes.
    body->setMinimumHeight(3 * w.wizard->height());
    QApplication::processEvents();
    EXPECT_EQ(body->width(), width) << "the page narrows as it grows past the frame";
    w.driver->showBack = true;
    w.change();
    QApplication::processEvents();
    ASSERT_TRUE(w.wizard->backButton()->isVisible());
    EXPECT_EQ(w.wizard->nextButton()->geometry(), next) << "Next moves when Back shows";
}

// The refusal takes its place between the page and the buttons at every width: it is tall enough
// for its words as they wrap, and lies over neither the page nor the buttons.
TEST(WizardFrameTest, ARefusalPushesThePageUpAndFitsItsWordsAtEveryWidth) {
    std::unique_ptr<QWidget> window = makeWindow({800, 600});
    const QString refusal =
        QStringLiteral("You allowed NSE, MCX and BSE but did not apply their settings. Please select "
                       "each of them in the list above and press Apply before going on.");
    WizardFrame::Options o;
    o.steps = {
        {.label = "Choose", .page = new QWidget, .validate = [&]() -> std::optional<QString> { return refusal; }},
        {.label = "Confirm", .page = new QWidget}};
    auto* wizard = new WizardFrame(std::move(o), window.get());
    wizard->resize(760, 560);
    wizard->show();
    QApplication::processEvents();
    // This page refuses every time, so one press puts the strip up and it stays up through all the
    // resizes below.
    wizard->nextButton()->click();
    // The narrow width comes second, so the strip has to be laid out again for more lines and then
    // once more for a wider frame.
    for (const int width : {760, 320, 600}) {
        wizard->resize(width, 560);
        QApplication::processEvents();
        QWidget* strip = wizard->messageStrip();
        ASSERT_TRUE(strip->isVisible());
        const QWidget* body = wizard->findChild<QWidget*>(QStringLiteral("wizard_body"));
        ASSERT_NE(body, nullptr);
        // The height of 10000 only gives the words room to wrap freely; the height they really
        // need comes back. They are measured 24 pixels narrower than the strip, which must be at
        // least 16 pixels taller than they are.
        const QRect words =
            strip->fontMetrics().boundingRect(QRect(0, 0, strip->width() - 24, 10000), Qt::TextWordWrap, refusal);
        EXPECT_GE(strip->height(), words.height() + 16) << "the words are cut at " << width;
        // QRect::bottom() is the last row inside the rectangle, so a page with top 0 and height
        // 400 ends at 399 and a strip starting at 400 passes.
        EXPECT_GE(strip->geometry().top(), body->geometry().bottom()) << "over the page at " << width;
        EXPECT_LE(strip->geometry().bottom(), wizard->nextButton()->geometry().top()) << "over Next at " << width;
    }
}

// Tab goes round the page's fields and the frame's buttons, never resting on the body that scrolls
// the page, where nothing would show the keyboard.
TEST(WizardFrameTest, TabNeverRestsOnTheBody) {
    ThreeStepWizard w;
    QApplication::setActiveWindow(w.window.get());
    w.name->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), w.name);
    const QWidget* body = w.wizard->findChild<QWidget*>(QStringLiteral("wizard_body"));
    ASSERT_NE(body, nullptr);
    // The first direction ends on the name field, which is where the second one starts.
    for (const bool forward : {true, false}) {
        for (int press = 0; press < 20; ++press) {
            QWidget* focused = QApplication::focusWidget();
            // keyClick() needs a widget to send to, so lost focus must stop the test here.
            ASSERT_NE(focused, nullptr);
            if (forward)
                QTest::keyClick(focused, Qt::Key_Tab);
            else
                QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_NE(QApplication::focusWidget(), body) << (forward ? "Tab" : "Shift+Tab") << " after " << press;
            if (QApplication::focusWidget() == w.name)
                break;
        }
        // If twenty presses do not lead back to the field the loop simply ends, and this check
        // reports it.
        EXPECT_EQ(QApplication::focusWidget(), w.name) << "the keys come round to the page's field";
    }
}
