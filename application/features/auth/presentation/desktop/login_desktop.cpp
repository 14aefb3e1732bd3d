/*
 * Lays out the sign-in page and drives its steps: a showcase on the left, and on the right a card
 * in a scroll area, both over a painted backdrop. The card is a stack of two pages, the login form
 * and the one-time-code step, and render() picks the page and the buttons' states from m_state
 * alone. Input is checked here and then handed to m_deps.actions, whose viewStateChanged signal is
 * tied to onStateChanged. The first show starts a short sequence: the card's first paint, or a
 * timeout, leads to startAfterFirstFrame(), which plays the entrance, warms up and calls the
 * password prompt.
 */
#include "features/auth/presentation/desktop/login_desktop.h"

#include "core/network/api_environment_state.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/utils/url_opener.h"
#include "core/utils/validators.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/box_outline.h"
#include "core/widgets/desktop/common/semantic_identifiers.h"
#include "core/widgets/mobile/bv_text_field_dropdown.h"
#include "features/auth/presentation/desktop/app_version_tile.h"
#include "features/auth/presentation/desktop/auth_glyphs.h"
#include "features/auth/presentation/desktop/custom_button.h"
#include "features/auth/presentation/desktop/custom_input_field_auth.h"
#include "features/auth/presentation/desktop/login_backdrop.h"
#include "features/auth/presentation/desktop/login_entrance_animations.h"
#include "features/auth/presentation/desktop/login_environment_selector.h"
#include "features/auth/presentation/desktop/login_mfa_step.h"
#include "features/auth/presentation/desktop/sign_in_colors.h"
#include "features/auth/presentation/desktop/sign_in_logging.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace brakenvale {
namespace {

// The longest wait for the card's first paint. Whichever comes first starts the page and clears
// m_awaitingFirstFrame, and the other then returns at once: with a paint after 40 ms, the timer at
// 500 ms finds nothing to do.
constexpr std::chrono::milliseconds kFirstFrameWait{500};

// The white rounded card that holds the form or the one-time-code step.
class LoginCard : public QStackedWidget {
public:
    using QStackedWidget::QStackedWidget;

protected:
    // The card stops 6 pixels above the widget's bottom edge, which leaves room for the shadow, as
    // a widget cannot paint outside itself. At a height of 600 the card covers 0 to 594 and the
    // shadow 6 to 600, so the shadow shows as a strip along the bottom.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(signInColor(ColorRole::shadow), 0.12));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 6, -2, 0), 20, 20);
        painter.setBrush(signInColor(ColorRole::cardSurface));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -6), 20, 20);
    }
};

// The server field's outline, which its list of servers repeats.
constexpr double kServerFieldRadius = 12;
constexpr double kServerFieldBorder = 1.2;

// The server field: a filled box with rounded corners, outlined at rest in the field border that
// finds it on the white card (3:1 there) and in the accent twice as thick while it has the focus,
// with its end icon inside; the text keeps 8 pixels from the outline on the left.
class ServerField : public QLineEdit {
public:
    ServerField() {
        // The style's own frame is off, as paintEvent() draws the outline. The margins for the
        // unfocused state are set at once, before any focus event arrives.
        setFrame(false);
        followFocus();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The fill and outline come first, so that the base class writes the text over them.
            // The inner scope ends this painter before QLineEdit opens its own: a widget can have
            // only one active painter at a time.
            QPainter painter(this);
            paintBoxOutline(painter, rect(),
                            {.border = outlineWidth(),
                             .radius = int(kServerFieldRadius),
                             .borderColour = hasFocus() ? signInColor(ColorRole::accent)
                                                        : ThemePalette(false).role(VisualRole::fieldBorder),
                             .fill = signInColor(ColorRole::hoverFill)});
        }
        QLineEdit::paintEvent(event);
        // Drawn after the text, so the glyph stays on top; it spans from 34 to 14 pixels off the
        // right edge.
        QPainter painter(this);
        paintAuthGlyph(painter, QRectF(width() - 34, (height() - 20) / 2.0, 20, 20), AuthGlyph::server,
                       signInColor(ColorRole::accent));
    }
    void focusInEvent(QFocusEvent* event) override {
        // The base class handles the caret and selection first; then the margins are worked out
        // again from hasFocus().
        QLineEdit::focusInEvent(event);
        followFocus();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        followFocus();
    }

