/*
 * Shows a registration form in a phone layout and checks it, but ends in a notice that the broker
 * opens accounts instead of sending the data. The constructor builds footer, header and card, lays
 * them out and then chains the tab order. Submitting reads the fields into a form and validates
 * it; the first problem is shown as a message, and a form that passes opens the notice, whose
 * removal leaves the page. Resizes and keyboard changes both lead to a deferred layout pass that
 * hides the footer and adjusts the header while the keyboard is up. Leaving and opening legal
 * texts are handed to callbacks from the options.
 */
#include "features/auth/presentation/desktop/register_mobile_page.h"

#include "features/auth/presentation/desktop/sign_in_page_support.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/utils/validators.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/mobile/bv_scaffold.h"
#include "features/app_version/presentation/version_bloc.h"
#include "features/auth/presentation/desktop/app_version_tile.h"
#include "features/auth/presentation/desktop/auth_mobile_flushbar.h"
#include "features/auth/presentation/desktop/login_gradient_button.h"
#include "features/auth/presentation/desktop/login_header_animation.h"
#include "features/auth/presentation/desktop/login_input_field.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

QPushButton* textLink(const QString& text, const QString& identifier, const QColor& colour, QWidget* parent) {
    // A button reads a single ampersand as a shortcut marker, so "Terms & Conditions" becomes
    // "Terms && Conditions" here and is drawn with one. The semantics call gets the text
    // undoubled.
    auto* button = new QPushButton(QString(text).replace(u'&', QStringLiteral("&&")), parent);
    applySemantics(button, identifier, text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The colour is written with its alpha, so a translucent colour stays translucent in the style
    // sheet.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-weight: 700; padding: 2px; }")
                              .arg(colour.name(QColor::HexArgb)));
    return button;
}

QLabel* plainLabel(const QString& text, const QColor& colour, QWidget* parent) {
    return makePlainLabel(text, {.color = colour}, parent);
}

// The header's back arrow.
class BackArrow : public QAbstractButton {
public:
    explicit BackArrow(QWidget* parent) : QAbstractButton(parent) {
        applySemantics(this, QStringLiteral("register_back_button"), QStringLiteral("Back"));
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor white = fixedColor(ColorRole::onAccent);
        painter.setPen(Qt::NoPen);
        // The disc behind the arrow goes from 16 to 28 percent white while the button is held
        // down.
        painter.setBrush(withOpacity(white, isDown() ? 0.28 : 0.16));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        paintLoginFieldIcon(painter, QRectF(rect()).adjusted(10, 10, -10, -10), LoginFieldIcon::back, white);
        if (widget_tokens::showsFocusRing(this))
            widget_tokens::paintFocusRing(painter, QRectF(rect()), 20, false);
    }
};

} // namespace

// Checks run in the order of the fields on the card and stop at the first failure, so the user
// sees one message at a time; an empty result means the form passed. Name, email and mobile are
// trimmed before their checks, while the username and both passwords are passed on exactly as
// typed.
std::optional<QString> RegisterMobilePage::validate(const RegistrationForm& form) {
    const QString name = form.fullName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Name is required");
    // The length is taken after trimming, so a single letter surrounded by spaces counts as 1 and
    // is refused.
    if (name.size() < 2)
        return QStringLiteral("Name must be at least 2 characters long");
    if (auto message = Validators::validateEmail(form.email.trimmed()))
        return message;
    const QString mobile = form.mobile.trimmed();
    if (mobile.isEmpty())
        return QStringLiteral("Please enter mobile number");
    // Counts characters, not digits: seven are refused and eight pass.
    if (mobile.size() < 8)
        return QStringLiteral("Please enter a valid mobile number");
    if (auto message = Validators::validateLoginCredentialField(form.userName, QStringLiteral("Please enter username")))
        return message;
    if (auto message = Validators::validateChangePasswordField(form.password, QStringLiteral("Please enter password")))
        return message;
    if (auto message =
            Validators::validateChangePasswordField(form.confirmPassword, QStringLiteral("Please confirm password")))
        return message;
    // An exact comparison, so a difference in case or a trailing space counts as a mismatch.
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
    // A support address that is empty or only spaces drops the whole help paragraph.
    if (!supportEmail.trimmed().isEmpty())
        text += QStringLiteral("\n\nFor help, email ") + supportEmail.trimmed() + u'.';
    return text;
}

