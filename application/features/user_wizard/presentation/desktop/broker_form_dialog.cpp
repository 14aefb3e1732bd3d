#include "features/user_wizard/presentation/desktop/broker_form_dialog.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/user_wizard/presentation/create_broker_bloc.h"
#include "features/user_wizard/presentation/desktop/user_form_step_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

BrokerFormContent::BrokerFormContent(std::shared_ptr<CreateBrokerBloc> bloc, std::function<void()> close,
                                     std::function<void()> onCreated, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_close(std::move(close)), m_onCreated(std::move(onCreated)) {
    setObjectName(QStringLiteral("brokerForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    QWidget* panel = makeUserFormPanel(this);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(14, 14, 14, 14);
    rows->setSpacing(12);
    const auto row = [&](CustomInputField* left, CustomInputField* right) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(left, 1);
        line->addWidget(right, 1);
        rows->addLayout(line);
    };
    m_name = makeUserFormField(
        {QStringLiteral("brokerName"), QStringLiteral("Name"), PersonalDetailsInputFormatters::freeTextName()}, panel);
    m_username = makeUserFormField(
        {QStringLiteral("brokerUsername"), QStringLiteral("Username"), PersonalDetailsInputFormatters::freeTextName()},
        panel);
    m_password = makeUserFormField({QStringLiteral("brokerPassword"), QStringLiteral("Password"),
                                    PersonalDetailsInputFormatters::userCreationPassword(), true},
                                   panel);
    m_confirm = makeUserFormField({QStringLiteral("brokerConfirmPassword"), QStringLiteral("Confirm Password"),
                                   PersonalDetailsInputFormatters::userCreationPassword(), true},
                                  panel);
    row(m_name, m_username);
    row(m_password, m_confirm);
    column->addWidget(panel);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("brokerForm_error"));
    m_error->setWordWrap(true);
    setTextRole(m_error, VisualRole::negative);
    m_error->hide();
    column->addWidget(m_error);
    m_create = new CustomActionButton({.text = QStringLiteral("Create"),
                                       .height = 35,
                                       .borderRadius = 8,
                                       .loadingText = QStringLiteral("Creating..."),
                                       .semanticsId = QStringLiteral("brokerForm_create")},
                                      this);
    m_create->setObjectName(QStringLiteral("brokerForm_create"));
    column->addWidget(m_create);
    connect(m_create, &ActionButtonBase::clicked, this, &BrokerFormContent::submit);
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &BrokerFormContent::render);
    render();
}

CustomInputField* BrokerFormContent::field(const QString& key) const {
    if (key == QLatin1String("name"))
        return m_name;
    if (key == QLatin1String("username"))
        return m_username;
    if (key == QLatin1String("password"))
        return m_password;
    return key == QLatin1String("confirmPassword") ? m_confirm : nullptr;
}

QString BrokerFormContent::errorText() const {
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void BrokerFormContent::submit() {
    if (m_bloc->state().isSubmitting || m_done)
        return;
    m_bloc->add(SubmitCreateBrokerEvent{m_name->lineEdit()->text(), m_username->lineEdit()->text(),
                                        m_password->lineEdit()->text(), m_confirm->lineEdit()->text()});
}

void BrokerFormContent::render() {
    const CreateBrokerState& state = m_bloc->state();
    m_create->setLoading(state.isSubmitting);
    const QString message = state.error.value_or(QString()).trimmed();
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    if (!state.isSuccess || m_done)
        return;
    m_done = true;
    // Closed first; the opener hears of it once the dialog is gone, and the window shows the
    // server's words for the creation (or that an earlier press made the broker).
    std::function<void()> created = m_onCreated;
    std::function<void()> close = m_close;
    const QString told = state.successMessage.value_or(QString()).trimmed();
    const QPointer<QWidget> window(this->window());
    QTimer::singleShot(0, [close, created, told, window] {
        if (close)
            close();
        if (window && !told.isEmpty())
            AppToast::show(window, {.message = told, .tone = SnackBarTone::success});
        if (created)
            created();
    });
}

CommonDialog* BrokerFormDialog::showCreate(QWidget* context, std::shared_ptr<CreateBrokerBloc> bloc,
                                           std::function<void()> onCreated) {
    CommonDialogOptions options;
    options.title = QStringLiteral("Create Broker");
    options.width = 580;
    options.showButtons = false;
    options.scrollable = false;
    options.modal = true;
    options.duplicateKey = QStringLiteral("create-broker");
    options.preventDuplicate = true;
    options.contentBuilder = [bloc = std::move(bloc), onCreated = std::move(onCreated)](std::function<void()> close) {
        return new BrokerFormContent(bloc, std::move(close), onCreated);
    };
    return CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
