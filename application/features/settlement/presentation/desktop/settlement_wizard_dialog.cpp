/*
 * Runs the settlement wizard as a dialog and supplies the small label, box and message helpers its
 * steps share. SettlementWizardDialog::show() sets up the dialog, whose content builder creates a
 * driver and a frame that works through it. The current step lives in the shared state holder:
 * Next and Back only send events, and the driver passes state changes on as changed(). Each body
 * is a step inside a container with an error strip on top. Steps are built afresh for each body,
 * except the price-file step, which the driver keeps between visits.
 */
#include "features/settlement/presentation/desktop/settlement_wizard_dialog.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "features/settlement/presentation/desktop/settlement_wizard_steps_internal.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"
#include "features/settlement/presentation/settlement_wizard_bloc.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// The position in this list is the page number, so the order has to match the cases in
// createBody() and the numbers from wizardShownStep().
const QStringList& wizardStepTitles() {
    static const QStringList titles = {QStringLiteral("Stop Feeder"), QStringLiteral("Bhav Copy"),
                                       QStringLiteral("Sync Symbol"), QStringLiteral("Run Settlement"),
                                       QStringLiteral("Start Market (Optional)")};
    return titles;
}

// Folds any step outside 0 to 3 into the last page, so the result is always a valid index into the
// five titles: 2 stays 2, while 4 and 7 both give 4.
int wizardShownStep(const SettlementWizardState& s) {
    return s.currentStep >= 0 && s.currentStep <= 3 ? s.currentStep : 4;
}

// The period-open error above every step while the current period waits to be opened.
class WizardStepContainer final : public QWidget {
public:
    // `keeper`, when given, holds `step` past this container for as long as it lives.
    WizardStepContainer(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* step, QWidget* parent,
                        QObject* keeper = nullptr)
        : QWidget(parent), m_wizard(std::move(wizard)), m_step(keeper ? step : nullptr), m_keeper(keeper) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_openError = new WizardInlineMessage(this);
        m_openError->setObjectName(QStringLiteral("settlementWizardOpenError"));
        column->addWidget(m_openError);
        step->setParent(this);
        column->addWidget(step, 1);
        connect(m_wizard.get(), &SettlementWizardBloc::stateChanged, this, [this] { render(); });
        // The signal tells only of later changes, so the state at hand is drawn once here.
        render();
    }
    // A kept step outlives the container: it is shown again in the next one.
    ~WizardStepContainer() override {
        // A widget deletes its children, so a kept step is taken out first. If the keeper is
        // already gone, nobody is left to hold the step, and it is deleted with this container.
        if (m_step && m_keeper)
            m_step->setParent(nullptr);
    }

private:
    void render() {
        const SettlementWizardState& s = m_wizard->state();
        // Once the period is no longer scheduled the strip is cleared, even if the state still
        // holds the error text.
        const bool scheduled = s.currentPeriod && s.currentPeriod->isScheduled();
        wizardStrip(m_openError, scheduled ? s.periodOpenError : std::nullopt, WizardMessageTone::error);
    }
    std::shared_ptr<SettlementWizardBloc> m_wizard;
    // Null for a step without a keeper, which the destructor then leaves to be deleted as an
    // ordinary child. Both pointers are QPointers because the step or the driver may be destroyed
    // first.
    QPointer<QWidget> m_step;
    QPointer<QObject> m_keeper;
    WizardInlineMessage* m_openError = nullptr;
};

} // namespace

