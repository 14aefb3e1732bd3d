#include "features/auth/presentation/desktop/mfa_totp_dialog.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/failure_words.h"
#include "features/auth/presentation/desktop/auth_glyphs.h"
#include "features/auth/presentation/mfa_totp_bloc.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

#include <variant>

namespace brakenvale {
namespace {

// A colour of the dialog by name: a plain colour role, or a visual role (the theme's red).
using MfaTone = std::variant<ColorRole, VisualRole>;

QColor mfaToneIn(const ThemePalette& palette, const MfaTone& tone) {
    if (const auto* role = std::get_if<VisualRole>(&tone))
        return palette.role(*role);
    return palette.color(std::get<ColorRole>(tone));
}

QLabel* plainLabel(const QString& text, MfaTone colour, const QWidget* theme, QWidget* parent, int pixelSize = 13,
                   bool bold = false) {
    PlainLabelOptions options{.pixelSize = pixelSize, .weight = boldOrNormal(bold), .wordWrap = true};
    // A visual role follows the theme the label shows in; a plain colour role is taken as it is now.
    if (const auto* role = std::get_if<VisualRole>(&colour))
        options.role = *role;
    else
        options.color = mfaToneIn(ThemePalette::of(theme), colour);
    return makePlainLabel(text, options, parent);
}

class GlyphMark : public QWidget {
public:
    GlyphMark(AuthGlyph glyph, MfaTone colour, int size, QWidget* parent)
        : QWidget(parent), m_glyph(glyph), m_colour(colour) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintAuthGlyph(painter, QRectF(rect()), m_glyph, mfaToneIn(ThemePalette::of(this), m_colour));
    }

private:
    AuthGlyph m_glyph;
    MfaTone m_colour;
};

// The status banner: neutral while off, highlighted while on.
QWidget* banner(bool on, const QWidget* theme, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(on ? QStringLiteral("mfa_banner_on") : QStringLiteral("mfa_banner_off"));
    const ThemePalette palette = ThemePalette::of(theme);
    box->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
            .arg(box->objectName(),
                 palette.color(on ? ColorRole::selectedFill : ColorRole::hoverFill).name(QColor::HexArgb),
                 palette.color(on ? ColorRole::accent : ColorRole::divider).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new GlyphMark(on ? AuthGlyph::verified : AuthGlyph::shield,
                                 on ? ColorRole::accent : ColorRole::secondaryText, 28, box),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        plainLabel(on ? QStringLiteral("Authenticator MFA is on") : QStringLiteral("Authenticator MFA is off"),
                   ColorRole::primaryText, theme, box, 14, true));
    texts->addWidget(plainLabel(on ? QStringLiteral("Your account is protected with a time-based one-time password.")
                                   : QStringLiteral("Add an extra layer of security using an authenticator app."),
                                ColorRole::secondaryText, theme, box, 12));
    row->addLayout(texts, 1);
    return box;
}

QProgressBar* busyIndicator(const QString& identifier, QSize size, QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(identifier);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(size);
    return bar;
}

} // namespace

