/*
 * Draws one sign-in input as an outlined box, with a line edit and an optional end glyph, above an
 * error line. The outer widget paints the outline and fill itself, so it watches the line edit
 * through an event filter and repaints when focus or the enabled state changes. validate() is the
 * one route to an error message: it answers at once, but keeps the message in m_wanted until a
 * zero timer copies it to m_message and the label. Text changes call it again once a message is
 * shown or on its way.
 */
#include "features/auth/presentation/desktop/custom_input_field_auth.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "features/auth/presentation/desktop/sign_in_colors.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

// Both the fixed height of the box around the line edit and the height of the painted outline, so
// the two stay aligned.
constexpr int kFieldHeight = 45;
constexpr double kRadius = 12;

} // namespace

// The glyph at the field's end; a button only when the owner gave a callback.
class CustomInputFieldAuth::EndIcon : public QAbstractButton {
public:
    EndIcon(AuthGlyph glyph, bool tappable, QWidget* parent) : QAbstractButton(parent), m_glyph(glyph) {
        setFixedSize(32, 32);
        // A click on the icon leaves the caret in the line edit, and Tab passes the icon by.
        setFocusPolicy(Qt::NoFocus);
        setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // An icon that is not tappable lets the mouse through to the box beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents, !tappable);
    }
    void setGlyph(AuthGlyph glyph) {
        m_glyph = glyph;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintAuthGlyph(painter, QRectF(rect()).adjusted(5, 5, -5, -5), m_glyph, signInColor(ColorRole::accent));
    }

private:
    AuthGlyph m_glyph;
};

CustomInputFieldAuth::CustomInputFieldAuth(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);

    auto* box = new QWidget(this);
    box->setFixedHeight(kFieldHeight);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 0, 6, 0);
    row->setSpacing(4);
    m_field = new QLineEdit(box);
    m_field->setPlaceholderText(m_options.hint);
    m_field->setFrame(false);
    m_field->setEchoMode(m_options.obscure ? QLineEdit::Password : QLineEdit::Normal);
    QFont font = m_field->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.15);
    m_field->setFont(font);
    QPalette palette = m_field->palette();
    // The line edit's own background is transparent, or it would cover the fill that paintEvent()
    // draws on the widget behind it.
    palette.setColor(QPalette::Base, signInColor(ColorRole::transparent));
    palette.setColor(QPalette::Text, signInColor(ColorRole::primaryText));
    palette.setColor(QPalette::PlaceholderText, signInColor(ColorRole::mutedText));
    useStandardSelection(palette, *m_field->style());
    m_field->setPalette(palette);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    applySemantics(m_field, m_options.identifier, m_options.label);
    m_field->installEventFilter(this);
    if (!m_options.formatters.isEmpty())
        bindInputFormatters(m_field, m_options.formatters);
    // Connected only when there is a callback: calling an empty std::function throws
    // std::bad_function_call.
    if (m_options.onSubmitted)
        connect(m_field, &QLineEdit::returnPressed, this, [this] { m_options.onSubmitted(); });
    // Typing shows no error before a first failed validation. m_wanted is tested as well, so that
    // text changed between a failed validation and its queued display is checked again.
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        if (m_message || m_wanted)
            validate();
    });
    row->addWidget(m_field, 1);

    // iconButton wins when both are set. Without onIconPressed it still takes clicks, with no
    // action behind them.
    const std::optional<AuthGlyph> glyph = m_options.iconButton ? m_options.iconButton : m_options.icon;
    if (glyph) {
        m_endIcon = new EndIcon(*glyph, m_options.iconButton.has_value(), box);
        m_endIcon->setObjectName(m_options.identifier + QStringLiteral("_end_icon"));
        if (m_options.iconButton && m_options.onIconPressed)
            connect(m_endIcon, &QAbstractButton::clicked, this, [this] { m_options.onIconPressed(); });
        row->addWidget(m_endIcon);
    }
    column->addWidget(box);

    m_error = new QLabel(this);
    m_error->setObjectName(m_options.identifier + QStringLiteral("_error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(14, 0, 0, 0);
    QFont errorFont = m_error->font();
    errorFont.setPixelSize(12);
    m_error->setFont(errorFont);
    // The sign-in card and the field on it are drawn in the light theme's colours in either theme:
    // so is the error, in that theme's red (the dark theme's is too pale for the white card).
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, ThemePalette(false).role(VisualRole::negative));
    m_error->setPalette(errorPalette);
    // The message's line is kept while there is none, so a message that appears or goes does
    // not move the fields below it nor the card around them.
    m_error->setMinimumHeight(QFontMetrics(errorFont).height());
    QSizePolicy errorPolicy = m_error->sizePolicy();
    errorPolicy.setRetainSizeWhenHidden(true);
    m_error->setSizePolicy(errorPolicy);
    m_error->hide();
    column->addWidget(m_error);
}

QString CustomInputFieldAuth::text() const {
    return m_field->text();
}

void CustomInputFieldAuth::setText(const QString& text) {
    // A text that differs makes the line edit emit textChanged, so an error on show is checked
    // afresh against the new text.
    m_field->setText(text);
}

void CustomInputFieldAuth::setObscure(bool obscure) {
    m_field->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

void CustomInputFieldAuth::setIconButtonGlyph(AuthGlyph glyph) {
    if (m_endIcon)
        m_endIcon->setGlyph(glyph);
}

bool CustomInputFieldAuth::validate() {
    // Without a validator every text passes. An empty string as the answer still counts as a
    // failure: the result is false although no error line appears.
    const std::optional<QString> result = m_options.validator ? m_options.validator(m_field->text()) : std::nullopt;
    m_wanted = result;
    // Two validations within one event turn show the later one's message, never the earlier.
    if (!m_showQueued && m_wanted != m_message) {
        // One timer serves all validations of the turn, as it reads m_wanted only when it fires.
        // With no message on show, a check that fails and a second one that passes in the same
        // turn leave m_wanted equal to m_message, and the label is not touched.
        m_showQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_showQueued = false;
            if (m_wanted == m_message)
                return;
            m_message = m_wanted;
            m_error->setText(m_message.value_or(QString()));
            m_error->setVisible(m_message && !m_message->isEmpty());
        });
    }
    return !result.has_value();
}

QString CustomInputFieldAuth::errorText() const {
    return m_message.value_or(QString());
}

bool CustomInputFieldAuth::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
                               event->type() == QEvent::EnabledChange))
        update();
    return QWidget::eventFilter(watched, event);
}

void CustomInputFieldAuth::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_field->hasFocus();
    const double width = focused ? 1.8 : 1.2;
    // At rest, the outline that finds the field on the white card: the light theme's field
    // border (3:1 there), as the card is drawn light in either theme.
    const QColor border = !m_field->isEnabled() ? signInColor(ColorRole::exportRule)
                          : focused             ? signInColor(ColorRole::accent)
                                                : ThemePalette(false).role(VisualRole::fieldBorder);
    painter.setPen(QPen(border, width));
    painter.setBrush(signInColor(ColorRole::hoverFill));
    // The pen is centred on the rectangle's edge, so the rectangle is pulled in by half the pen
    // width to keep the stroke inside the widget. At rest 1.2 gives an inset of 0.6 and a height
    // of 43.8; with focus 1.8 gives 0.9 and 43.2.
    const QRectF box(width / 2, width / 2, this->width() - width, kFieldHeight - width);
    painter.drawRoundedRect(box, kRadius, kRadius);
}

} // namespace brakenvale
