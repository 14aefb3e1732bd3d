/*
 * Wraps a single-line or multi-line editor in a box whose fill and outline are painted by the
 * field itself, with an error line below. The constructor picks the editor once from the options,
 * and the accessors branch on which of the two pointers is set. An event filter follows the
 * editor's focus, and while it has focus the same filter also watches the whole application for
 * presses outside the field. Focus, error text and the enabled option together choose the outline,
 * so a change of focus or error asks for a repaint.
 */
#include "core/widgets/mobile/bv_text_field.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/mobile/mobile_palette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

constexpr int kGapBelow = 2;
constexpr int kErrorLines = 3;

TextStyle defaultStyle(const ThemePalette& palette) {
    OpenSansArgs args;
    args.fontSize = 12;
    args.fontWeight = 400;
    args.color = palette.role(VisualRole::text);
    return kNormalTextStyleOpenSans(args);
}

TextStyle defaultHintStyle(const ThemePalette& palette) {
    OpenSansArgs args;
    args.fontSize = 12;
    args.fontWeight = 400;
    args.color = palette.role(VisualRole::mobileHint);
    return kNormalTextStyleOpenSans(args);
}

void applyColors(QWidget* editor, const TextStyle& style, const TextStyle& hint) {
    editor->setFont(style.font);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, style.color);
    palette.setColor(QPalette::PlaceholderText, hint.color);
    // The editor's base is transparent so that the fill painted by the field behind it shows
    // through.
    palette.setColor(QPalette::Base, QColor(Qt::transparent));
    editor->setPalette(palette);
}

} // namespace

int BvTextField::effectiveMaxLines(const BvTextFieldOptions& options) {
    // A `maxLines` of 0 or less counts as 1, and an obscured field with `maxLines` 4 also gives 1,
    // which selects the line edit and its password echo.
    return options.obscureText ? 1 : qMax(1, options.maxLines);
}

BvTextField::BvTextField(BvTextFieldOptions options, QWidget* prefix, QWidget* suffix, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("bvTextField"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, kGapBelow);
    outer->setSpacing(2);

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("bvTextFieldBox"));
    auto* row = new QHBoxLayout(m_box);
    row->setContentsMargins(m_options.contentPadding);
    if (prefix)
        row->addWidget(prefix);

    const TextStyle style = m_options.style.value_or(defaultStyle(ThemePalette::of(parent)));
    const TextStyle hint = m_options.hintStyle.value_or(defaultHintStyle(ThemePalette::of(parent)));
    QWidget* editor = nullptr;
    // Exactly one of m_line and m_plain is set from here on; text(), setText() and editor() use
    // m_plain unchecked whenever m_line is null.
    if (effectiveMaxLines() == 1) {
        m_line = new QLineEdit(m_box);
        m_line->setFrame(false);
        m_line->setPlaceholderText(m_options.hintText);
        m_line->setAlignment(m_options.textAlignment | Qt::AlignVCenter);
        m_line->setEchoMode(m_options.obscureText ? QLineEdit::Password : QLineEdit::Normal);
        m_line->setReadOnly(m_options.readOnly);
        // Works on a copy, so the length limit joins the caller's formatters without changing the
        // stored options.
        InputFormatterList formatters = m_options.inputFormatters;
        if (m_options.limitLength)
            formatters.append(lengthLimit(kLimitedLength));
        if (!formatters.isEmpty())
            bindInputFormatters(m_line, formatters);
        // QLineEdit raises this for setText() as well as for typing, so listeners also hear of
        // changes made by code.
        connect(m_line, &QLineEdit::textChanged, this, &BvTextField::textChanged);
        // Only the line edit submits; in the multi-line editor Return starts a new line.
        connect(m_line, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(text()); });
        editor = m_line;
    } else {
        m_plain = new QPlainTextEdit(m_box);
        m_plain->setFrameShape(QFrame::NoFrame);
        m_plain->setPlaceholderText(m_options.hintText);
        m_plain->setReadOnly(m_options.readOnly);
        // The line count fixes the visible height, not the amount of text: 3 lines at a spacing of
        // 16 give 3 * 16 + 8 = 56, and longer text scrolls.
        m_plain->setFixedHeight(QFontMetrics(style.font).lineSpacing() * effectiveMaxLines() + 8);
        connect(m_plain, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT textChanged(text()); });
        editor = m_plain;
    }
    editor->setObjectName(QStringLiteral("bvTextFieldEditor"));
    applyColors(editor, style, hint);
    // The typed text and the hint in the theme's roles follow the theme of the window that holds
    // the field, now and whenever it flips; a style of the caller's stays as given.
    if (!m_options.style || !m_options.hintStyle)
        new ThemeFollower(this, [this, editor] {
            const ThemePalette palette = ThemePalette::of(this);
            applyColors(editor, m_options.style.value_or(defaultStyle(palette)),
                        m_options.hintStyle.value_or(defaultHintStyle(palette)));
        });
    editor->setEnabled(m_options.enabled);
    // Installed before the autofocus below, so that the first focus-in is seen too.
    editor->installEventFilter(this);
    row->addWidget(editor, 1);
    if (suffix)
        row->addWidget(suffix);
    // Fixes the box alone; the error line and the gap below add to the field's height.
    if (m_options.height)
        m_box->setFixedHeight(qRound(*m_options.height));
    outer->addWidget(m_box);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("bvTextFieldError"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    QPalette errorPalette = m_errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, MobilePalette::errorText());
    m_errorLabel->setPalette(errorPalette);
    // With a line spacing of 15 the error takes at most 45 in height, and the rest of a longer
    // message is cut off.
    m_errorLabel->setMaximumHeight(m_errorLabel->fontMetrics().lineSpacing() * kErrorLines);
    m_errorLabel->hide();
    outer->addWidget(m_errorLabel);

    if (m_options.autofocus)
        editor->setFocus();
}

