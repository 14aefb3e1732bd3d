/*
 * Lays out the compact sign-in page: a header with a resizable height, one card holding both the
 * credentials form and the code step, and a footer, all inside a scroll area. Actions go out
 * through m_deps.actions, and the resulting m_state comes back through render(), which picks the
 * visible half of the card and the busy looks. Separately, focus, keyboard and size changes pass
 * through deferred refreshes that end in applyLayout() and, for the password field,
 * bringLoginIntoView(). Registration is a child page laid over this one while the content beneath
 * is disabled.
 */
#include "features/auth/presentation/desktop/login_mobile.h"

#include "core/widgets/desktop/common/widget_tokens.h"

#include "core/network/api_environment_state.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/utils/soft_assert.h"
#include "core/utils/url_opener.h"
#include "core/utils/validators.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/mobile/bv_scaffold.h"
#include "core/widgets/mobile/bv_text_field_dropdown.h"
#include "features/auth/presentation/desktop/app_version_tile.h"
#include "features/auth/presentation/desktop/auth_mobile_flushbar.h"
#include "features/auth/presentation/desktop/login_desktop.h"
#include "features/auth/presentation/desktop/login_environment_selector.h"
#include "features/auth/presentation/desktop/login_gradient_button.h"
#include "features/auth/presentation/desktop/login_header_animation.h"
#include "features/auth/presentation/desktop/login_input_field.h"
#include "features/auth/presentation/desktop/login_mfa_step.h"
#include "features/auth/presentation/desktop/login_slide_button.h"
#include "features/auth/presentation/desktop/register_mobile_page.h"
#include "features/auth/presentation/desktop/sign_in_logging.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace brakenvale {
namespace {

// Title sizes in pixels, without and with the on-screen keyboard; applyLayout() switches between
// them.
constexpr int kTitleSize = 48;
constexpr int kTitleSizeKeyboard = 36;

QLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour, QWidget* parent) {
    return makePlainLabel(text, {.color = colour, .pixelSize = pixelSize, .weight = weight}, parent);
}

// Makes a flat, link-like button. The colours are written into its style sheet here, so they stay
// as they were when the link was built.
QPushButton* textLink(const QString& text, const QString& identifier, const QColor& colour, QWidget* parent) {
    // QPushButton reads a single & as a shortcut marker, so "Terms & Conditions" must be passed as
    // "Terms && Conditions". The replacement works on a copy, because the semantics below need the
    // unescaped text.
    auto* button = new QPushButton(QString(text).replace(u'&', QStringLiteral("&&")), parent);
    applySemantics(button, identifier, text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-weight: 700; padding: 2px; }"
                                         "QPushButton:disabled { color: %2; }")
                              .arg(colour.name(QColor::HexArgb), withOpacity(colour, 0.45).name(QColor::HexArgb)));
    return button;
}