QLabel* wizardLabel(const QString& text, QWidget* parent, const QString& name) {
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QFrame* wizardBox(QWidget* parent, const QString& name) {
    auto* box = new QFrame(parent);
    box->setFrameShape(QFrame::StyledPanel);
    if (!name.isEmpty())
        box->setObjectName(name);
    return box;
}

// Missing text and text of nothing but spaces both clear the strip, so callers can pass an
// optional error straight from the state.
void wizardStrip(WizardInlineMessage* strip, const std::optional<QString>& text, WizardMessageTone tone) {
    if (text && !text->trimmed().isEmpty())
        strip->show(text->trimmed(), tone);
    else
        strip->clear();
}

// Returns the value label, which starts as a dash, for the caller to fill through
// wizardSetValue(). The fixed caption width lines up the values of several rows.
QLabel* wizardSummaryRow(QVBoxLayout* column, const QString& label, QWidget* parent) {
    auto* row = new QHBoxLayout;
    auto* caption = wizardLabel(label, parent);
    caption->setFixedWidth(190);
    row->addWidget(caption);
    auto* value = wizardLabel(QStringLiteral("-"), parent);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    value->setAccessibleName(label);
    row->addWidget(value, 1);
    column->addLayout(row);
    return value;
}

// Blank text brings the dash back. Other text is shown as it is, without trimming.
void wizardSetValue(QLabel* value, const QString& text) {
    value->setText(text.trimmed().isEmpty() ? QStringLiteral("-") : text);
}

// Returns the box and gives its column back through rows, so that the caller can add lines below
// the headline. rows is written without a check and must not be null.
QFrame* wizardResultBox(QWidget* parent, const QString& name, const QString& headline, QVBoxLayout** rows) {
    QFrame* box = wizardBox(parent, name);
    auto* column = new QVBoxLayout(box);
    auto* title = wizardLabel(QStringLiteral("\u2714 ") + headline, box);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    *rows = column;
    return box;
}

QString settlementRunDurationLabel(qint64 milliseconds) {
    // Integer division in C++ cuts toward zero, so negative times are rounded down by hand: -1500
    // gives (1500 + 999) / 1000 = 2 and so -2, while 1500 gives 1.
    const qint64 seconds = milliseconds >= 0 ? milliseconds / 1000 : -((-milliseconds + 999) / 1000);
    const qint64 minutes = seconds / 60;
    qint64 rest = seconds % 60;
    if (rest < 0)
        rest += 60;
    if (minutes < 1)
        return QString::number(rest) + QLatin1Char('s');
    // The seconds are padded to two digits: 125900 ms is 125 s, so 2 minutes and a rest of 5,
    // shown as "2m 05s".
    return QStringLiteral("%1m %2s").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

// The picker is kept as a reference, so it must outlive the driver. The state holders are shared,
// and close may be empty.
SettlementWizardDriver::SettlementWizardDriver(std::shared_ptr<SettlementWizardBloc> wizard,
                                               std::shared_ptr<SettlementProgressBloc> prices, FilePickerDialog& picker,
                                               std::function<void()> close, QObject* parent)
    : WizardFrameDriver(parent), m_wizard(std::move(wizard)), m_prices(std::move(prices)), m_picker(picker),
      m_close(std::move(close)) {
    connect(m_wizard.get(), &SettlementWizardBloc::stateChanged, this, [this] { Q_EMIT changed(); });
}

// A step that sits in a container has a parent and is deleted with it; only one without a parent
// is deleted here. Together with the container's destructor this covers both orders of
// destruction: if the container goes first, it releases the step to the driver, and if the driver
// goes first, the container keeps it.
SettlementWizardDriver::~SettlementWizardDriver() {
    // Held outside any window while another step shows.
    if (m_bhavCopyStep && !m_bhavCopyStep->parent())
        delete m_bhavCopyStep;
}

bool SettlementWizardDriver::nextActs(const SettlementWizardState& s) {
    switch (s.currentStep) {
    case 0:
        return s.selectedPeriodId && !s.selectedExchangeIds.isEmpty() && s.haltResult;
    case 3:
        return s.runResult.has_value();
    default:
        // True for steps 1 and 2. Step 4 and numbers out of range give false; primary() has dealt
        // with the last page before it asks.
        return s.currentStep >= 0 && s.currentStep < 4;
    }
}

QList<WizardFramePage> SettlementWizardDriver::pages() const {
    QList<WizardFramePage> out;
    for (const QString& title : wizardStepTitles())
        out.append({title});
    return out;
}

int SettlementWizardDriver::currentPage() const {
    return wizardShownStep(m_wizard->state());
}

// Depends on the page alone, so a state change within a step, such as a new tick, leaves the key
// as it was.
QString SettlementWizardDriver::bodyKey() const {
    return QStringLiteral("settlement-step-") + QString::number(currentPage());
}

QWidget* SettlementWizardDriver::createBody(QWidget* parent) {
    QWidget* step = nullptr;
    switch (currentPage()) {
    case 0:
        step = makeStopFeederStep(m_wizard);
        break;
    case 1: {
        // The price-file step keeps the exchange and file chosen while the period stays the same:
        // Back from Sync Symbol shows them as they were.
        const std::optional<qint64> period = m_wizard->state().selectedPeriodId;
        // The kept step is replaced when the period differs or when the step has been destroyed,
        // which the QPointer shows as null. Deleting a null pointer does nothing, so the first
        // visit takes the same path.
        if (!m_bhavCopyStep || m_bhavCopyPeriod != period) {
            delete m_bhavCopyStep;
            m_bhavCopyStep = makeBhavCopyStep(m_wizard, m_prices, m_picker);
            m_bhavCopyPeriod = period;
        } else {
            // A reused step does not run its constructor again, so it is told here that it is
            // being entered.
            enterBhavCopyStep(m_bhavCopyStep);
        }
        // Passing the driver as keeper is what lets the step survive this container; the other
        // steps are passed without one and end with theirs.
        return new WizardStepContainer(m_wizard, m_bhavCopyStep, parent, this);
    }
    case 2:
        step = makeSyncSymbolStep(m_wizard);
        break;
    case 3:
        step = makeRunSettlementStep(m_wizard);
        break;
    default:
        step = makeStartMarketStep(m_wizard);
        break;
    }
    return new WizardStepContainer(m_wizard, step, parent);
}

QString SettlementWizardDriver::primaryLabel() const {
    return primaryEnds() ? QStringLiteral("Done") : QStringLiteral("Next");
}

bool SettlementWizardDriver::backShown() const {
    return m_wizard->state().currentStep != 0;
}

bool SettlementWizardDriver::primaryEnds() const {
    return currentPage() == 4;
}

void SettlementWizardDriver::primary() {
    const SettlementWizardState& s = m_wizard->state();
    // The last page is tested first because nextActs() is false there and Done would otherwise do
    // nothing. The frame may always press this button, so the check for Next has to be made here.
    if (primaryEnds()) {
        if (m_close)
            m_close();
        return;
    }
    if (nextActs(s))
        m_wizard->add(WizardNextStepEvent{});
}

void SettlementWizardDriver::back() {
    m_wizard->add(WizardPreviousStepEvent{});
}

void SettlementWizardDialog::show(QWidget* context, std::shared_ptr<SettlementWizardBloc> wizard,
                                  std::shared_ptr<SettlementProgressBloc> prices, FilePickerDialog& picker) {
    wizard->add(LoadSettlementWizardEvent{});
    // The header's "Open Market": shown while the current period waits to be opened.
    auto* openMarket = new QPushButton(QStringLiteral("\u25b6 Open Market"));
    openMarket->setObjectName(QStringLiteral("settlementHeaderOpenMarket"));
    openMarket->setFlat(true);
    // The button's handlers hold the state holder weakly, so the button does not prolong its life.
    // Each handler locks the pointer first and does nothing if the state holder is gone.
    std::weak_ptr<SettlementWizardBloc> weak = wizard;
    QObject::connect(openMarket, &QAbstractButton::clicked, openMarket, [weak] {
        std::shared_ptr<SettlementWizardBloc> held = weak.lock();
        // Asks the state again at the click, so a second press while the period is being opened
        // sends nothing, nor does a press when there is no period to open.
        if (held && !held->state().isOpeningPeriod && held->state().periodIdForOpen())
            held->add(OpenSettlementPeriodEvent{});
    });
    const auto renderHeader = [openMarket, weak] {
        std::shared_ptr<SettlementWizardBloc> held = weak.lock();
        if (!held)
            return;
        const SettlementWizardState& s = held->state();
        openMarket->setVisible(s.showOpenMarketInHeader());
        openMarket->setEnabled(s.periodIdForOpen() && !s.isOpeningPeriod);
        openMarket->setText(s.isOpeningPeriod ? QStringLiteral("Opening...") : QStringLiteral("\u25b6 Open Market"));
    };
    // The button is the context object, so the connection ends with it and renderHeader never
    // touches a deleted button.
    QObject::connect(wizard.get(), &SettlementWizardBloc::stateChanged, openMarket, renderHeader);
    renderHeader();
    // Serves both onClose and onRemoved, and the body's destruction calls close() as well, so the
    // state holder can be told to close more than once.
    const auto closeWizard = [weak] {
        if (std::shared_ptr<SettlementWizardBloc> held = weak.lock())
            held->close();
    };
    CommonDialogOptions options;
    options.title = QStringLiteral("Settlement Process");
    options.width = 760;
    options.height = 640;
    options.showButtons = false;
    options.scrollable = false;
    options.contentPadding = QMargins(0, 0, 0, 0);
    options.titleActions = {openMarket};
    options.onClose = closeWizard;
    options.onRemoved = closeWizard;
    // The builder holds both state holders by shared pointer but the picker only by reference, so
    // the picker has to live at least as long as the dialog.
    options.contentBuilder = [wizard, prices, &picker](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("settlementWizard"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        // The close function given by the dialog goes to the driver, which calls it for Done. As a
        // child of body, the driver is deleted along with it.
        auto* driver = new SettlementWizardDriver(wizard, prices, picker, std::move(close), body);
        auto* frame = new WizardFrame(driver, {}, body);
        // The frame's loading slot is never used: the first step shows its own placeholders.
        column->addWidget(frame, 1);
        // The state holder lives as long as the dialog's body.
        QObject::connect(body, &QObject::destroyed, [wizard] { wizard->close(); });
        return body;
    };
    CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