QWidget* BvTextField::editor() const {
    return m_line ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_plain);
}

QString BvTextField::text() const {
    return m_line ? m_line->text() : m_plain->toPlainText();
}

void BvTextField::setText(const QString& text) {
    if (m_line)
        m_line->setText(text);
    else
        m_plain->setPlainText(text);
}

void BvTextField::setErrorText(const QString& error) {
    m_error = error;
    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());
    // The label redraws itself; this repaint is for the outline, which depends on the error as
    // well.
    update();
}

// An error outranks focus, and a focused error without a border of its own uses the plain error
// border. The focused border also needs the field to be enabled.
BvInputBorder BvTextField::currentBorder() const {
    const bool focused = editor()->hasFocus();
    if (!m_error.isEmpty())
        return focused ? m_options.focusedErrorBorder.value_or(m_options.errorBorder) : m_options.errorBorder;
    if (focused && m_options.enabled)
        return m_options.focusedBorder;
    return m_options.border;
}

QRect BvTextField::boxRect() const {
    return m_box->geometry();
}

// While the application filter is on, an event of the editor passes through here twice, once for
// the application and once for the editor. The flag makes the second pass do nothing and keeps
// installing and removing paired. Returning false lets every event go on to its target, so an
// outside press still works on what it hits.
bool BvTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor()) {
        if (event->type() == QEvent::FocusIn && !m_watchingOutside) {
            qApp->installEventFilter(this);
            m_watchingOutside = true;
            update();
        } else if (event->type() == QEvent::FocusOut && m_watchingOutside) {
            qApp->removeEventFilter(this);
            m_watchingOutside = false;
            update();
        }
        return false;
    }
    if (m_watchingOutside && event->type() == QEvent::MouseButtonPress) {
        auto* target = qobject_cast<QWidget*>(watched);
        // Presses on the prefix, suffix or editor are inside the field and keep the focus, as do
        // presses in another window, such as a popup. Clearing the focus sends a focus-out back
        // through this filter, which ends the application-wide watch.
        if (target && target != this && !isAncestorOf(target) && target->window() == window())
            editor()->clearFocus();
    }
    return false;
}

void BvTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const BvInputBorder border = currentBorder();
    // The outline is centred on its path, so half its width is taken off each side to keep it
    // within the box: a width of 2 insets by 1.
    const qreal inset = border.width / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(boxRect()).adjusted(inset, inset, -inset, -inset), border.radius, border.radius);
    if (m_options.fillColor)
        painter.fillPath(path, *m_options.fillColor);
    // The default border is transparent and is skipped here, leaving just the fill, if there is
    // one.
    if (border.color.alpha() > 0 && border.width > 0) {
        painter.setPen(QPen(border.color, border.width));
        painter.drawPath(path);
    }
}

} // namespace brakenvale