// The "Demo Login" text button with its bolt.
class DemoLink : public QAbstractButton {
public:
    explicit DemoLink(QWidget* parent) : QAbstractButton(parent) {
        setText(QStringLiteral("Demo Login"));
        applySemantics(this, QStringLiteral("demo_login_button"), text());
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
    }
    QSize sizeHint() const override { return {160, 40}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up at each paint, so a repaint after a theme change picks up the
        // new accent.
        QColor colour = CompactAuthPalette::accent(ThemePalette::of(this));
        if (!isEnabled())
            colour = withOpacity(colour, 0.45);
        QFont font = this->font();
        font.setPixelSize(15);
        font.setBold(true);
        painter.setFont(font);
        const double textWidth = painter.fontMetrics().horizontalAdvance(text());
        // Centres icon, gap and text as one group. With a width of 160 and a text 82 wide, left is
        // (160 - 106) / 2 = 27, so the icon starts at 27 and the text at 27 + 24 = 51.
        const double left = (width() - (18 + 6 + textWidth)) / 2;
        paintLoginFieldIcon(painter, QRectF(left, (height() - 18) / 2.0, 18, 18), LoginFieldIcon::bolt, colour);
        painter.setPen(colour);
        // The 2 extra pixels leave room for rounding in the measured width; the text is
        // left-aligned, so they do not shift it.
        painter.drawText(QRectF(left + 24, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (widget_tokens::showsFocusRing(this))
            widget_tokens::paintFocusRing(painter, QRectF(rect()), 12, ThemePalette::of(this));
    }
};

} // namespace

// The base class is initialised from the dependencies before any of them are moved into this
// page's members. The body then has a fixed order: the builders create the widgets, and
// applyLayout() and render() at the end use them without null checks.
LoginMobile::LoginMobile(LoginMobileDependencies dependencies, QWidget* parent)
    : SignInPage(dependencies, parent), m_keyboardInsetSource(std::move(dependencies.keyboardInset)),
      m_supportEmail(std::move(dependencies.supportEmail)),
      m_registrationVersionBloc(std::move(dependencies.registrationVersionBloc)) {
    setObjectName(QStringLiteral("login_mobile"));
    m_entrance = new LoginEntranceAnimations(this);

    // A press on the page keeps the focus where it is.
    m_scroll = makeSignInScrollArea();
    m_scroll->setObjectName(QStringLiteral("login_mobile_scroll"));
    const QPalette clear = m_scroll->palette();

    auto* card = new LoginCompactCard;
    card->setObjectName(QStringLiteral("login_card"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(18, 20, 18, 22);
    m_form = buildForm();
    m_mfaCard = buildMfaCard();
    // Form and code step share the card's column. render() shows exactly one of them, so the card
    // takes the height of the visible one.
    cardColumn->addWidget(m_form);
    cardColumn->addWidget(m_mfaCard);
    m_footer = buildFooter();
    // The header is built in this call, which is also where m_title and m_subtitle are set.
    // Nothing that touches them may run earlier.
    m_column = new LoginCompactColumn(buildHeader(), card, m_footer);
    m_column->setPalette(clear);
    m_scroll->setWidget(m_column);

    BvScaffoldOptions frame;
    frame.backAllowed = false; // the first page: there is nothing behind it
    auto* scaffold = new BvScaffold(m_scroll, nullptr, frame, this);
    scaffold->setFocusPolicy(Qt::NoFocus);
    m_content = scaffold;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // Drives the header height between its targets. applyLayout() sets the start and end values
    // before each run.
    m_headerAnimation = new QVariantAnimation(this);
    m_headerAnimation->setDuration(220);
    m_headerAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_headerAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_column->setHeaderHeight(value.toInt()); });
    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(180);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_scroll->verticalScrollBar()->setValue(value.toInt()); });

    // The filter lets eventFilter() see the focus changes of these fields, since they do not pass
    // through the page's own handlers.
    for (QWidget* field :
         {static_cast<QWidget*>(m_serverField), static_cast<QWidget*>(m_userName), static_cast<QWidget*>(m_password)})
        field->installEventFilter(this);
    // Both signals are followed, because the keyboard can change its rectangle or its visibility.
    // A repeated report is harmless: onMetricsChanged() compares with the stored inset first.
    if (QInputMethod* input = QGuiApplication::inputMethod()) {
        connect(input, &QInputMethod::keyboardRectangleChanged, this, &LoginMobile::onMetricsChanged);
        connect(input, &QInputMethod::visibleChanged, this, &LoginMobile::onMetricsChanged);
    }
    connect(m_deps.actions, &SignInActions::viewStateChanged, this, &LoginMobile::onStateChanged);
    applyLayout();
    render();
}

// Wraps a block so that it takes part in the entrance animation. The returned wrapper, not the
// block, is what goes into the layout, and the name is set on the wrapper too.
QWidget* LoginMobile::enter(LoginEntranceAnimations::Interval interval, QWidget* block, const QString& name) {
    auto* element = new LoginStaggerEntrance(m_entrance, interval, block);
    if (!name.isEmpty())
        element->setObjectName(name);
    return element;
}