private:
    int outlineWidth() const { return hasFocus() ? 2 : 1; }
    // The text lies inside the outline, 8 pixels in from its left edge and clear of the end icon.
    void followFocus() {
        // The margins grow with the outline: at rest they are 15 left, 31 right and 1 above and
        // below, with focus 16, 32 and 2. paintEvent() takes its outline from the same
        // outlineWidth(), so a change there moves both.
        const int outline = outlineWidth();
        setTextMargins(6 + outline + 8, outline, 30 + outline, outline);
    }
};

QLabel* textLabel(const QString& text, int pixelSize, bool bold, ColorRole colour, QWidget* parent) {
    return makePlainLabel(text, {.color = signInColor(colour), .pixelSize = pixelSize, .weight = boldOrNormal(bold)},
                          parent);
}

// A link drawn as its text alone, centred 2 pixels inside its edges in the colour of its palette's
// button text; while it has the focus a 1-pixel outline of that colour with corners of 4 pixels,
// and the keyboard's ring once the keys have moved the focus.
class LinkButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    // Measures the text alone, without the padding and minimum width that a style gives push
    // buttons: a text of 80 by 16 pixels asks for 84 by 20. Polishing comes first, as it may
    // change the font that is measured. TextShowMnemonic makes a doubled ampersand count as the
    // single one that is drawn.
    QSize sizeHint() const override {
        ensurePolished();
        return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(2 * kPadding, 2 * kPadding);
    }
    // The same as the hint, so a tight layout cannot squeeze the link below its text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const bool focused = option.state & QStyle::State_HasFocus;
        const QColor colour = option.palette.color(QPalette::ButtonText);
        if (focused)
            paintBoxOutline(painter, rect(), {.border = 1, .radius = 4, .borderColour = colour});
        // Focus takes one more pixel on every side. The inset is symmetrical and the text centred,
        // so the text does not move when the outline appears.
        const int inset = kPadding + (focused ? 1 : 0);
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        // Where the style does not underline shortcuts the marker is hidden, but a doubled
        // ampersand is still reduced to one.
        if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
            flags |= Qt::TextHideMnemonic;
        style()->drawItemText(&painter, rect().adjusted(inset, inset, -inset, -inset), flags, option.palette,
                              isEnabled(), text(), QPalette::ButtonText);
        if (focused) {
            QStyleOptionFocusRect ring;
            // Copies just the part that both option types share, such as state and palette. The
            // state also carries the flag for focus moved by keyboard, by which a style can decide
            // whether to draw the ring.
            ring.QStyleOption::operator=(option);
            ring.rect = rect();
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &ring, &painter, this);
        }
    }

private:
    static constexpr int kPadding = 2;
};

// A legal link; without a configured address it is plain muted text that does nothing.
QPushButton* linkButton(const QString& text, const QString& identifier, bool configured, QWidget* parent) {
    // A push button reads a single ampersand as a shortcut marker, so it is doubled: "Terms &
    // Conditions" becomes "Terms && Conditions" and is drawn with one. The semantics below get the
    // undoubled text.
    auto* button = new LinkButton(QString(text).replace(u'&', QStringLiteral("&&")), parent);
    applySemantics(button, identifier, text);
    button->setFlat(true);
    button->setCursor(configured ? Qt::PointingHandCursor : Qt::ArrowCursor);
    button->setEnabled(configured);
    button->setFocusPolicy(configured ? Qt::StrongFocus : Qt::NoFocus);
    QPalette palette = button->palette();
    // Set without a colour group, so it holds for the disabled state too: a link that is not
    // configured shows mutedText and not the style's own disabled colour.
    palette.setColor(QPalette::ButtonText, signInColor(configured ? ColorRole::accent : ColorRole::mutedText));
    button->setPalette(palette);
    return button;
}

} // namespace

QString serverOptionIdentifier(const QString& name) {
    return SemanticIdentifiers::serverOption(name);
}