RegisterMobilePage::RegisterMobilePage(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_versionBloc(m_options.versionBloc) {
    setObjectName(QStringLiteral("register_mobile_page"));
    setAutoFillBackground(false);
    // The page takes ownership by becoming the parent, and asks for the version before the footer
    // that receives the same object is built. Without a version holder both steps are skipped.
    if (m_versionBloc) {
        m_versionBloc->setParent(this);
        m_versionBloc->add(LoadVersionInfo{});
    }

    auto* scroll = makeSignInScrollArea();
    // Putting a widget into a scroll area turns on its background fill. Giving the column the
    // scroll area's palette makes that fill use the same colours as the area around it.
    const QPalette clear = scroll->palette();
    m_footer = buildFooter();
    // The footer is built separately and kept, because the layout pass shows and hides it. The
    // header and card builders may run in either order, as neither uses what the other creates.
    m_column = new LoginCompactColumn(buildHeader(), buildCard(), m_footer);
    m_column->setPalette(clear);
    scroll->setWidget(m_column);

    auto* scaffold = new BvScaffold(scroll, nullptr, {}, this);
    connect(scaffold, &BvScaffold::leaveRequested, this, &RegisterMobilePage::leave);
    // Focusing the page focuses its frame, so that Escape leaves it.
    setFocusProxy(scaffold);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    if (QInputMethod* input = QGuiApplication::inputMethod()) {
        // Both signals are watched, so the layout follows the keyboard when it changes size as
        // well as when it appears or goes away.
        connect(input, &QInputMethod::keyboardRectangleChanged, this, &RegisterMobilePage::onMetricsChanged);
        connect(input, &QInputMethod::visibleChanged, this, &RegisterMobilePage::onMetricsChanged);
    }
    // The first layout is applied directly instead of waiting for a resize; it needs the footer,
    // back arrow and column to exist already.
    applyLayout();

    // Tab follows the page top to bottom: the back arrow, the form, its links, the footer.
    QWidget* previous = nullptr;
    for (const char* name :
         {"register_back_button", "register_full_name", "register_email", "register_mobile", "register_username",
          "register_password", "register_confirm_password", "register_terms", "register_terms_text", "register_button",
          "register_login_link", "register_footer_terms", "register_footer_privacy"}) {
        // The lookup goes by object name among the page's descendants, so it has to run after the
        // scaffold has been added to the page. A name that is not found is skipped and the chain
        // closes over the gap: without "register_terms_text", the checkbox would be followed by
        // the register button. Renaming a widget therefore silently drops it from this order.
        QWidget* next = findChild<QWidget*>(QString::fromLatin1(name));
        if (!next)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

RegisterMobilePage::~RegisterMobilePage() {
    // Child objects are deleted only after this body has run, so the version holder can still be
    // closed here.
    if (m_versionBloc)
        m_versionBloc->close();
}

QWidget* RegisterMobilePage::buildHeader() {
    auto* header = new LoginCompactHeader;
    // The arrow is in no layout; applyLayout() moves it to its place over the header.
    m_backArrow = new BackArrow(header);
    connect(static_cast<QAbstractButton*>(m_backArrow), &QAbstractButton::clicked, this, &RegisterMobilePage::leave);
    return header;
}

QWidget* RegisterMobilePage::buildCard() {
    auto* card = new LoginCompactCard;
    card->setObjectName(QStringLiteral("register_card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 20, 18, 22);
    column->setSpacing(6);
    const ThemePalette theme = ThemePalette::of(this);

    const auto field = [&](const char* hint, const char* identifier, LoginFieldIcon icon) {
        LoginInputField::Options options;
        options.hint = QString::fromUtf8(hint);
        options.icon = icon;
        options.identifier = QString::fromLatin1(identifier);
        return options;
    };
    LoginInputField::Options fullName = field("Full Name", "register_full_name", LoginFieldIcon::badge);
    LoginInputField::Options email = field("Email Address", "register_email", LoginFieldIcon::email);
    LoginInputField::Options mobile = field("Mobile Number", "register_mobile", LoginFieldIcon::phone);
    mobile.formatters = PersonalDetailsInputFormatters::mobile();
    LoginInputField::Options userName = field("Username", "register_username", LoginFieldIcon::person);
    userName.formatters = PersonalDetailsInputFormatters::loginCredentialField();
    LoginInputField::Options password = field("Password", "register_password", LoginFieldIcon::lock);
    password.formatters = PersonalDetailsInputFormatters::loginCredentialField();
    password.obscure = true;
    password.trailingIcon = LoginFieldIcon::eyeClosed;
    // The lambda goes through the page because m_password is not assigned until further down;
    // capturing the field pointer itself here would copy it too early.
    password.onTrailing = [this] { m_password->toggleObscure(); };
    LoginInputField::Options confirm = field("Confirm Password", "register_confirm_password", LoginFieldIcon::lock);
    confirm.formatters = PersonalDetailsInputFormatters::loginCredentialField();
    confirm.obscure = true;
    confirm.trailingIcon = LoginFieldIcon::eyeClosed;
    confirm.onTrailing = [this] { m_confirm->toggleObscure(); };
    confirm.action = LoginInputField::KeyboardAction::done;
    // Submitting from the last field takes the same path as the register button.
    confirm.onSubmitted = [this] { submit(); };

    m_fullName = new LoginInputField(fullName, card);
    m_email = new LoginInputField(email, card);
    m_mobile = new LoginInputField(mobile, card);
    m_userName = new LoginInputField(userName, card);
    m_password = new LoginInputField(password, card);
    m_confirm = new LoginInputField(confirm, card);
    const QList<LoginInputField*> fields{m_fullName, m_email, m_mobile, m_userName, m_password, m_confirm};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        column->addWidget(fields[i]);
        // Enter moves the focus to the next field. For the last of the six, i is 5 and 6 < 6
        // fails, so it gets no link here and keeps its own submit handler. The next field is the
        // connection's context, so the link ends with it.
        if (i + 1 < fields.size())
            connect(fields[i], &QLineEdit::returnPressed, fields[i + 1], [next = fields[i + 1]] { next->setFocus(); });
    }

    const QColor accent = CompactAuthPalette::accent(theme);
    const QColor muted = CompactAuthPalette::muted(theme);
    auto* termsRow = new QHBoxLayout;
    termsRow->setSpacing(8);
    m_terms = new AppCheckbox(false, {.size = 16, .activeColor = accent}, card);
    m_terms->setObjectName(QStringLiteral("register_terms"));
    m_terms->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The reported state is written back to the checkbox, which is where form() reads the
    // acceptance from.
    connect(m_terms, &AppCheckbox::changed, this, [this](bool accepted) { m_terms->setValue(accepted); });
    // Aligned to the top, so the box stays beside the first line when the agreement text wraps.
    termsRow->addWidget(m_terms, 0, Qt::AlignTop);
    // Our own fixed text with its two links; it wraps on narrow cards.
    const QString link =
        QStringLiteral("<a href=\"%1\" style=\"color:%2; font-weight:700; text-decoration:none;\">%3</a>");
    const QString accentName = accent.name(QColor::HexRgb);
    // The link targets are keys, not addresses; a click passes the key on to openLegal(). The
    // ampersand is escaped because this label is rich text.
    auto* agreement =
        new QLabel(QStringLiteral("I agree to the ") +
                       link.arg(QStringLiteral("TERMS_URL"), accentName, QStringLiteral("Terms &amp; Conditions")) +
                       QStringLiteral(" and ") +
                       link.arg(QStringLiteral("PRIVACY_URL"), accentName, QStringLiteral("Privacy Policy")),
                   card);
    agreement->setObjectName(QStringLiteral("register_terms_text"));
    agreement->setTextFormat(Qt::RichText);
    // Keyboard access to the links also makes the label focusable, which its place in the tab
    // order depends on.
    agreement->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label must not open links itself, otherwise linkActivated would not deliver the key.
    agreement->setOpenExternalLinks(false);
    agreement->setWordWrap(true);
    QFont small = agreement->font();
    small.setPixelSize(13);
    agreement->setFont(small);
    QPalette agreementPalette = agreement->palette();
    agreementPalette.setColor(QPalette::WindowText, muted);
    agreement->setPalette(agreementPalette);
    connect(agreement, &QLabel::linkActivated, this, [this](const QString& key) { openLegal(key); });
    termsRow->addWidget(agreement, 1);
    column->addLayout(termsRow);

    m_registerButton = new LoginGradientButton(QStringLiteral("Register"), QStringLiteral("register_button"), card);
    connect(m_registerButton, &QAbstractButton::clicked, this, &RegisterMobilePage::submit);
    column->addSpacing(6);
    column->addWidget(m_registerButton);

    auto* loginRow = new QHBoxLayout;
    loginRow->addStretch(1);
    loginRow->addWidget(plainLabel(QStringLiteral("Already have an account? "), muted, card));
    auto* login = textLink(QStringLiteral("Login"), QStringLiteral("register_login_link"), accent, card);
    connect(login, &QPushButton::clicked, this, &RegisterMobilePage::leave);
    loginRow->addWidget(login);
    loginRow->addStretch(1);
    column->addLayout(loginRow);
    return card;
}

QWidget* RegisterMobilePage::buildFooter() {
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("register_footer"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new AppVersionTile(m_versionBloc, false, footer));
    const QColor muted = CompactAuthPalette::muted(ThemePalette::of(this));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* terms =
        textLink(QStringLiteral("Terms & Conditions"), QStringLiteral("register_footer_terms"), muted, footer);
    // Uses the same key as the link in the agreement text, so both reach the callback alike.
    connect(terms, &QPushButton::clicked, this, [this] { openLegal(QStringLiteral("TERMS_URL")); });
    auto* privacy =
        textLink(QStringLiteral("Privacy Policy"), QStringLiteral("register_footer_privacy"), muted, footer);
    connect(privacy, &QPushButton::clicked, this, [this] { openLegal(QStringLiteral("PRIVACY_URL")); });
    row->addStretch(1);
    row->addWidget(terms);
    row->addWidget(plainLabel(QStringLiteral("  ·  "), muted, footer));
    row->addWidget(privacy);
    row->addStretch(1);
    column->addLayout(row);
    return footer;
}

int RegisterMobilePage::headerHeight() const {
    return m_column->headerHeight();
}

void RegisterMobilePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    onMetricsChanged();
}

void RegisterMobilePage::onMetricsChanged() {
    // The zero timer puts the work off until control returns to the event loop, so the layout is
    // not changed in the middle of a resize event. With the page as context, a pending call is
    // dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // A supplied inset function takes precedence over the measured keyboard, and a negative
        // result such as -20 counts as 0. The inset is stored before applyLayout() runs.
        const int inset = m_options.keyboardInset ? std::max(0, m_options.keyboardInset()) : softKeyboardInset(this);
        m_keyboardInset = inset;
        applyLayout();
    });
}

void RegisterMobilePage::applyLayout() {
    const bool up = keyboardUp();
    m_footer->setVisible(!up);
    // The arrow sits 8 pixels higher while the keyboard is up.
    m_backArrow->move(16, up ? 16 : 24);
    // A page that has no height yet is laid out as if it were 700 high.
    m_column->setHeaderHeight(compactHeaderHeight(height() > 0 ? height() : 700, up));
    m_column->updateGeometry();
}

void RegisterMobilePage::openLegal(const QString& key) {
    // Without a callback the link does nothing; the same goes for leave() and its close callback.
    if (m_options.openLegalLink)
        m_options.openLegalLink(key);
}

void RegisterMobilePage::leave() {
    if (m_options.close)
        m_options.close();
}

RegistrationForm RegisterMobilePage::form() const {
    // The values are matched to the form's members by position. Most are strings, so two swapped
    // entries would still compile and end up in the wrong fields. The text is passed untrimmed.
    return {m_fullName->text(), m_email->text(),   m_mobile->text(), m_userName->text(),
            m_password->text(), m_confirm->text(), m_terms->value()};
}

void RegisterMobilePage::submit() {
    // A second submit, by button or by Enter, is ignored while the notice is open, so two notices
    // cannot stack up.
    if (m_noticeOpen)
        return;
    const RegistrationForm entered = form();
    if (const std::optional<QString> message = validate(entered)) {
        if (m_options.errorToast)
            m_options.errorToast(this, *message);
        else
            showAuthMobileFlushbar(this, *message);
        return;
    }
    // The removal handler may run after the page is gone; the guarded pointer then reads null and
    // the handler returns.
    QPointer<RegisterMobilePage> self(this);
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Registration by Your Broker");
    dialog.width = 360;
    dialog.height = 260;
    dialog.showButtons = false;
    // The text is built now and copied into the content builder, which therefore does not touch
    // the page.
    const QString notice = brokerNotice(entered.email, m_options.supportEmail);
    dialog.contentBuilder = [notice](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        auto* text = new QLabel(notice, body);
        text->setObjectName(QStringLiteral("register_broker_notice"));
        // The notice contains the email as typed, so plain text shows any markup in it literally.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        layout->addWidget(text);
        auto* back =
            new LoginGradientButton(QStringLiteral("Back to Login"), QStringLiteral("register_back_to_login"), body);
        // This only closes the dialog; leaving the page happens in the removal handler.
        QObject::connect(back, &QAbstractButton::clicked, body, [close] { close(); });
        layout->addWidget(back);
        return body;
    };
    dialog.onRemoved = [self] {
        if (!self)
            return;
        // The flag is cleared before leaving because the close callback may destroy the page,
        // after which its members must not be touched.
        self->m_noticeOpen = false;
        self->leave();
    };
    // Set before the dialog is shown, so a removal handler that ran during the call would still
    // have the last word on the flag.
    m_noticeOpen = true;
    CommonDialog::show(this, std::move(dialog));
}

} // namespace brakenvale