QWidget* LoginMobile::buildHeader() {
    auto* header = new LoginCompactHeader;
    auto* column = new QVBoxLayout(header);
    // The card covers the lower kCardOverlap pixels of the header. Adding that to the bottom
    // margin centres the titles in the part that stays visible, with 8 pixels to spare.
    column->setContentsMargins(16, 16, 16, LoginCompactColumn::kCardOverlap + 8);
    auto* titles = new QWidget(header);
    // Presses on the titles go through to the header behind them.
    titles->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(4);
    const QColor white = fixedColor(ColorRole::onAccent);
    m_title = plainLabel(QStringLiteral("BRAKENVALE"), kTitleSize, QFont::Black, white, titles);
    m_title->setObjectName(QStringLiteral("login_title"));
    QFont titleFont = m_title->font();
    // The label's own family stays in the list as the fallback where Inter is not installed.
    titleFont.setFamilies({QStringLiteral("Inter"), titleFont.family()});
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 3.2);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    titleColumn->addWidget(m_title);
    m_subtitle = plainLabel(QStringLiteral("Sign in to continue"), 15, QFont::Medium, withOpacity(white, 0.85), titles);
    m_subtitle->setObjectName(QStringLiteral("login_subtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    titleColumn->addWidget(m_subtitle);
    column->addStretch(1);
    column->addWidget(enter(LoginEntranceAnimations::Interval::title, titles));
    column->addStretch(1);
    return header;
}

// Builds the credentials half of the card from top to bottom. The callbacks capture `this` and
// read the member fields when they run, so the user name field can refer to m_password before that
// field exists.
QWidget* LoginMobile::buildForm() {
    using Interval = LoginEntranceAnimations::Interval;
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("login_form"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Without both the flag and a store there is no selector and m_environmentSelector stays
    // unset, which is why startUp() tests it before use.
    if (m_deps.environment->showLoginEnvironmentSelector() && m_deps.environmentStore) {
        m_environmentSelector = new LoginEnvironmentSelector(
            *m_deps.environment, *m_deps.environmentStore, [this] { onEnvironmentChanged(); }, form,
            LoginEnvironmentSelectorVariant::mobile);
        column->addWidget(enter(Interval::server, m_environmentSelector));
        column->addSpacing(4);
    }

    LoginInputField::Options server;
    server.hint = QStringLiteral("Select Server");
    server.icon = LoginFieldIcon::server;
    server.trailingIcon = LoginFieldIcon::unfold;
    server.onChanged = [this](const QString& text) { onServerSearchChanged(text); };
    // The dropdown takes its highlighted option on the same key press; the focus moves after.
    server.onSubmitted = [this] { QTimer::singleShot(0, this, [this] { m_userName->setFocus(); }); };
    server.identifier = QStringLiteral("server_input");
    server.label = QStringLiteral("Select Server");
    m_serverField = new LoginInputField(server);
    BvTextFieldDropdownOptions picker;
    picker.variant = BvTextFieldDropdownVariant::mobile;
    picker.panelMaxHeight = kServerListHeight;
    // The three picker callbacks hold a guarded pointer instead of `this`. If they are called
    // after the page is gone, they answer with an empty text, an empty list and false.
    QPointer<LoginMobile> self(this);
    configureServerPicker(
        picker, m_deps, [self] { return self ? self->m_serverField->text() : QString(); },
        [self] { return self ? self->m_state.servers : QList<SignInServer>(); },
        [self] { return self && self->m_state.serverSearchFailed; });
    picker.onSelected = [this](const QVariant& option) { onServerChosen(option); };
    // The dropdown is built around the line edit, so the dropdown is what enters the layout while
    // m_serverField stays the handle for text and focus.
    m_serverPicker = new BvTextFieldDropdown(m_serverField, picker, form);
    m_serverPicker->setObjectName(QStringLiteral("login_server_dropdown"));
    column->addWidget(enter(Interval::server, m_serverPicker, QStringLiteral("login_server_field")));

    LoginInputField::Options user;
    user.hint = QStringLiteral("Username");
    user.icon = LoginFieldIcon::person;
    user.formatters = PersonalDetailsInputFormatters::loginCredentialField();
    user.onSubmitted = [this] { m_password->setFocus(); };
    user.identifier = QStringLiteral("username_input");
    user.label = QStringLiteral("Username");
    m_userName = new LoginInputField(user, form);
    column->addWidget(enter(Interval::username, m_userName, QStringLiteral("login_username_field")));

    LoginInputField::Options password;
    password.hint = QStringLiteral("Password");
    password.icon = LoginFieldIcon::lock;
    password.obscure = true;
    // The closed eye belongs to the obscured start state set just above. toggleObscure() changes
    // both together, so the two initial values must agree.
    password.trailingIcon = LoginFieldIcon::eyeClosed;
    password.onTrailing = [this] { m_password->toggleObscure(); };
    password.action = LoginInputField::KeyboardAction::done;
    // Enter in the password field takes the same route as the login button, including its checks.
    password.onSubmitted = [this] { handleLogin(); };
    password.formatters = PersonalDetailsInputFormatters::loginCredentialField();
    password.identifier = QStringLiteral("password_input");
    password.label = QStringLiteral("Password");
    m_password = new LoginInputField(password, form);
    column->addWidget(enter(Interval::password, m_password, QStringLiteral("login_password_field")));

    // bringLoginIntoView() scrolls by the lower edge of this area, so the button needs to stay
    // inside it.
    m_loginArea = new QWidget(form);
    m_loginArea->setObjectName(QStringLiteral("login_button_area"));
    auto* area = new QVBoxLayout(m_loginArea);
    area->setContentsMargins(0, 6, 0, 0);
    m_slideButton = new LoginSlideButton(
        QStringLiteral("Login"), QStringLiteral("login_button"), [this] { handleLogin(); }, m_loginArea);
    area->addWidget(m_slideButton);
    column->addWidget(enter(Interval::loginBtn, m_loginArea));

    m_demoButton = new DemoLink(form);
    connect(static_cast<QAbstractButton*>(m_demoButton), &QAbstractButton::clicked, this,
            &LoginMobile::handleDemoLogin);
    column->addWidget(enter(Interval::footer, m_demoButton));

    auto* prompt = new QWidget(form);
    auto* row = new QHBoxLayout(prompt);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const ThemePalette theme = ThemePalette::of(this);
    row->addStretch(1);
    row->addWidget(plainLabel(QStringLiteral("Don't have an account? "), 14, QFont::Normal,
                              CompactAuthPalette::muted(theme), prompt));
    auto* registerLink = textLink(QStringLiteral("Register"), QStringLiteral("register_link"),
                                  CompactAuthPalette::accent(theme), prompt);
    connect(registerLink, &QPushButton::clicked, this, &LoginMobile::openRegistration);
    row->addWidget(registerLink);
    row->addStretch(1);
    column->addWidget(enter(Interval::footer, prompt));
    return form;
}

// Builds the code half of the card. The verify button and the back link are created without a
// parent, because the step takes ownership of both.
QWidget* LoginMobile::buildMfaCard() {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("login_mfa_card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 8, 0, 8);
    m_verifyButton = new LoginGradientButton(QStringLiteral("Verify"), QStringLiteral("mfa_verify_button"));
    connect(m_verifyButton, &QAbstractButton::clicked, this, &LoginMobile::handleMfaVerify);
    auto* back = textLink(QStringLiteral("Back to login"), QStringLiteral("mfa_back_button"),
                          CompactAuthPalette::accent(ThemePalette::of(this)), nullptr);
    connect(back, &QPushButton::clicked, this, [this] { m_deps.actions->cancelMfaLogin(); });
    m_backButton = back;
    m_mfaStep = new LoginMfaStep(false, m_verifyButton, back, card);
    // Enter in the code field arrives here, while the verify button goes to handleMfaVerify. The
    // state is tested so that a second code is not sent while one is being checked.
    connect(m_mfaStep, &LoginMfaStep::codeSubmitted, this, [this](const QString& code) {
        if (m_state.mfaSubmitting)
            return;
        m_deps.actions->loginMfa(code);
    });
    column->addWidget(m_mfaStep);
    return card;
}

QWidget* LoginMobile::buildFooter() {
    using Interval = LoginEntranceAnimations::Interval;
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new AppVersionTile(m_deps.versionBloc, false, block));
    auto* links = new QWidget(block);
    auto* row = new QHBoxLayout(links);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const ThemePalette theme = ThemePalette::of(this);
    const QColor muted = CompactAuthPalette::muted(theme);
    auto* terms = textLink(QStringLiteral("Terms & Conditions"), QStringLiteral("terms_link"), muted, links);
    connect(terms, &QPushButton::clicked, this, [this] { openLegal(QStringLiteral("TERMS_URL")); });
    auto* privacy = textLink(QStringLiteral("Privacy Policy"), QStringLiteral("privacy_link"), muted, links);
    connect(privacy, &QPushButton::clicked, this, [this] { openLegal(QStringLiteral("PRIVACY_URL")); });
    row->addStretch(1);
    row->addWidget(terms);
    row->addWidget(plainLabel(QStringLiteral("  ·  "), 13, QFont::Normal, muted, links));
    row->addWidget(privacy);
    row->addStretch(1);
    column->addWidget(links);
    // The wrapper is returned and becomes m_footer, so hiding m_footer hides the version tile and
    // the links together.
    auto* footer = enter(Interval::footer, block, QStringLiteral("login_footer"));
    return footer;
}

// A page can be shown many times, for instance after being hidden, but m_started lets the start-up
// run just once. The zero timer starts it from the event loop, after this show event has been
// handled, and drops it if the page is destroyed first.
void LoginMobile::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(0, this, [this] { startUp(); });
}

QCoro::Task<> LoginMobile::startUp() {
    // The page may be destroyed while the coroutine is suspended, so the guarded pointer is tested
    // after the wait before any member is touched.
    QPointer<LoginMobile> self(this);
    if (m_deps.environmentStore) {
        // The saved environment first: production when the file locks it, else the stored one.
        ApiEnvironmentStore store = *m_deps.environmentStore;
        co_await store.applySaved();
        if (!self)
            co_return;
        // The saved environment may differ from the one the selector was built with, so the
        // selector is brought in line after the wait.
        if (m_environmentSelector)
            m_environmentSelector->setSelected(m_deps.environment->current());
    }
    // Not awaited: the device details and the version header are ready before the first sign-in.
    if (m_deps.warmUp)
        m_deps.warmUp();
    // Played after the wait, so the entrance begins once the saved environment is in place.
    // Without a store it follows directly.
    m_entrance->play();
    if (m_deps.mandatoryPasswordPrompt)
        m_deps.mandatoryPasswordPrompt(this, m_state.status == SignInStatus::mustChangePassword, m_state.user);
}

void LoginMobile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The registration page is not in any layout, so it has to be resized by hand to keep covering
    // the window.
    if (m_registration)
        m_registration->setGeometry(rect());
    onMetricsChanged();
}

