#include "features/auth/desktop/register_mobile_page.h"

#include "core/themes/theme_colors.h"
#include "core/utils/input_formatters.h"
#include "core/utils/validators.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/auth/desktop/app_version_tile.h"
#include "features/auth/desktop/custom_button.h"
#include "features/auth/desktop/login_backdrop.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

QLineEdit* formField(const QString& hint, const QString& identifier, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    applySemantics(field, identifier, hint);
    field->setPlaceholderText(hint);
    field->setFixedHeight(44);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                                        " padding: 0 12px; } QLineEdit:focus { border: 1.5px solid %4; }")
                             .arg(themeColor(ColorRole::cardSurface, false).name(QColor::HexArgb),
                                  themeColor(ColorRole::primaryText, false).name(QColor::HexArgb),
                                  themeColor(ColorRole::divider, false).name(QColor::HexArgb),
                                  themeColor(ColorRole::brandDeepBlue, false).name(QColor::HexArgb)));
    return field;
}

QPushButton* textLink(const QString& text, const QString& identifier, QWidget* parent) {
    auto* button = new QPushButton(QString(text).replace(u'&', QStringLiteral("&&")), parent);
    applySemantics(button, identifier, text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-weight: 600; padding: 2px; }")
                              .arg(themeColor(ColorRole::accent, false).name(QColor::HexArgb)));
    return button;
}

} // namespace

std::optional<QString> RegisterMobilePage::validate(const RegistrationForm& form) {
    const QString name = form.fullName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Name is required");
    if (name.size() < 2)
        return QStringLiteral("Name must be at least 2 characters long");
    if (auto message = Validators::validateEmail(form.email.trimmed()))
        return message;
    const QString mobile = form.mobile.trimmed();
    if (mobile.isEmpty())
        return QStringLiteral("Please enter mobile number");
    if (mobile.size() < 8)
        return QStringLiteral("Please enter a valid mobile number");
    if (auto message = Validators::validateLoginCredentialField(form.userName, QStringLiteral("Please enter username")))
        return message;
    if (auto message = Validators::validateChangePasswordField(form.password, QStringLiteral("Please enter password")))
        return message;
    if (auto message =
            Validators::validateChangePasswordField(form.confirmPassword, QStringLiteral("Please confirm password")))
        return message;
    if (form.password != form.confirmPassword)
        return QStringLiteral("Passwords do not match");
    if (!form.termsAccepted)
        return QStringLiteral("Please accept Terms & Conditions and Privacy Policy");
    return std::nullopt;
}

QString RegisterMobilePage::brokerNotice(const QString& email, const QString& supportEmail) {
    QString text = QStringLiteral("Accounts are opened by your broker; this app does not send registration requests. "
                                  "Please ask your broker to open an account for ") +
                   email.trimmed() + u'.';
    if (!supportEmail.trimmed().isEmpty())
        text += QStringLiteral("\n\nFor help, email ") + supportEmail.trimmed() + u'.';
    return text;
}

