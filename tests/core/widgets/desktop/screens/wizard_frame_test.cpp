// The wizard frame: a step's check keeps it from going on and says why; Back keeps what was
// entered; Done ends the last step.
#include "core/widgets/desktop/common/app_step_indicator.h"
#include "core/widgets/desktop/screens/wizard_frame.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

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
                 if (name->text().trimmed().isEmpty())
                     return QStringLiteral("Enter a name to go on.");
                 return std::nullopt;
             }},
            {.label = "Describe", .page = notes},
            {.label = "Confirm", .page = new QWidget},
        };
        wizard = new WizardFrame(std::move(o), window.get());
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

    wizard.nextButton()->click();
    EXPECT_EQ(wizard.currentStep(), 0);
    EXPECT_EQ(wizard.validationMessage(), "Enter a name to go on.");
    EXPECT_TRUE(wizard.messageStrip()->isVisible());
    EXPECT_TRUE(wizard.nextButton()->isEnabled()) << "Next keeps its look; a press does nothing";
    EXPECT_EQ(wizard.indicator()->currentStep(), 0);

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
    QSignalSpy finished(&wizard, &WizardFrame::finished);
    w.name->setText("Desk 7");
    wizard.draft().insert("period", 42);
    ASSERT_TRUE(wizard.next());
    w.notes->setText("monthly");
    ASSERT_TRUE(wizard.next());
    EXPECT_TRUE(wizard.doneButton()->isVisible());
    EXPECT_FALSE(wizard.nextButton()->isVisible());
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
    EXPECT_EQ(finished.count(), 0);
    wizard.doneButton()->click();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(wizard.currentStep(), 2);
}
