/*
 * Wraps a frameless line edit in a box that the widget paints itself, with optional icons, a
 * caption above the text and an error line below. The constructor builds the child widgets once
 * from the options; most setters then change `m_options` and call `applyState`, which carries the
 * state over to the children. The border is not stored but worked out from the options and the
 * keyboard focus whenever it is painted, so a change to it needs only a repaint. Typing, Return,
 * clicks on the text and the icon button reach the owner as signals.
 */
#include "core/widgets/desktop/common/custom_input_field.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/input_border.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

// The right-hand icon button: the icon alone, no inner space.
class SuffixButton : public QAbstractButton {
public:
    explicit SuffixButton(QString icon) : m_icon(std::move(icon)) {
        setObjectName(QStringLiteral("CustomInputField-suffix"));
        setCursor(Qt::PointingHandCursor);
        // Without focus of its own, a click on the icon leaves the keyboard in the text.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(20, 20);
    }

    void setIcon(QString icon) {
        m_icon = std::move(icon);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A name with a known substitute, or with a slash in it, is drawn as an SVG asset; any
        // other is drawn as a glyph. An icon given as "icons/eye.svg" takes the first path by its
        // slash alone.
        if (SvgIcon::substitution(SvgIcon::baseName(m_icon)) || m_icon.contains(QLatin1Char('/')))
            SvgIcon::paint(p, rect(), {.assetPath = m_icon, .size = 20, .color = palette.role(VisualRole::muted)},
                           palette);
        else
            SvgIcon::paintGlyph(p, rect(), m_icon, 20, palette.role(VisualRole::muted));
    }

private:
    QString m_icon;
};

} // namespace