// Only observes: the event is passed on, so the fields still handle their own focus. Each focus
// change asks for a layout refresh, and focus entering the password field also scrolls the login
// button into view.
bool LoginMobile::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        scheduleLayoutRefresh();
        if (event->type() == QEvent::FocusIn && watched == m_password)
            bringLoginIntoView();
    }
    return QWidget::eventFilter(watched, event);
}

RegisterMobilePage* LoginMobile::registrationPage() const {
    return m_registration;
}

bool LoginMobile::showsMfaStep() const {
    // isHidden() tells whether the card itself was hidden by render(). isVisible() would also be
    // false whenever the page is not on screen.
    return !m_mfaCard->isHidden();
}

bool LoginMobile::isEntering() const {
    return m_entrance->isRunning();
}

int LoginMobile::readKeyboardInset() const {
    // A supplied source takes precedence over the platform's keyboard, and a negative value from
    // it counts as 0.
    return m_keyboardInsetSource ? std::max(0, m_keyboardInsetSource()) : softKeyboardInset(this);
}

void LoginMobile::onMetricsChanged() {
    // Put off to the event loop, so the inset and height are read after the current resize or
    // keyboard signal has been handled.
    QTimer::singleShot(0, this, [this] {
        const int inset = readKeyboardInset();
        if (inset != m_keyboardInset) {
            // Stored before keyboardUp() is asked, and before the server list gets the height
            // limit for the new keyboard state.
            m_keyboardInset = inset;
            m_serverPicker->setPanelMaxHeight(keyboardUp() ? kServerListKeyboardHeight : kServerListHeight);
            scheduleLayoutRefresh();
        }
        // A window resize changes the header too.
        if (compactHeaderHeight(height(), keyboardUp()) != m_headerTarget)
            scheduleLayoutRefresh();
        if (m_password->hasFocus())
            bringLoginIntoView();
    });
}