LoginDesktop::LoginDesktop(LoginDesktopDependencies dependencies, QWidget* parent)
    : SignInPage(std::move(dependencies), parent) {
    setObjectName(QStringLiteral("login_desktop"));
    // Has to exist before buildForm(), where enter() passes it to each block.
    m_entrance = new LoginEntranceAnimations(this, std::chrono::milliseconds(280));

    // The backdrop is a plain child outside the layout, kept at the bottom of the stacking order.
    // Its geometry is therefore set by hand, at the end of this constructor and in resizeEvent().
    auto* backdrop = new LoginBackdrop(this);
    backdrop->lower();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_showcase = new LoginShowcasePanel(this);
    // The showcase and the form's side share the width 11 to 9 where their minimum widths allow:
    // 1400 pixels split into 770 and 630. With the showcase hidden, the form's side gets it all.
    row->addWidget(m_showcase, 11);

    // The backdrop shows through the scroll area around the card.
    m_scroll = makeSignInScrollArea();
    m_scroll->setParent(this);
    m_scroll->setObjectName(QStringLiteral("login_form_scroll"));
    const QPalette clear = m_scroll->palette();
    auto* holder = new QWidget;
    // QScrollArea::setWidget() turns background filling on for its widget, so the palette given
    // here decides what lies behind the card.
    holder->setPalette(clear);
    holder->setAutoFillBackground(false);
    auto* centre = new QVBoxLayout(holder);
    centre->setContentsMargins(16, 24, 16, 24);
    m_card = new LoginCard(holder);
    m_card->setObjectName(QStringLiteral("login_card"));
    m_card->setFixedWidth(kCardWidth);
    m_form = buildForm();
    // The order matters: the form is page 0 and the code step page 1, the indexes that render()
    // and showsMfaStep() use.
    m_card->addWidget(m_form);
    m_card->addWidget(buildMfaCard());
    centre->addStretch(1);
    centre->addWidget(m_card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    // Set only now that the holder has its layout and content, as QScrollArea requires.
    m_scroll->setWidget(holder);
    // The form's side is never narrower than the card with its margins and the thin bar of a short
    // window: beside the showcase in a narrow window the showcase gives way, never the card.
    const QMargins around = centre->contentsMargins();
    // The margins add 16 + 16 = 32 pixels to the card's width, and the vertical bar's own width
    // comes on top, so no horizontal scrolling is needed when that bar appears.
    m_scroll->setMinimumWidth(kCardWidth + around.left() + around.right() +
                              m_scroll->verticalScrollBar()->sizeHint().width());
    row->addWidget(m_scroll, 9);

    connect(m_deps.actions, &SignInActions::viewStateChanged, this, &LoginDesktop::onStateChanged);
    backdrop->setGeometry(rect());
    // Comes last, as it uses the buttons and the code step that buildForm() and buildMfaCard()
    // create.
    render();
}

QWidget* LoginDesktop::enter(LoginEntranceAnimations::Interval interval, QWidget* block) {
    // The column gets this wrapper, while members such as m_userName go on pointing at the block
    // itself.
    return new LoginStaggerEntrance(m_entrance, interval, block);
}

QWidget* LoginDesktop::buildForm() {
    using Interval = LoginEntranceAnimations::Interval;
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("login_form"));
    auto* column = new QVBoxLayout(form);
    // The bottom margin is 6 pixels larger to make up for the shadow strip that LoginCard leaves
    // there: 26 - 6 gives the same 20 as on the other sides.
    column->setContentsMargins(20, 20, 20, 26);
    column->setSpacing(14);

    // The selector needs both the environment's consent and a store to work with. It shares its
    // interval with the server field, so the two enter together.
    if (m_deps.environment->showLoginEnvironmentSelector() && m_deps.environmentStore) {
        m_environmentSelector = new LoginEnvironmentSelector(
            *m_deps.environment, *m_deps.environmentStore, [this] { onEnvironmentChanged(); }, form);
        column->addWidget(enter(Interval::server, m_environmentSelector));
    }

    auto* titleBlock = new QWidget(form);
    auto* titles = new QVBoxLayout(titleBlock);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    titles->addWidget(textLabel(QStringLiteral("Log In"), 26, true, ColorRole::primaryText, titleBlock));
    titles->addWidget(textLabel(QStringLiteral("Glad you're back.!"), 13, false, ColorRole::mutedText, titleBlock));
    column->addWidget(enter(Interval::title, titleBlock));

    m_serverField = new ServerField;
    m_serverField->setPlaceholderText(QStringLiteral("Select Server"));
    m_serverField->setFixedHeight(45);
    QFont serverFont = m_serverField->font();
    serverFont.setPixelSize(14);
    serverFont.setWeight(QFont::DemiBold);
    m_serverField->setFont(serverFont);
    // The text and the hint take their colours from the palette (a style sheet's text colour would
    // give the hint half of it, under 4.5:1 on the fill): the hint reads as the sign-in fields' do.
    QPalette serverPalette = m_serverField->palette();
    serverPalette.setColor(QPalette::Text, signInColor(ColorRole::primaryText));
    serverPalette.setColor(QPalette::PlaceholderText, signInColor(ColorRole::mutedText));
    // A transparent base keeps QLineEdit from painting over the fill that ServerField has just
    // drawn.
    serverPalette.setColor(QPalette::Base, signInColor(ColorRole::transparent));
    useStandardSelection(serverPalette, *m_serverField->style());
    m_serverField->setPalette(serverPalette);
    BvTextFieldDropdownOptions picker;
    picker.variant = BvTextFieldDropdownVariant::desktop;
    picker.panelMaxHeight = 220;
    // The list looks like the field it opens from: its corners, its border, its font.
    picker.panelRadius = kServerFieldRadius;
    picker.panelBorderWidth = kServerFieldBorder;
    picker.panelBorderColor = ThemePalette(false).role(VisualRole::fieldBorder);
    // Read after setFont() above, so the rows get the 14-pixel demi-bold font and not the default
    // one.
    picker.rowFont = m_serverField->font();
    // The picker's callbacks hold a guarded pointer: should they be called once the page is gone,
    // they answer with no text, no servers and no failure. They read the page at each call, so a
    // new server list in m_state needs no new picker.
    QPointer<LoginDesktop> self(this);
    configureServerPicker(
        picker, m_deps, [self] { return self ? self->m_serverField->text() : QString(); },
        [self] { return self ? self->m_state.servers : QList<SignInServer>(); },
        [self] { return self && self->m_state.serverSearchFailed; });
    picker.onSelected = [this](const QVariant& option) { onServerChosen(option); };
    m_serverPicker = new BvTextFieldDropdown(m_serverField, picker, form);
    // textEdited reports only the user's own edits, so text set by code does not start a search.
    connect(m_serverField, &QLineEdit::textEdited, this, &LoginDesktop::onServerSearchChanged);
    // The focus moves in a later event turn, so everything that handles this key press runs while
    // the server field still has it. The member is read only then, so it does not matter that
    // m_userName is created further down.
    connect(m_serverField, &QLineEdit::returnPressed, this,
            [this] { QTimer::singleShot(0, this, [this] { m_userName->field()->setFocus(); }); });
    column->addWidget(enter(Interval::server, m_serverPicker));

    CustomInputFieldAuth::Options user;
    user.hint = QStringLiteral("Username");
    user.icon = AuthGlyph::profile;
    user.formatters = PersonalDetailsInputFormatters::loginCredentialField();
    user.validator = [](const QString& text) {
        return Validators::validateLoginCredentialField(text, QStringLiteral("Please enter username"));
    };
    // Enter leads through the form: from the server to the user name, on to the password, and from
    // there to handleLogin().
    user.onSubmitted = [this] { m_password->field()->setFocus(); };
    user.identifier = QStringLiteral("username_input");
    user.label = QStringLiteral("Username");
    m_userName = new CustomInputFieldAuth(user, form);
    column->addWidget(enter(Interval::username, m_userName));

    CustomInputFieldAuth::Options password;
    password.hint = QStringLiteral("Password");
    password.obscure = true;
    password.iconButton = AuthGlyph::eyeClosed;
    // The echo mode and the glyph are both set from m_passwordHidden, so they cannot disagree. The
    // options above, obscured with a closed eye, are what this code sets for the hidden state.
    password.onIconPressed = [this] {
        m_passwordHidden = !m_passwordHidden;
        m_password->setObscure(m_passwordHidden);
        m_password->setIconButtonGlyph(m_passwordHidden ? AuthGlyph::eyeClosed : AuthGlyph::eyeOpen);
    };
    password.formatters = PersonalDetailsInputFormatters::loginCredentialField();
    password.validator = [](const QString& text) {
        return Validators::validateLoginCredentialField(text, QStringLiteral("Please enter password"));
    };
    // Enter takes the same route as the Login button, so the loading check and the validation hold
    // for both.
    password.onSubmitted = [this] { handleLogin(); };
    password.identifier = QStringLiteral("password_input");
    password.label = QStringLiteral("Password");
    m_password = new CustomInputFieldAuth(password, form);
    column->addWidget(enter(Interval::password, m_password));

    m_loginButton = new CustomButton({.label = QStringLiteral("Login"),
                                      .color = signInColor(ColorRole::accent),
                                      .identifier = QStringLiteral("login_button")},
                                     form);
    connect(m_loginButton, &QAbstractButton::clicked, this, &LoginDesktop::handleLogin);
    column->addWidget(enter(Interval::loginBtn, m_loginButton));

    // Needs a text colour of its own, as CustomButton falls back to white.
    m_demoButton = new CustomButton({.label = QStringLiteral("Demo Login"),
                                     .color = signInColor(ColorRole::hoverFill),
                                     .textColor = signInColor(ColorRole::primaryText),
                                     .fontSize = 14, // as tall as Login beside it
                                     .identifier = QStringLiteral("demo_login_button")},
                                    form);
    connect(m_demoButton, &QAbstractButton::clicked, this, &LoginDesktop::handleDemoLogin);
    column->addWidget(enter(Interval::footer, m_demoButton));

    auto* footerBlock = new QWidget(form);
    auto* footer = new QVBoxLayout(footerBlock);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(4);
    auto* educational =
        textLabel(QStringLiteral("For Educational Purpose Only"), 12, false, ColorRole::mutedText, form);
    educational->setAlignment(Qt::AlignCenter);
    footer->addWidget(educational);
    footer->addWidget(new AppVersionTile(m_deps.versionBloc, true, form));
    // An address of blanks alone counts as not configured. The answer is taken while the links are
    // built and fixes their colour, cursor and enabled state.
    const auto configured = [this](const char* key) {
        return m_deps.environment && !m_deps.environment->readEnv(QString::fromLatin1(key)).trimmed().isEmpty();
    };
    auto* terms =
        linkButton(QStringLiteral("Terms & Conditions"), QStringLiteral("terms_link"), configured("TERMS_URL"), form);
    connect(terms, &QPushButton::clicked, this, [this] { openLegal(QStringLiteral("TERMS_URL")); });
    footer->addWidget(terms, 0, Qt::AlignHCenter);
    auto* privacy =
        linkButton(QStringLiteral("Privacy Policy"), QStringLiteral("privacy_link"), configured("PRIVACY_URL"), form);
    connect(privacy, &QPushButton::clicked, this, [this] { openLegal(QStringLiteral("PRIVACY_URL")); });
    footer->addWidget(privacy, 0, Qt::AlignHCenter);
    column->addWidget(enter(Interval::footer, footerBlock));
    return form;
}

