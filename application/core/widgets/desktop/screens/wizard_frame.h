#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QStackedWidget;

namespace brakenvale {

class AppStepIndicator;
class CustomActionButton;
class CustomOutlinedActionButton;

// One step of a wizard.
struct WizardStep {
    QString label;           // its marker's label in the step indicator
    QWidget* page = nullptr; // taken over; kept for the wizard's life, so its input survives Back
    // Checked on Next (and Done): none lets the wizard go on; a text keeps it on this step and
    // is shown above the page.
    std::function<std::optional<QString>()> validate{};
};

struct WizardFrameOptions {
    QList<WizardStep> steps{};
    QString backLabel = QStringLiteral("Back");
    QString nextLabel = QStringLiteral("Next");
    QString doneLabel = QStringLiteral("Done");
};

// The frame of a wizard: the step indicator, the message of a step that refused to go on, a
// divider, the current step's page and a footer with "Back" (not on the first step) and "Next"
// ("Done" on the last), sharing the width. Every page lives as long as the frame, and the draft
// the steps share is kept across Back and Next; nothing is cleared until the frame goes.
class WizardFrame : public QWidget {
    Q_OBJECT

public:
    using Options = WizardFrameOptions;

    explicit WizardFrame(Options options, QWidget* parent = nullptr);

    int currentStep() const { return m_current; }
    int stepCount() const { return int(m_options.steps.size()); }
    // Next (Done on the last step): false when the step's check refused.
    bool next();
    // Back one step (nothing on the first); the step's refusal is forgotten.
    void back();
    // The step that refused last, in words (empty when none).
    QString validationMessage() const { return m_message; }

    // Values the steps share (what was chosen, typed or fetched), kept until the frame goes.
    QVariantMap& draft() { return m_draft; }
    const QVariantMap& draft() const { return m_draft; }

    AppStepIndicator* indicator() const { return m_indicator; }
    QAbstractButton* backButton() const;
    QAbstractButton* nextButton() const;
    QAbstractButton* doneButton() const;
    QWidget* messageStrip() const { return m_strip; }
    QWidget* page(int step) const;

Q_SIGNALS:
    void stepChanged(int step);
    // Done on the last step, its check passed.
    void finished();

private:
    void showStep(int step);
    void setMessage(const QString& message);

    Options m_options;
    int m_current = 0;
    QString m_message;
    QVariantMap m_draft;
    AppStepIndicator* m_indicator = nullptr;
    QWidget* m_strip = nullptr;
    QStackedWidget* m_pages = nullptr;
    CustomOutlinedActionButton* m_back = nullptr;
    CustomActionButton* m_next = nullptr;
    CustomActionButton* m_done = nullptr;
};

} // namespace brakenvale
