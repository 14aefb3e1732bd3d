/*
 * Implements a text input between two step buttons, with a real-number and a whole-number version.
 * The base class filters each edit through `accepts`, remembers the last good text and, with
 * `liveUpdate`, passes it on through `reportLive`. Enter or a focus loss calls `commit`, which
 * reads the text, limits the number and reports it through `onChanged`. A step either moves the
 * stored value directly or is handed to the owner's callback, after which the text is refreshed
 * from the value. Values set by the owner are never reported back, so a `setValue` made inside
 * `onChanged` cannot loop.
 */
#include "core/widgets/desktop/common/stepper_fields.h"

#include "core/themes/theme_palette.h"
#include "core/utils/number_readers.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_semantics.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

constexpr int kOrderFieldHeight = 32;

QToolButton* makeOrderStepButton(const QString& glyph, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(glyph);
    button->setAutoRaise(true);
    // A click on a step button leaves the focus in the input, so it does not set off the commit of
    // a focus loss.
    button->setFocusPolicy(Qt::NoFocus);
    // 28 high: the box's 32 less its 2-pixel margins above and below.
    button->setFixedSize(28, kOrderFieldHeight - 4);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

OrderStepperField::OrderStepperField(const QString& label, const Look& look, QWidget* parent)
    : QWidget(parent), m_accent(look.accent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!label.isEmpty()) {
        m_caption = makePlainLabel(label, {.pixelSize = 12, .weight = QFont::Medium}, this);
        column->addWidget(m_caption);
    }
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("order_field_box"));
    box->setFixedHeight(kOrderFieldHeight);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    m_minus = makeOrderStepButton(look.minusGlyph, box);
    m_minus->setObjectName(QStringLiteral("order_field_minus"));
    m_plus = makeOrderStepButton(QStringLiteral("+"), box);
    m_plus->setObjectName(QStringLiteral("order_field_plus"));
    m_input = new QLineEdit(box);
    m_input->setAlignment(Qt::AlignCenter);
    m_input->setFrame(false);
    m_input->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_input->installEventFilter(this);
    // Lets the box drawn by `paintEvent` show through the input.
    m_input->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(m_minus);
    row->addWidget(m_input, 1);
    row->addWidget(m_plus);
    column->addWidget(box);
    connect(m_minus, &QToolButton::clicked, this, [this] { stepDown(); });
    connect(m_plus, &QToolButton::clicked, this, [this] { stepUp(); });
    connect(m_input, &QLineEdit::textEdited, this, &OrderStepperField::onEdited);
    connect(m_input, &QLineEdit::returnPressed, this, [this] { commit(); });
}

QString OrderStepperField::text() const {
    return m_input->text();
}

void OrderStepperField::setCaption(const QString& caption) {
    if (m_caption && m_caption->text() != caption)
        m_caption->setText(caption);
}

QString OrderStepperField::caption() const {
    return m_caption ? m_caption->text() : QString();
}

// The remembered text is updated even when the input already shows it, since a refused edit goes
// back to it. QLineEdit emits `textEdited` for user edits only, so text set here is neither
// checked nor reported.
void OrderStepperField::setInputText(const QString& text) {
    m_lastText = text;
    if (m_input->text() != text)
        m_input->setText(text);
}

void OrderStepperField::syncTextLater() {
    // Waits for the next turn of the event loop and reads the value only then, so a `setValue` the
    // owner makes in the meantime is shown. With `this` as context the call is dropped if the
    // field is deleted first.
    QTimer::singleShot(0, this, [this] { setInputText(formattedValue()); });
}

void OrderStepperField::onEdited(const QString& text) {
    if (!text.isEmpty() && !accepts(text)) {
        // Puts the cursor back where it stood before the refused characters: "12.34" with a 5
        // typed at its end is 6 long with the cursor at 6, and 6 - (6 - 5) gives 5.
        const int cursor = std::max(0, m_input->cursorPosition() - int(text.size() - m_lastText.size()));
        m_input->setText(m_lastText);
        m_input->setCursorPosition(std::min<int>(cursor, int(m_lastText.size())));
        return;
    }
    m_lastText = text;
    if (liveUpdate)
        reportLive(text);
}