QWidget* LoginDesktop::buildMfaCard() {
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 28, 20, 28);
    // Both buttons are made before the step, which takes them in its constructor; the page keeps
    // pointers to them because render() changes their state.
    m_verifyButton = new CustomButton({.label = QStringLiteral("Verify"),
                                       .color = signInColor(ColorRole::accent),
                                       .identifier = QStringLiteral("mfa_verify_button")});
    connect(m_verifyButton, &QAbstractButton::clicked, this, &LoginDesktop::handleMfaVerify);
    auto* back = linkButton(QStringLiteral("Back to login"), QStringLiteral("mfa_back_button"), true, nullptr);
    // Only asks for the cancellation. The card does not turn here but in render(), once m_state no
    // longer says mfaRequired.
    connect(back, &QPushButton::clicked, this, [this] { m_deps.actions->cancelMfaLogin(); });
    m_backButton = back;
    m_mfaStep = new LoginMfaStep(true, m_verifyButton, back, card);
    connect(m_mfaStep, &LoginMfaStep::codeSubmitted, this, [this](const QString& code) {
        // A code that arrives while another is being checked is dropped, so one attempt runs at a
        // time.
        if (m_state.mfaSubmitting)
            return;
        m_deps.actions->loginMfa(code);
    });
    // The stack asks for the height of its taller page, so the stretches above and below centre
    // the step and the card keeps its size when the pages change.
    column->addStretch(1);
    column->addWidget(m_mfaStep);
    column->addStretch(1);
    return card;
}