// Merges requests into one refresh. Moving from user name to password sends a focus-out and a
// focus-in, but applyLayout() runs once.
void LoginMobile::scheduleLayoutRefresh() {
    if (m_layoutRefreshPending)
        return;
    m_layoutRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the layout is applied, so a request made during applyLayout() gets a
        // refresh of its own and is not lost.
        m_layoutRefreshPending = false;
        applyLayout();
    });
}

// Brings the page in line with the keyboard: with it up, the subtitle and footer are hidden and
// the title and header take their keyboard sizes. It may be called repeatedly; the header part
// does nothing while its target is unchanged.
void LoginMobile::applyLayout() {
    const bool up = keyboardUp();
    m_subtitle->setVisible(!up);
    m_footer->setVisible(!up);
    QFont font = m_title->font();
    font.setPixelSize(up ? kTitleSizeKeyboard : kTitleSize);
    m_title->setFont(font);
    // A height of 0 has nothing to measure, so 700 stands in for it.
    const int target = compactHeaderHeight(height() > 0 ? height() : 700, up);
    if (target != m_headerTarget) {
        // The first target and any change on a hidden page are applied at once; animation is for
        // changes that can be seen.
        const bool animate = m_headerTarget > 0 && isVisible();
        m_headerTarget = target;
        // Stopped in both cases. A run still in progress would otherwise overwrite the height set
        // directly below.
        m_headerAnimation->stop();
        if (animate) {
            // Starts from the current height, not the old target. If a move from 300 to 200 is
            // turned back at 240, it goes on from 240 without a jump.
            m_headerAnimation->setStartValue(m_column->headerHeight());
            m_headerAnimation->setEndValue(target);
            m_headerAnimation->start();
        } else {
            m_column->setHeaderHeight(target);
        }
    }
    m_column->updateGeometry();
}