bool OrderStepperField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Up) {
                stepUp();
                // Consumed here, so the line editor does not handle the arrow key as well.
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                stepDown();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Deferred because the mouse press that brings the focus places the cursor afterwards,
            // which would clear a selection made now.
            QTimer::singleShot(0, m_input, [input = m_input] { input->selectAll(); });
            update();
        } else if (event->type() == QEvent::FocusOut) {
            commit();
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OrderStepperField::paintEvent(QPaintEvent*) {
    // Colours are read from the theme on each paint and pushed into the child widgets' palettes,
    // so a repaint is enough to follow a theme change.
    const ThemePalette palette = ThemePalette::of(this);
    QWidget* box = findChild<QWidget*>(QStringLiteral("order_field_box"));
    if (!box)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_input->hasFocus();
    // Inset by half the 1.5 pen, which keeps the unfocused outline inside the box instead of being
    // cut at its edge.
    const QRectF rect = QRectF(box->geometry()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setBrush(palette.role(VisualRole::surfaceRaised));
    const QColor accent = m_accent.isValid() ? m_accent : palette.role(VisualRole::accent);
    p.setPen(QPen(focused ? accent : palette.role(VisualRole::border), focused ? 2.0 : 1.5));
    p.drawRoundedRect(rect, 6, 6);
    QPalette text = m_input->palette();
    text.setColor(QPalette::Text, palette.role(VisualRole::text));
    // The selection is a pale wash of the accent: the selected text keeps the field's ink on it.
    text.setColor(QPalette::Highlight, QColor(accent.red(), accent.green(), accent.blue(), 71));
    text.setColor(QPalette::HighlightedText, palette.role(VisualRole::text));
    m_input->setPalette(text);
    if (m_caption) {
        QPalette caption = m_caption->palette();
        caption.setColor(QPalette::WindowText, palette.role(VisualRole::muted));
        m_caption->setPalette(caption);
    }
    for (QToolButton* b : {m_minus, m_plus}) {
        QPalette bp = b->palette();
        bp.setColor(QPalette::ButtonText, palette.role(VisualRole::text));
        b->setPalette(bp);
    }
}

// --- OrderPriceField -----------------------------------------------------------------------

OrderPriceField::OrderPriceField(Options options, QWidget* parent)
    : OrderStepperField(options.label, {options.accent, QStringLiteral("\u2212")}, parent),
      m_options(std::move(options)) {
    liveUpdate = m_options.liveUpdate;
    input()->setInputMethodHints(digits() == 0 ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    // The starting value is shown rounded but is not limited to `min` and `max`.
    setInputText(format(m_options.value));
    // The base class connected `onEdited` to this signal first, so a live report runs before the
    // flag is set.
    QObject::connect(input(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
    if (!m_options.semanticsId.isEmpty())
        applySemantics(this, m_options.semanticsId,
                       m_options.semanticsLabel.isEmpty() ? m_options.label : m_options.semanticsLabel);
}

int OrderPriceField::digits() const {
    return std::clamp(m_options.decimals, 0, 10);
}

double OrderPriceField::normalize(double value) const {
    if (digits() == 0)
        return std::round(value);
    // With 2 decimals 1.236 becomes 123.6, then 124, then 1.24. Halves round away from zero.
    const double scale = std::pow(10.0, digits());
    return std::round(value * scale) / scale;
}

QString OrderPriceField::format(double value) const {
    // Written as a negated test so that NaN shows "0" too.
    if (!(value > 0))
        return QStringLiteral("0");
    // Whole values leave here before `keepTrailingZeros` is looked at: 5 shows as "5", while 1.5
    // may show as "1.50". The 9.0e15 bound keeps `llround` within its range.
    if (digits() == 0 || std::abs(value - std::round(value)) < 1e-9)
        return value < 9.0e15 ? QString::number(std::llround(value)) : QString::number(value, 'f', 0);
    QString text = QString::number(value, 'f', digits());
    if (m_options.keepTrailingZeros)
        return text;
    // At least one decimal was written, so the zeros stop at the point and those of the whole part
    // survive: "10.00" becomes "10." and then "10".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

bool OrderPriceField::accepts(const QString& text) const {
    if (digits() == 0) {
        static const QRegularExpression wholeOnly(QStringLiteral("^[0-9]*$"));
        return wholeOnly.match(text).hasMatch();
    }
    // Built on each call because `setPrecision` can change the decimals. With 2 it takes "", ".",
    // "12." and "12.34", but refuses "12.345" and "-1".
    const QRegularExpression decimal(QStringLiteral("^[0-9]*\\.?[0-9]{0,%1}$").arg(digits()));
    return decimal.match(text).hasMatch();
}

void OrderPriceField::report(double value) {
    // Stored before the callback, so an owner that asks for `value` inside it gets the new number.
    m_options.value = value;
    if (m_options.onChanged)
        m_options.onChanged(value);
}

void OrderPriceField::reportLive(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty() || text == u"." || text.endsWith(u'.'))
        return;
    // Only the reported number is limited: with `max` 100, typing "250" reports 100 and the text
    // stays "250" until the commit.
    if (const std::optional<double> number = realFromText(text))
        report(std::clamp(normalize(*number), m_options.min, m_options.max));
}

std::optional<double> OrderPriceField::committedValueOf(const QString& raw) const {
    const QString text = raw.trimmed();
    // Returned before the limits are applied, so a cleared field gives 0 even when `min` is
    // higher.
    if (text.isEmpty())
        return 0.0;
    const std::optional<double> number = realFromText(text);
    // A point alone is no number.
    if (!number || !text.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return std::nullopt;
    return std::clamp(normalize(*number), m_options.min, m_options.max);
}

double OrderPriceField::pendingValue() const {
    return m_typed ? committedValueOf(input()->text()).value_or(m_options.value) : m_options.value;
}

void OrderPriceField::commit() {
    // Cleared first, so that a value or precision the owner sets from `onChanged` is no longer
    // held back as if typing were under way.
    m_typed = false;
    const std::optional<double> value = committedValueOf(input()->text());
    if (!value) {
        // Text that is no number brings back the last value, and nothing is reported.
        setInputText(format(m_options.value));
        return;
    }
    setInputText(format(*value));
    report(*value);
}

void OrderPriceField::stepUp() {
    // The owner does the stepping here: the field changes no value itself and calls no
    // `onChanged`.
    if (m_options.onIncrement) {
        m_options.onIncrement();
        syncTextLater();
        return;
    }
    // Limited, then rounded: 99.8 plus 0.5 stops at a `max` of 100, and 0.1 plus 0.2 gives 0.3
    // without the floating-point remainder.
    const double value = normalize(std::clamp(m_options.value + m_options.step, m_options.min, m_options.max));
    setInputText(format(value));
    report(value);
}

void OrderPriceField::stepDown() {
    if (m_options.onDecrement) {
        m_options.onDecrement();
        syncTextLater();
        return;
    }
    const double value = normalize(std::clamp(m_options.value - m_options.step, m_options.min, m_options.max));
    setInputText(format(value));
    report(value);
}

void OrderPriceField::setValue(double value) {
    // The value changes at once even when the text has to wait; the next commit still reads the
    // text.
    m_options.value = value;
    if (!input()->hasFocus() && !m_typed)
        setInputText(format(value));
}

void OrderPriceField::showBlank() {
    if (!input()->hasFocus() && !m_typed)
        setInputText(QString());
}

void OrderPriceField::setPrecision(int decimals, double step) {
    // The step is taken even when the decimals stay the same. New decimals reformat the text but
    // leave the stored value unrounded.
    m_options.step = step;
    if (decimals == m_options.decimals)
        return;
    m_options.decimals = decimals;
    if (!input()->hasFocus() && !m_typed)
        setInputText(format(m_options.value));
}

// --- OrderNumberField ----------------------------------------------------------------------

OrderNumberField::OrderNumberField(Options options, QWidget* parent)
    : OrderStepperField(options.label, {options.accent, QStringLiteral("-")}, parent), m_options(std::move(options)) {
    liveUpdate = m_options.liveUpdate;
    input()->setInputMethodHints(Qt::ImhDigitsOnly);
    setInputText(QString::number(m_options.value));
    if (!m_options.semanticsId.isEmpty())
        applySemantics(this, m_options.semanticsId,
                       m_options.semanticsLabel.isEmpty() ? m_options.label : m_options.semanticsLabel);
}

bool OrderNumberField::accepts(const QString& text) const {
    // An empty text passes, so the field can be cleared while typing.
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]{0,10}$"));
    if (!digitsOnly.match(text).hasMatch())
        return false;
    // Ten digits at most: every such text reads as a number.
    return !m_options.refuseAboveMax || text.isEmpty() || text.toLongLong() <= m_options.max;
}

void OrderNumberField::report(qint64 value) {
    m_options.value = value;
    if (m_options.onChanged)
        m_options.onChanged(value);
}

void OrderNumberField::reportLive(const QString& raw) {
    bool ok = false;
    const qint64 number = raw.trimmed().toLongLong(&ok);
    // With `min` 10, typing "5" reports 10, or nothing under `keepInvalidEntry`. An empty text
    // does not read as a number and is not reported either way.
    if (ok && !(m_options.keepInvalidEntry && number < m_options.min))
        report(std::clamp(number, m_options.min, m_options.max));
}

bool OrderNumberField::hasEntry() const {
    bool ok = false;
    const qint64 number = input()->text().trimmed().toLongLong(&ok);
    // Only the lower limit counts here; a number above `max` is still an entry, which the commit
    // lowers.
    return ok && number >= m_options.min;
}

void OrderNumberField::commit() {
    const QString text = input()->text().trimmed();
    if (m_options.keepInvalidEntry && !hasEntry()) {
        bool ok = false;
        text.toLongLong(&ok);
        // Cleared or too small: text and value both stay as they are and `onChanged` is not
        // called.
        if (text.isEmpty() || ok)
            return;
    }
    if (text.isEmpty()) {
        setInputText(QString::number(m_options.min));
        report(m_options.min);
        return;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok) {
        setInputText(QString::number(m_options.value));
        return;
    }
    const qint64 value = std::clamp(number, m_options.min, m_options.max);
    // Rewritten only when the limits changed the number, so "007" stays as typed and reports 7.
    if (value != number)
        setInputText(QString::number(value));
    report(value);
}

void OrderNumberField::stepUp() {
    if (m_options.onIncrement) {
        m_options.onIncrement();
        syncTextLater();
        return;
    }
    const qint64 value = std::clamp(m_options.value + m_options.step, m_options.min, m_options.max);
    setInputText(QString::number(value));
    report(value);
}

void OrderNumberField::stepDown() {
    if (m_options.onDecrement) {
        m_options.onDecrement();
        syncTextLater();
        return;
    }
    // From 3 with a step of 5 the result is -2, which a `min` of 1 raises to 1.
    const qint64 value = std::clamp(m_options.value - m_options.step, m_options.min, m_options.max);
    setInputText(QString::number(value));
    report(value);
}

void OrderNumberField::setValue(qint64 value) {
    // Compared before the assignment below, which would make the two always equal.
    const bool unchanged = value == m_options.value;
    m_options.value = value;
    // An invalid entry kept for its owner to refuse stays until the value really changes.
    if (m_options.keepInvalidEntry && unchanged && !hasEntry())
        return;
    // With 5 stored and the field cleared, passing 5 again keeps it empty under
    // `keepInvalidEntry`; passing 6 writes "6" once the input has no focus.
    if (!input()->hasFocus())
        setInputText(QString::number(value));
}

void OrderNumberField::resetValue(qint64 value) {
    // The owner's own change, so it is not reported through `onChanged`.
    m_options.value = value;
    setInputText(QString::number(value));
}

} // namespace brakenvale
