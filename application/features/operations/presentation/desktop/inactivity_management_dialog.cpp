/*
 * Shows the days of inactivity set for two roles and lets the user change them, inside a common
 * dialog. User actions go to the model, the model emits changed, and render() copies its state
 * back into the controls. The days field is the exception: the model fills it through a signal of
 * its own. Reading starts from the event loop once the widget is built. Saving runs as a coroutine
 * that may finish after the widget is gone, so it holds the widget through a QPointer.
 */
#include "features/operations/presentation/desktop/inactivity_management_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/operations/presentation/desktop/operations_label.h"

#include <QFrame>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale::operations {

namespace {} // namespace

// The model is a child of this widget, so Qt deletes it with the content and drops the connections
// made below.
InactivityManagementContent::InactivityManagementContent(InactivityManagementModel::SourceProvider source,
                                                         QWidget* parent)
    : QWidget(parent), m_model(new InactivityManagementModel(std::move(source), this)) {
    setObjectName(QStringLiteral("inactivityManagement"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(
        operationsLabel(QStringLiteral("Please specify the number of days of inactivity after which a user will "
                                       "be marked as inactive."),
                        VisualRole::text, this));
    column->addWidget(operationsLabel(QStringLiteral("कृपया उन दिनों की संख्या दर्ज करें, जिनके बाद उपयोगकर्ता को निष्क्रिय "
                                                     "माना जाएगा"),
                                      VisualRole::text, this));
    m_error = operationsLabel(QString(), VisualRole::negative, this, QStringLiteral("inactivityError"));
    column->addWidget(m_error);
    m_loading =
        operationsLabel(QStringLiteral("Loading..."), VisualRole::mutedText, this, QStringLiteral("inactivityLoading"));
    m_loading->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loading);

    m_form = new QWidget(this);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(10);
    AppDropdownOptions role;
    role.hint = QStringLiteral("Select User Type");
    role.items = {QStringLiteral("Master"), QStringLiteral("Client")};
    role.value = QStringLiteral("Master");
    m_role = new AppDropdown(role, m_form);
    m_role->setObjectName(QStringLiteral("inactivityRole"));
    form->addWidget(m_role);
    CustomInputFieldOptions days;
    days.hint = QStringLiteral("Enter Number of Days");
    auto* daysField = new CustomInputField(days, m_form);
    m_days = daysField->lineEdit();
    m_days->setObjectName(QStringLiteral("inactivityDays"));
    // The hint asks on-screen keyboards for digits and filters nothing by itself; submit() hands
    // the text to the model as typed.
    m_days->setInputMethodHints(Qt::ImhDigitsOnly);
    form->addWidget(daysField);
    m_set = new CustomActionButton(
        {.text = QStringLiteral("Set"), .width = 140, .loadingText = QStringLiteral("Loading...")}, m_form);
    m_set->setObjectName(QStringLiteral("inactivitySet"));
    form->addWidget(m_set, 0, Qt::AlignHCenter);
    column->addWidget(m_form);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    m_masterLine = operationsLabel(QString(), VisualRole::text, this, QStringLiteral("inactivityMasterDays"));
    m_clientLine = operationsLabel(QString(), VisualRole::text, this, QStringLiteral("inactivityClientDays"));
    column->addWidget(m_masterLine);
    column->addWidget(m_clientLine);

    connect(m_model, &InactivityManagementModel::changed, this, &InactivityManagementContent::render);
    // The model replaces the field's text through this signal and not through render(), so a
    // repaint during typing or saving leaves the user's input alone.
    connect(m_model, &InactivityManagementModel::daysFieldReplaced, m_days, &QLineEdit::setText);
    connect(m_role, &AppDropdown::changed, this, [this](const QString& value) { m_model->selectRole(value); });
    connect(m_set, &QAbstractButton::clicked, this, &InactivityManagementContent::submit);
    // Paints the model's starting state at once, as no changed signal has arrived yet.
    render();
    QPointer<InactivityManagementContent> self(this);
    // A zero timer runs load() after the constructor has returned. With `this` as its context the
    // timer is dropped if the content is deleted first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_model->load();
    });
}

// Runs on every changed signal and sets each control from the model again, so it must stay free of
// side effects on the model.
void InactivityManagementContent::render() {
    const bool loading = m_model->isLoading();
    m_error->setVisible(bool(m_model->error()));
    m_error->setText(m_model->error().value_or(QString()));
    m_loading->setVisible(loading);
    // The role, days and "Set" share one parent widget, so hiding that parent takes them away
    // together while "Loading..." stands in their place.
    m_form->setVisible(!loading);
    // The role stays locked during a save, so the choice on screen remains the one the save began
    // with.
    m_role->setEnabled(!m_model->isSaving());
    m_role->setValue(m_model->selectedRole());
    m_set->setLoading(m_model->isSaving());
    // Without a read the other role's days are unknown, so nothing may be saved.
    m_set->setDisabledLook(!m_model->maySet() && !m_model->isSaving());
    // Stands in for both day counts during a read. If masterDays() is "30", the line ends in "…"
    // while loading and in "30" afterwards.
    const QString pending = QStringLiteral("…");
    m_masterLine->setText(QStringLiteral("For Master set number of days: ") +
                          (loading ? pending : m_model->masterDays()));
    m_clientLine->setText(QStringLiteral("For Client set number of days: ") +
                          (loading ? pending : m_model->clientDays()));
}

// Checks maySet() itself, so the rule holds whatever the button's look lets through.
void InactivityManagementContent::submit() {
    if (!m_model->maySet())
        return;
    // The lambda captures nothing and takes its data as parameters by value: those are copied into
    // the coroutine's frame, whereas captures would die with the lambda when submit() returns at
    // the first suspension.
    auto run = [](QPointer<InactivityManagementContent> self, QString typed) -> QCoro::Task<> {
        auto setting = self->m_model->set(typed);
        const InactivityManagementModel::SetOutcome outcome = co_await setting;
        // The widget may have been closed during the wait, so `self` is tested before it is used
        // as the toast's context. An ignored outcome ends without a toast.
        if (!self || outcome.kind == InactivityManagementModel::SetOutcome::ignored)
            co_return;
        // Success and warning keep their own tone; whatever other kind is left here is shown as an
        // error.
        const SnackBarTone tone = outcome.kind == InactivityManagementModel::SetOutcome::success ? SnackBarTone::success
                                  : outcome.kind == InactivityManagementModel::SetOutcome::warning
                                      ? SnackBarTone::warning
                                      : SnackBarTone::error;
        AppToast::show(self, {.message = outcome.message, .tone = tone});
    };
    run(QPointer<InactivityManagementContent>(this), m_days->text());
}

void InactivityManagementDialog::show(QWidget* context, InactivityManagementModel::SourceProvider source) {
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Inactivity Management");
    dialog.width = 380;
    // The content brings its own "Set" button, so the dialog's standard buttons are left out.
    dialog.showButtons = false;
    dialog.contentPadding = QMargins(15, 15, 15, 15);
    // The lambda owns the source and passes on a copy, so it keeps a usable one after the call.
    // The content is made without a parent; the builder's caller has to place it.
    dialog.contentBuilder = [source = std::move(source)](std::function<void()>) -> QWidget* {
        return new InactivityManagementContent(source);
    };
    CommonDialog::show(context, std::move(dialog));
}

} // namespace brakenvale::operations