void LoginMobile::bringLoginIntoView() {
    if (!m_password->hasFocus())
        return;
    QTimer::singleShot(0, this, [this] {
        // Tested again because focus may have moved, or the form given way to the code step,
        // before the timer fired.
        if (!m_password->hasFocus() || !m_loginArea->isVisible())
            return;
        // The area's lower edge at the lower edge of the view.
        QScrollBar* bar = m_scroll->verticalScrollBar();
        // Measured within the scrolled column, so the value does not depend on the current scroll
        // position.
        const int bottom = m_loginArea->mapTo(m_column, QPoint(0, m_loginArea->height())).y();
        // A bottom of 900 in a view of 600 gives 300; if the bar ends at 250, the result is 250. A
        // bottom of 500 gives -100, which is raised to the bar's minimum.
        const int target = std::clamp(bottom - m_scroll->viewport()->height(), bar->minimum(), bar->maximum());
        if (target == bar->value())
            return;
        m_scrollAnimation->stop();
        m_scrollAnimation->setStartValue(bar->value());
        m_scrollAnimation->setEndValue(target);
        m_scrollAnimation->start();
    });
}

// Applies the whole of m_state to the widgets, without regard to what was shown before, so it can
// be called after any state change.
void LoginMobile::render() {
    const bool mfa = m_state.status == SignInStatus::mfaRequired;
    m_form->setVisible(!mfa);
    m_mfaCard->setVisible(mfa);
    m_slideButton->setLoading(isLoading());
    m_demoButton->setEnabled(!isLoading());
    m_mfaStep->setUserName(m_state.mfaUsername);
    m_mfaStep->setSubmitting(m_state.mfaSubmitting);
    m_verifyButton->setLoading(m_state.mfaSubmitting);
    m_backButton->setEnabled(!m_state.mfaSubmitting);
    // The form and the code step differ in height, so the column has to be measured again after
    // the switch.
    m_column->updateGeometry();
}

