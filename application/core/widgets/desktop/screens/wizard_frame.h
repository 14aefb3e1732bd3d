#pragma once

#include "core/widgets/desktop/screens/wizard_stepper.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QScrollArea;
class QStackedWidget;

namespace brakenvale {

class CustomActionButton;
class CustomOutlinedActionButton;

// One page of a driven wizard as its stepper shows it.
struct WizardFramePage {
    QString title{};
    // A page that stands for something outside the steps (an inline review): never tappable.
    bool placeholder = false;
};

// What drives a wizard frame: a state holder (through an adapter) or the frame's own steps. The
// frame asks it everything it draws and sends it every press; it draws again on `changed`.
class WizardFrameDriver : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<WizardFramePage> pages() const = 0;
    virtual int currentPage() const = 0;
    // Which body is shown: when the key changes the body is built afresh (`createBody`), so a
    // page's widgets keep their own state only while the page lasts.
    virtual QString bodyKey() const = 0;
    virtual QWidget* createBody(QWidget* parent) = 0;
    virtual QString primaryLabel() const = 0;
    virtual bool canPressPrimary() const = 0;
    // While busy the primary reads the busy label and does nothing, and Back is disabled.
    virtual bool busy() const { return false; }
    virtual bool backShown() const = 0;
    // Why the wizard did not go on, shown above the buttons; empty when nothing is wrong.
    virtual QString inlineMessage() const { return {}; }
    // Only the header and the loading slot are shown while it is true.
    virtual bool loading() const { return false; }
    // A last step whose primary ends the wizard: the frame shows its Done button instead.
    virtual bool primaryEnds() const { return false; }
    virtual bool pageTappable(int index) const {
        (void)index;
        return false;
    }

    virtual void primary() = 0;
    virtual void back() = 0;
    virtual void tapPage(int index) { (void)index; }

Q_SIGNALS:
    void changed();
};

// One step of a frame that drives itself.
struct WizardStep {
    QString label{};         // its node's title in the stepper
    QWidget* page = nullptr; // taken over; kept for the wizard's life, so its input survives Back
    // Checked on Next (and Done): none lets the wizard go on; a text keeps it on this step and
    // is shown above the buttons.
    std::function<std::optional<QString>()> validate{};
};

struct WizardFrameOptions {
    QList<WizardStep> steps{};
    QString backLabel = QStringLiteral("Back");
    QString nextLabel = QStringLiteral("Next");
    QString doneLabel = QStringLiteral("Done");
    QString busyLabel = QStringLiteral("Loading...");
};

// The kit's wizard frame, for every wizard of the product: an optional header, the numbered
// stepper of the pages, the current page's body in a scrolling area, the inline message and a
// footer with Back (half the width when shown) and the primary button. A driver decides all of
// it; built from steps, the frame drives itself: one step a page, the step's check on Next,
// every page kept as long as the frame, and the draft the steps share kept across Back and Next.
class WizardFrame : public QWidget {
    Q_OBJECT

public:
    using Options = WizardFrameOptions;

    explicit WizardFrame(Options options, QWidget* parent = nullptr);
    // Driven from outside; the driver must outlive the frame or be its child.
    WizardFrame(WizardFrameDriver* driver, Options labels, QWidget* parent = nullptr);
    ~WizardFrame() override;

    // Above the stepper, e.g. a dialog's title bar; taken over.
    void setHeader(QWidget* header);
    // Shown alone (under the header) while the driver is loading; taken over.
    void setLoadingBody(QWidget* body);

    WizardFrameDriver* driver() const { return m_driver; }
    // The body the driver built for the current key.
    QWidget* body() const { return m_body; }

    // The self-driven frame's steps.
    int currentStep() const;
    int stepCount() const { return int(m_options.steps.size()); }
    // Next (Done on the last step): false when the step's check refused.
    bool next();
    // Back one step (nothing on the first); the step's refusal is forgotten.
    void back();
    // The step that refused last, in words (empty when none).
    QString validationMessage() const;
    // Values the steps share (what was chosen, typed or fetched), kept until the frame goes.
    QVariantMap& draft() { return m_draft; }
    const QVariantMap& draft() const { return m_draft; }
    QWidget* page(int step) const;

    WizardStepper* indicator() const { return m_stepper; }
    QAbstractButton* backButton() const;
    QAbstractButton* nextButton() const;
    QAbstractButton* doneButton() const;
    QWidget* messageStrip() const { return m_strip; }

Q_SIGNALS:
    void stepChanged(int step);
    // Done on the last step, its check passed.
    void finished();

private:
    class StepsDriver;
    friend class StepsDriver;

    void build();
    void refresh();
    void pressPrimary();

    Options m_options;
    QVariantMap m_draft;
    StepsDriver* m_steps = nullptr;
    QPointer<WizardFrameDriver> m_driver;
    QString m_bodyKey;
    bool m_hasBody = false;
    QWidget* m_header = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_content = nullptr;
    WizardStepper* m_stepper = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_body;
    QWidget* m_strip = nullptr;
    CustomOutlinedActionButton* m_back = nullptr;
    CustomActionButton* m_next = nullptr;
    CustomActionButton* m_done = nullptr;
};

} // namespace brakenvale