void LoginDesktop::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The page holds the keyboard itself until a key or a click moves it, so no control wears a
    // focus ring it was not brought to (the window would give it to the first segment).
    if (!isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    // Show events come again whenever the page is shown anew; the start sequence belongs to the
    // first one only.
    if (m_started)
        return;
    m_started = true;
    // The entrance, the warm-up and the password prompt wait for the card's first frame, so
    // that nothing of theirs delays it; the page counts as entering from here on.
    m_awaitingFirstFrame = true;
    m_card->installEventFilter(this);
    // A page that is shown but never drawn (its window minimised at once) starts all the same.
    QTimer::singleShot(kFirstFrameWait, this, [this] { startAfterFirstFrame(); });
}

bool LoginDesktop::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_card && event->type() == QEvent::Paint && m_awaitingFirstFrame) {
        // One paint is enough, so the filter goes at once. The event itself is passed on, or the
        // card would not be drawn.
        m_card->removeEventFilter(this);
        // After this paint pass, once the frame is on the screen.
        QTimer::singleShot(0, this, [this] { startAfterFirstFrame(); });
    }
    return SignInPage::eventFilter(watched, event);
}

void LoginDesktop::startAfterFirstFrame() {
    // Reached from both the paint and the timeout, so the flag lets just the first call through;
    // without it the entrance would play twice and the prompt could be called twice.
    if (!m_awaitingFirstFrame)
        return;
    m_awaitingFirstFrame = false;
    m_entrance->play();
    // Not awaited: the device details and the version header are ready before the first sign-in.
    if (m_deps.warmUp)
        m_deps.warmUp();
    // Status and user are read now and not at the time of the show event, so a change in between
    // is taken into account.
    if (m_deps.mandatoryPasswordPrompt)
        m_deps.mandatoryPasswordPrompt(this, m_state.status == SignInStatus::mustChangePassword, m_state.user);
}