RegisterMobilePage::RegisterMobilePage(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("register_mobile_page"));
    auto* backdrop = new LoginBackdrop(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    QPalette clear = scroll->palette();
    clear.setColor(QPalette::Window, themeColor(ColorRole::transparent, false));
    scroll->setPalette(clear);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setPalette(clear);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 120, 16, 24);
    column->setSpacing(12);

    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("register_card"));
    card->setStyleSheet(QStringLiteral("QFrame#register_card { background: %1; border-radius: 20px; }")
                            .arg(themeColor(ColorRole::hoverFill, false).name(QColor::HexArgb)));
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(18, 20, 18, 20);
    form->setSpacing(10);
    m_fullName = formField(QStringLiteral("Full Name"), QStringLiteral("register_full_name"), card);
    m_email = formField(QStringLiteral("Email Address"), QStringLiteral("register_email"), card);
    m_mobile = formField(QStringLiteral("Mobile Number"), QStringLiteral("register_mobile"), card);
    bindInputFormatters(m_mobile, PersonalDetailsInputFormatters::mobile());
    m_userName = formField(QStringLiteral("Username"), QStringLiteral("register_username"), card);
    m_password = formField(QStringLiteral("Password"), QStringLiteral("register_password"), card);
    m_confirm = formField(QStringLiteral("Confirm Password"), QStringLiteral("register_confirm_password"), card);
    for (QLineEdit* field : {m_userName, m_password, m_confirm})
        bindInputFormatters(field, PersonalDetailsInputFormatters::loginCredentialField());
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm->setEchoMode(QLineEdit::Password);
    const QList<QLineEdit*> fields{m_fullName, m_email, m_mobile, m_userName, m_password, m_confirm};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        form->addWidget(fields[i]);
        if (i + 1 < fields.size())
            connect(fields[i], &QLineEdit::returnPressed, fields[i + 1], [next = fields[i + 1]] { next->setFocus(); });
    }
    connect(m_confirm, &QLineEdit::returnPressed, this, &RegisterMobilePage::submit);

    auto* termsRow = new QHBoxLayout;
    m_terms = new QCheckBox(QStringLiteral("I agree to the "), card);
    m_terms->setObjectName(QStringLiteral("register_terms"));
    termsRow->addWidget(m_terms);
    auto* terms = textLink(QStringLiteral("Terms & Conditions"), QStringLiteral("register_terms_link"), card);
    auto* privacy = textLink(QStringLiteral("Privacy Policy"), QStringLiteral("register_privacy_link"), card);
    connect(terms, &QPushButton::clicked, this, [this] {
        if (m_options.openLegalLink)
            m_options.openLegalLink(QStringLiteral("TERMS_URL"));
    });
    connect(privacy, &QPushButton::clicked, this, [this] {
        if (m_options.openLegalLink)
            m_options.openLegalLink(QStringLiteral("PRIVACY_URL"));
    });
    termsRow->addWidget(terms);
    termsRow->addWidget(new QLabel(QStringLiteral(" and "), card));
    termsRow->addWidget(privacy);
    termsRow->addStretch(1);
    form->addLayout(termsRow);

    auto* registerButton = new CustomButton({.label = QStringLiteral("Register"),
                                             .color = themeColor(ColorRole::brandDeepBlue, false),
                                             .identifier = QStringLiteral("register_button")},
                                            card);
    connect(registerButton, &QAbstractButton::clicked, this, &RegisterMobilePage::submit);
    form->addWidget(registerButton);
    auto* loginRow = new QHBoxLayout;
    loginRow->addStretch(1);
    loginRow->addWidget(new QLabel(QStringLiteral("Already have an account? "), card));
    auto* login = textLink(QStringLiteral("Login"), QStringLiteral("register_login_link"), card);
    connect(login, &QPushButton::clicked, this, [this] {
        if (m_options.close)
            m_options.close();
    });
    loginRow->addWidget(login);
    loginRow->addStretch(1);
    form->addLayout(loginRow);
    column->addWidget(card);
    column->addWidget(new AppVersionTile(m_options.versionBloc, false, content));
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    backdrop->lower();
    m_backdrop = backdrop;
}

void RegisterMobilePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
}

RegistrationForm RegisterMobilePage::form() const {
    return {m_fullName->text(), m_email->text(),    m_mobile->text(),   m_userName->text(),
            m_password->text(), m_confirm->text(), m_terms->isChecked()};
}

void RegisterMobilePage::submit() {
    const RegistrationForm entered = form();
    if (const std::optional<QString> message = validate(entered)) {
        if (m_options.errorToast)
            m_options.errorToast(this, *message);
        else
            AppToast::show(this, {.message = *message, .tone = SnackBarTone::error});
        return;
    }
    QPointer<RegisterMobilePage> self(this);
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Registration by Your Broker");
    dialog.width = 360;
    dialog.height = 260;
    dialog.showButtons = false;
    const QString notice = brokerNotice(entered.email, m_options.supportEmail);
    dialog.contentBuilder = [notice](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        auto* text = new QLabel(notice, body);
        text->setObjectName(QStringLiteral("register_broker_notice"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        layout->addWidget(text);
        auto* back = new QPushButton(QStringLiteral("Back to Login"), body);
        applySemantics(back, QStringLiteral("register_back_to_login"), QStringLiteral("Back to Login"));
        QObject::connect(back, &QPushButton::clicked, body, [close] { close(); });
        layout->addWidget(back);
        return body;
    };
    dialog.onRemoved = [self] {
        if (self && self->m_options.close)
            self->m_options.close();
    };
    CommonDialog::show(this, std::move(dialog));
}

} // namespace brakenvale