MfaTotpContent::MfaTotpContent(MfaTotpBloc* bloc, QWidget* parent) : QWidget(parent), m_bloc(bloc) {
    setObjectName(QStringLiteral("mfa_totp_content"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_code = new QLineEdit(this);
    applySemantics(m_code, QStringLiteral("mfa_totp_code_input"), QStringLiteral("6-digit code"));
    m_code->setPlaceholderText(QStringLiteral("6-digit code"));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setFixedHeight(40);
    bindInputFormatters(m_code, {digitsOnly(), lengthLimit(6)});
    m_code->hide();
    // Enter sends the code, as the step's confirm (or disable) button would.
    connect(m_code, &QLineEdit::returnPressed, this, [this] { submitCode(m_view == QLatin1String("on")); });
    if (m_bloc) {
        m_bloc->setParent(this);
        connect(m_bloc, &StateHolder::stateChanged, this, &MfaTotpContent::onState);
        m_bloc->add(LoadMfaTotpStatusEvent{});
    }
    rebuild();
}

MfaTotpContent::~MfaTotpContent() {
    if (m_bloc)
        m_bloc->close();
}

bool MfaTotpContent::isValidCode(const QString& trimmed) {
    bool number = false;
    trimmed.toLongLong(&number);
    return trimmed.size() == 6 && number;
}

bool MfaTotpContent::decodeQrCode(const QString& text, QPixmap& image) {
    const qsizetype comma = text.indexOf(u',');
    const QString data = comma < 0 ? text : text.mid(comma + 1);
    const auto decoded =
        QByteArray::fromBase64Encoding(data.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return false;
    return image.loadFromData(decoded.decoded);
}

void MfaTotpContent::onState() {
    if (!m_bloc)
        return;
    const MfaTotpState state = m_bloc->state();
    if (state.status == LoadStatus::loaded && state.message) {
        const bool succeeded = !state.messageIsError;
        if (succeeded) {
            m_inlineError.clear();
            m_code->clear();
        } else {
            m_inlineError = *state.message;
        }
        rebuild();
        // A switch is told by the view it turns to, with no words; only an answer that was the
        // earlier press's (a code sent again after its outcome was not known) says so, as the
        // dialogs beside this one tell it.
        if (succeeded && state.byEarlierPress && !state.message->trimmed().isEmpty())
            AppToast::showNow(this, ToastOptions{.message = *state.message, .tone = SnackBarTone::success});
        m_bloc->add(ClearMfaTotpMessageEvent{});
        return;
    }
    rebuild();
}

QWidget* MfaTotpContent::inlineError(QWidget* parent) const {
    auto* label = plainLabel(withPlainFailureWords(m_inlineError), VisualRole::negative, this, parent, 12, true);
    label->setObjectName(QStringLiteral("mfa_totp_error"));
    label->setVisible(!m_inlineError.isEmpty());
    return label;
}

void MfaTotpContent::submitCode(bool disable) {
    if (!m_bloc)
        return;
    const MfaTotpState& state = m_bloc->state();
    if (state.status != LoadStatus::loaded || state.isSubmitting)
        return;
    const QString code = m_code->text().trimmed();
    if (!isValidCode(code))
        return;
    m_inlineError.clear();
    if (disable)
        m_bloc->add(DisableMfaTotpEvent{code});
    else
        m_bloc->add(ConfirmMfaTotpEvent{code});
}

void MfaTotpContent::rebuild() {
    m_code->setParent(this);
    m_code->hide();
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const MfaTotpState state = m_bloc ? m_bloc->state() : MfaTotpState{};
    const ThemePalette palette = ThemePalette::of(this);
    m_code->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                       " padding: 0 10px; } QLineEdit:focus { border: 1.5px solid %4; }")
            .arg(palette.color(ColorRole::hoverFill).name(QColor::HexArgb),
                 palette.color(ColorRole::primaryText).name(QColor::HexArgb),
                 palette.color(ColorRole::divider).name(QColor::HexArgb),
                 palette.color(ColorRole::accent).name(QColor::HexArgb)));

    const auto primary = [&](const QString& text, const QString& identifier, bool busy, std::optional<QColor> colour) {
        auto* button = new CustomActionButton({.text = text,
                                               .height = 40,
                                               .color = colour,
                                               .fontSize = 13,
                                               .loadingText = QStringLiteral("Please Wait..."),
                                               .semanticsId = identifier},
                                              m_body);
        button->setLoading(busy);
        return button;
    };

    if (state.status == LoadStatus::initial || state.status == LoadStatus::loading) {
        m_view = QStringLiteral("loading");
        auto* box = new QWidget(m_body);
        box->setFixedHeight(220);
        auto* centre = new QVBoxLayout(box);
        centre->addWidget(busyIndicator(QStringLiteral("mfa_loading"), {120, 6}, box), 0, Qt::AlignCenter);
        column->addWidget(box);
    } else if (state.status == LoadStatus::failure) {
        m_view = QStringLiteral("failure");
        column->addWidget(new GlyphMark(AuthGlyph::error, VisualRole::negative, 40, m_body), 0, Qt::AlignHCenter);
        auto* message = plainLabel(withPlainFailureWords(state.errorMessage.value_or(QString())),
                                   ColorRole::secondaryText, this, m_body);
        message->setObjectName(QStringLiteral("mfa_failure_message"));
        message->setAlignment(Qt::AlignCenter);
        column->addWidget(message);
        auto* retry = primary(QStringLiteral("Retry"), QStringLiteral("mfa_retry_button"), false, std::nullopt);
        connect(retry, &QAbstractButton::clicked, this, [this] {
            if (m_bloc)
                m_bloc->add(LoadMfaTotpStatusEvent{});
        });
        column->addWidget(retry);
    } else if (state.status == LoadStatus::loaded) {
        m_code->setEnabled(!state.isSubmitting);
        if (state.enabled) {
            m_view = QStringLiteral("on");
            column->addWidget(banner(true, this, m_body));
            column->addWidget(m_code);
            m_code->show();
            column->addWidget(inlineError(m_body));
            auto* disable = primary(QStringLiteral("Disable authenticator"), QStringLiteral("mfa_disable_button"),
                                    state.isSubmitting, palette.role(VisualRole::negative));
            connect(disable, &QAbstractButton::clicked, this, [this] { submitCode(true); });
            column->addWidget(disable);
            QWidget::setTabOrder(m_code, disable);
        } else if (state.enrollment) {
            m_view = QStringLiteral("enrolment");
            column->addWidget(plainLabel(
                QStringLiteral("Scan the QR code with an authenticator app, then enter the 6-digit code to confirm."),
                ColorRole::primaryText, this, m_body));
            QPixmap qr;
            if (decodeQrCode(state.enrollment->qrCode, qr)) {
                auto* image = new QLabel(m_body);
                image->setObjectName(QStringLiteral("mfa_qr_image"));
                image->setFixedSize(180, 180);
                image->setAlignment(Qt::AlignCenter);
                image->setPixmap(qr.scaled(166, 166, Qt::KeepAspectRatio, Qt::FastTransformation));
                // The code sits on the light theme's white in both themes: a scanner reads dark
                // modules on a light quiet zone, and the dark theme's card would invert it.
                image->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; padding: 6px; }")
                                         .arg(themeColor(ColorRole::cardSurface, false).name(QColor::HexArgb),
                                              themeColor(ColorRole::divider, false).name(QColor::HexArgb)));
                column->addWidget(image, 0, Qt::AlignHCenter);
            } else {
                // A tile of the picture's size with the progress bar in its middle.
                auto* tile = new QWidget(m_body);
                tile->setObjectName(QStringLiteral("mfa_qr_loading"));
                tile->setFixedSize(180, 180);
                auto* centre = new QVBoxLayout(tile);
                centre->setContentsMargins(20, 0, 20, 0);
                centre->addWidget(busyIndicator(QStringLiteral("mfa_qr_progress"), {140, 6}, tile), 0, Qt::AlignCenter);
                column->addWidget(tile, 0, Qt::AlignHCenter);
            }
            auto* secretRow = new QHBoxLayout;
            auto* secret = plainLabel(QStringLiteral("Secret: ") + state.enrollment->secret, ColorRole::primaryText,
                                      this, m_body, 13, true);
            secret->setObjectName(QStringLiteral("mfa_secret"));
            secret->setTextInteractionFlags(Qt::TextSelectableByMouse);
            secretRow->addWidget(secret, 1);
            auto* copy = new QPushButton(QStringLiteral("Copy"), m_body);
            applySemantics(copy, QStringLiteral("mfa_copy_secret"), QStringLiteral("Copy"));
            copy->setFlat(true);
            copy->setCursor(Qt::PointingHandCursor);
            copy->setStyleSheet(
                QStringLiteral("QPushButton { border: none; color: %1; font-weight: 600; padding: 2px 6px; }")
                    .arg(palette.color(ColorRole::accent).name(QColor::HexArgb)));
            const QString key = state.enrollment->secret;
            connect(copy, &QPushButton::clicked, this, [key] { QGuiApplication::clipboard()->setText(key); });
            secretRow->addWidget(copy);
            column->addLayout(secretRow);
            column->addWidget(m_code);
            m_code->show();
            column->addWidget(inlineError(m_body));
            auto* buttons = new QHBoxLayout;
            auto* cancel = new CustomOutlinedActionButton({.text = QStringLiteral("Cancel"),
                                                           .height = 40,
                                                           .fontSize = 13,
                                                           .semanticsId = QStringLiteral("mfa_cancel_button")},
                                                          m_body);
            const bool submitting = state.isSubmitting;
            connect(cancel, &QAbstractButton::clicked, this, [this, submitting] {
                if (submitting || !m_bloc)
                    return;
                m_code->clear();
                m_inlineError.clear();
                m_bloc->add(CancelMfaTotpEnrollEvent{});
            });
            auto* confirm =
                primary(QStringLiteral("Confirm"), QStringLiteral("mfa_confirm_button"), submitting, std::nullopt);
            connect(confirm, &QAbstractButton::clicked, this, [this] { submitCode(false); });
            buttons->addWidget(cancel, 1);
            buttons->addWidget(confirm, 1);
            column->addLayout(buttons);
            // The code field outlives the views, so its place in the Tab order is set here: after
            // the key's copy button above it, before the buttons below it.
            QWidget::setTabOrder(copy, m_code);
            QWidget::setTabOrder(m_code, cancel);
            QWidget::setTabOrder(cancel, confirm);
        } else {
            m_view = QStringLiteral("off");
            column->addWidget(banner(false, this, m_body));
            column->addWidget(inlineError(m_body));
            auto* setup = primary(QStringLiteral("Set up authenticator"), QStringLiteral("mfa_setup_button"),
                                  state.isSubmitting, std::nullopt);
            const bool submitting = state.isSubmitting;
            connect(setup, &QAbstractButton::clicked, this, [this, submitting] {
                if (!submitting && m_bloc) {
                    m_inlineError.clear();
                    m_bloc->add(StartMfaTotpEnrollEvent{});
                }
            });
            column->addWidget(setup);
        }
    } else {
        m_view = QStringLiteral("none");
    }
    column->addStretch(1);
    m_column->addWidget(m_body);
    // The step that asks for the code takes the keyboard as it appears.
    if (!m_code->isHidden() && m_code->isEnabled())
        m_code->setFocus(Qt::OtherFocusReason);
    updateGeometry();
}

CommonDialog* MfaTotpDialog::show(QWidget* context, const std::function<MfaTotpBloc*()>& makeBloc) {
    CommonDialogOptions options;
    options.title = QStringLiteral("Authenticator MFA");
    // As tall as the step it shows: no fixed height.
    options.width = 520;
    options.showButtons = false;
    options.contentPadding = QMargins(20, 12, 20, 16);
    options.contentBuilder = [context, makeBloc](std::function<void()>) -> QWidget* {
        return new MfaTotpContent(makeBloc ? makeBloc() : nullptr, context ? context->window() : nullptr);
    };
    return CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