void LoginDesktop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No member keeps the backdrop, so it is looked up among the direct children.
    for (QObject* child : children())
        if (auto* backdrop = qobject_cast<LoginBackdrop*>(child))
            backdrop->setGeometry(rect());
    // At exactly kSplitWidth the showcase is still shown. The pointer is tested because a resize
    // can be handled before the showcase exists.
    if (m_showcase)
        m_showcase->setVisible(width() >= kSplitWidth);
}

bool LoginDesktop::showsShowcase() const {
    // Asks for the showcase's own state: isVisible() would also be false as long as the page
    // itself is not on screen.
    return m_showcase && !m_showcase->isHidden();
}

bool LoginDesktop::showsMfaStep() const {
    return m_card->currentIndex() == 1;
}

bool LoginDesktop::isEntering() const {
    // The flag covers the time between the first show and play(), when the animation is not
    // running yet.
    return m_awaitingFirstFrame || m_entrance->isRunning();
}

void LoginDesktop::render() {
    // Every value is set from m_state on each call, so repeated calls do no harm and no widget
    // keeps a state from an earlier step.
    const bool mfa = m_state.status == SignInStatus::mfaRequired;
    m_card->setCurrentIndex(mfa ? 1 : 0);
    m_loginButton->setLoading(isLoading());
    m_mfaStep->setUserName(m_state.mfaUsername);
    m_mfaStep->setSubmitting(m_state.mfaSubmitting);
    m_verifyButton->setLoading(m_state.mfaSubmitting);
    // Going back is blocked while a code is being checked, so the step cannot be cancelled in the
    // middle of a submission.
    m_backButton->setEnabled(!m_state.mfaSubmitting);
}

void LoginDesktop::handleLogin() {
    if (isLoading())
        return;
    // Both fields are validated before either result is tested, so both show their message at
    // once; joined in one condition, a missing user name would keep the password from being
    // checked.
    const bool userValid = m_userName->validate();
    const bool passwordValid = m_password->validate();
    if (!userValid || !passwordValid)
        return;
    // The id decides, not the text in the field: a server name that was merely typed does not
    // count while m_server has no id.
    if (m_server.serverId().isEmpty()) {
        toast(QStringLiteral("Please select a server"));
        m_serverField->setFocus();
        return;
    }
    // Takes the keyboard away from the field in use, so further typing does not change it during
    // the attempt.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // Blanks around both values are cut, and only the user name is put in upper case: " ab12 " is
    // sent as "AB12", while " Pass1 " goes as "Pass1".
    m_deps.actions->login(m_userName->text().trimmed().toUpper(), m_password->text().trimmed(), m_server.serverId());
}

QLineEdit* LoginDesktop::passwordInput() const {
    return m_password ? m_password->field() : nullptr;
}

QLineEdit* LoginDesktop::serverInput() const {
    return m_serverField;
}

void LoginDesktop::showOwnToast(const QString& message) {
    // Every message that comes this way is shown in the error tone, whatever it says.
    AppToast::show(this, {.message = message, .tone = SnackBarTone::error});
}

} // namespace brakenvale