CustomInputField::CustomInputField(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_edit(new QLineEdit), m_error(new QLabel) {
    setObjectName(QStringLiteral("CustomInputField"));
    // A filling field takes the width its layout offers, while its height stays at the size hint.
    // A fixed width is rounded up, so 120.4 becomes 121.
    if (m_options.fillWidth)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setFixedWidth(qCeil(m_options.width));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto* box = new QWidget;
    m_box = box;
    // Caption and text share this fixed height: a caption that appears takes its room from the
    // text row and does not make the field taller.
    box->setFixedHeight(qCeil(m_options.height));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(0);
    if (m_options.floatingLabel) {
        m_caption =
            new QLabel(m_options.floatingLabelText.isEmpty() ? m_options.hint : m_options.floatingLabelText, box);
        m_caption->setObjectName(QStringLiteral("CustomInputField-caption"));
        // Plain text keeps a caption containing markup characters from being rendered as rich
        // text.
        m_caption->setTextFormat(Qt::PlainText);
        m_caption->setFont(wt::openSans({.fontSize = 8.5, .fontWeight = 700, .letterSpacing = 0.3}).font);
        m_caption->setContentsMargins(10, 3, 10, 0);
        m_caption->hide();
        boxColumn->addWidget(m_caption);
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    boxColumn->addLayout(row, 1);
    // With an icon the text starts 10 + 22 + 10 = 42 px from the left edge, without one at 10.
    if (!m_options.prefixIconAsset.isEmpty()) {
        row->addSpacing(10);
        auto* icon = new SvgIcon({.assetPath = m_options.prefixIconAsset, .size = 22});
        icon->setObjectName(QStringLiteral("CustomInputField-prefix"));
        icon->setFixedSize(22, 22);
        row->addWidget(icon);
        row->addSpacing(10);
    } else {
        row->addSpacing(10);
    }
    m_edit->setObjectName(QStringLiteral("CustomInputField-edit"));
    m_edit->setFrame(false);
    // The field's frame draws the fill; under the program's application-wide style sheet a line
    // edit paints its own white panel unless a rule of its own says otherwise.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_edit->setPlaceholderText(m_options.hint);
    // `applyState` touches the edit, the error label and the caption if there is one, so all three
    // have to exist before the follower can call it.
    new ThemeFollower(m_edit, [this] { applyState(); });
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->setFont(wt::openSans({.fontSize = 12, .fontWeight = 600, .letterSpacing = 0.15}).font);
    // Focus changes and mouse releases go to the line edit and not to this widget, which has to
    // see them to redraw its border and report taps.
    m_edit->installEventFilter(this);
    if (m_options.maxLength)
        m_edit->setMaxLength(*m_options.maxLength);
    if (!m_options.formatters.isEmpty())
        bindInputFormatters(m_edit, m_options.formatters);
    row->addWidget(m_edit, 1);
    if (!m_options.suffixIcon.isEmpty()) {
        auto* button = new SuffixButton(m_options.suffixIcon);
        connect(button, &QAbstractButton::clicked, this, &CustomInputField::suffixPressed);
        m_suffix = button;
        row->addSpacing(7);
        row->addWidget(button);
        row->addSpacing(8);
    } else {
        row->addSpacing(10);
    }
    column->addWidget(box);

    m_error->setObjectName(QStringLiteral("CustomInputField-error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(wt::openSans({.fontSize = 11, .fontWeight = 500}).font);
    // Room for two lines and 2 px more: with a line spacing of 15 the label stops at 32, and
    // longer text is cut off.
    m_error->setMaximumHeight(QFontMetrics(m_error->font()).lineSpacing() * 2 + 2);
    column->addWidget(m_error);

    // `textChanged` also fires when the text is set from code, so `changed` is not limited to
    // typing.
    connect(m_edit, &QLineEdit::textChanged, this, &CustomInputField::changed);
    // Connected only where a caption exists, because `refreshCaption` uses the pointer without a
    // check.
    if (m_caption)
        connect(m_edit, &QLineEdit::textChanged, this, &CustomInputField::refreshCaption);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(m_edit->text()); });
    applyState();
}

// The flag and the text are separate: an error with empty text still affects the border but opens
// no line below the field.
void CustomInputField::setError(bool hasError, QString errorText) {
    m_options.hasError = hasError;
    m_options.errorText = std::move(errorText);
    applyState();
}

void CustomInputField::setObscure(bool obscure) {
    m_options.obscure = obscure;
    applyState();
}

void CustomInputField::setSuffixIcon(const QString& icon) {
    m_options.suffixIcon = icon;
    // The cast holds because the constructor stores nothing but a `SuffixButton` here. A field
    // built without a suffix icon has no button, and a later icon is then only remembered in the
    // options, not shown.
    if (auto* button = static_cast<SuffixButton*>(m_suffix))
        button->setIcon(icon);
}

void CustomInputField::setBorderOverride(std::optional<QColor> color, std::optional<double> width) {
    // An unchanged override costs no repaint. Passing empty values removes the override.
    if (m_options.borderColor == color && m_options.borderWidth == width)
        return;
    m_options.borderColor = color;
    m_options.borderWidth = width;
    update();
}

// Only the line edit is switched off; the suffix button keeps taking clicks.
void CustomInputField::setFieldEnabled(bool enabled) {
    m_options.enabled = enabled;
    applyState();
}

bool CustomInputField::errorTextShown() const {
    return m_options.hasError && m_options.showErrorText && !m_options.errorText.isEmpty();
}

void CustomInputField::applyState() {
    const ThemePalette palette = ThemePalette::of(this);
    m_edit->setEchoMode(m_options.obscure ? QLineEdit::Password : QLineEdit::Normal);
    m_edit->setEnabled(m_options.enabled);
    m_edit->setReadOnly(m_options.readOnly);
    // Starting from the current palette leaves the roles not set here as they were.
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, palette.role(VisualRole::text));
    pal.setColor(QPalette::Disabled, QPalette::Text, palette.role(VisualRole::text));
    pal.setColor(QPalette::PlaceholderText, palette.role(VisualRole::muted));
    m_edit->setPalette(pal);
    QPalette errorPal = m_error->palette();
    errorPal.setColor(QPalette::WindowText, wt::errorRed());
    m_error->setPalette(errorPal);
    m_error->setText(errorTextShown() ? m_options.errorText : QString());
    // A hidden label takes no room in the column, so the field needs its extra height only while
    // the text shows.
    m_error->setVisible(errorTextShown());
    if (m_caption) {
        QPalette captionPal = m_caption->palette();
        captionPal.setColor(QPalette::WindowText, palette.role(VisualRole::muted));
        m_caption->setPalette(captionPal);
        refreshCaption();
    }
    update();
}

void CustomInputField::refreshCaption() {
    // Shown only over a value: an empty field's placeholder already names it.
    m_caption->setVisible(!m_edit->text().isEmpty() && !m_caption->text().trimmed().isEmpty());
}

// The box's outer edge, where the box holding the text lies (a layout that gives the field more
// height than it asks for moves the box down from the top): the border is drawn inside it, its
// outer side on the box's edge, so that a 1-px line covers whole pixels rather than half of two
// (a line spread over two pixels reads at about half its contrast).
QRectF CustomInputField::inputBox() const {
    return {0, double(m_box->y()), double(width()), m_options.height};
}

QColor CustomInputField::borderColor() const {
    return currentBorder().color;
}

// The colour and width getters both read this one result, so they cannot disagree about which
// state applies. Focus is asked of the line edit, since that is what holds the keyboard.
InputBorder CustomInputField::currentBorder() const {
    return inputBorderFor({.enabled = m_options.enabled,
                           .focused = m_edit->hasFocus(),
                           .hasError = m_options.hasError,
                           .errorTextShown = errorTextShown(),
                           .redErrorBorder = m_options.redErrorBorder,
                           .borderColor = m_options.borderColor,
                           .borderWidth = m_options.borderWidth,
                           .palette = ThemePalette::of(this)});
}

double CustomInputField::borderWidth() const {
    return currentBorder().width;
}

QSize CustomInputField::sizeHint() const {
    // The 2 px added for an error are the column's spacing: a height of 38 with an error line of
    // 15 asks for 38 + 15 + 2 = 55.
    return {qCeil(m_options.width),
            qCeil(m_options.height) + (errorTextShown() ? m_error->sizeHint().height() + 2 : 0)};
}

bool CustomInputField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        // An event filter sees mouse events of a disabled edit too, hence the check. Read-only is
        // not checked, so such a field still reports taps and can serve to open a picker.
        if (event->type() == QEvent::MouseButtonRelease && m_options.enabled)
            Q_EMIT tapped();
    }
    return QWidget::eventFilter(watched, event);
}

void CustomInputField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A repaint is enough for the frame, whose colours are read while painting. The children's
    // text colours are set by `applyState`, which the theme follower and `showEvent` call.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

// The theme is known once the field is in its window: the text colours follow it then.
void CustomInputField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyState();
}

void CustomInputField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = borderWidth();
    // The pen is centred on its path, so half its width is taken off each side to keep the line
    // inside the box: a 2-px border on a box 200 wide runs from 1 to 199 and covers 0 to 200.
    const QRectF box = inputBox().adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p.setPen(QPen(borderColor(), w));
    p.setBrush(ThemePalette::of(this).role(VisualRole::surfaceRaised));
    p.drawRoundedRect(box, 10, 10);
    // The focused border's accent is no ring the keys can be followed by: once Tab brought the
    // keyboard to the text, the box wears the ring of every custom-drawn control.
    if (widget_tokens::showsFocusRing(m_edit))
        widget_tokens::paintFocusRing(p, inputBox(), 10, ThemePalette::of(this));
}

} // namespace brakenvale