// Shared by the login button and Enter in the password field, hence the loading test before
// anything else.
void LoginMobile::handleLogin() {
    if (isLoading())
        return;
    // The first failure only, in the order user name, password, server.
    const std::optional<QString> userProblem =
        Validators::validateLoginCredentialField(m_userName->text(), QStringLiteral("Please enter username"));
    if (userProblem) {
        toast(*userProblem);
        return;
    }
    const std::optional<QString> passwordProblem =
        Validators::validateLoginCredentialField(m_password->text(), QStringLiteral("Please enter password"));
    if (passwordProblem) {
        toast(*passwordProblem);
        return;
    }
    // The test is on the chosen server's id, not on the text in the field, so typing part of a
    // name does not count as a choice.
    if (m_server.serverId().isEmpty()) {
        toast(QStringLiteral("Please select a server"));
        m_serverField->setFocus();
        return;
    }
    // The user name is sent trimmed and in capitals, " anna " as "ANNA". The password is trimmed
    // as well, but its case is kept.
    m_deps.actions->login(m_userName->text().trimmed().toUpper(), m_password->text().trimmed(), m_server.serverId());
}

void LoginMobile::openRegistration() {
    if (m_registration)
        return;
    RegisterMobilePage::Options options;
    options.supportEmail = m_supportEmail;
    // The factory is called at each opening, and without one the page gets a null bloc.
    options.versionBloc = m_registrationVersionBloc ? m_registrationVersionBloc() : nullptr;
    options.openLegalLink = [this](const QString& key) { openLegal(key); };
    options.close = [this] { closeRegistration(); };
    options.errorToast = m_deps.errorToast;
    options.keyboardInset = m_keyboardInsetSource;
    // A full-window page over this one; leaving it shows this page again as it was.
    m_registration = new RegisterMobilePage(std::move(options), this);
    m_registration->setGeometry(rect());
    m_registration->show();
    m_registration->raise();
    // The sign-in page underneath takes neither the focus nor keys until it is back; what was
    // typed stays.
    m_content->setEnabled(false);
    // Comes after the disabling and the show, so focus moves from the sign-in fields to the
    // visible page.
    m_registration->setFocus();
}

// Undoes openRegistration(). The handle is cleared first, so a repeated call returns at the test
// above and a new registration page can be opened straight away.
void LoginMobile::closeRegistration() {
    if (!m_registration)
        return;
    RegisterMobilePage* page = m_registration;
    m_registration.clear();
    // Enabled again before the registration page is hidden, so the sign-in page can take focus
    // when that page goes.
    m_content->setEnabled(true);
    page->hide();
    // The registration page calls this through its own close option, so it may still be running
    // its code here. Deleting it later lets that call return first.
    page->deleteLater();
}

QLineEdit* LoginMobile::passwordInput() const {
    return m_password;
}

QLineEdit* LoginMobile::serverInput() const {
    return m_serverField;
}

void LoginMobile::showOwnToast(const QString& message) {
    showAuthMobileFlushbar(this, message);
}

} // namespace brakenvale
