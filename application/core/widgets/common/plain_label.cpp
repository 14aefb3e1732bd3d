/*
 * Creates labels whose text is taken literally, applying just those options that were set. The
 * styled variants only fill in colour and font and pass on to the same function, so the plain-text
 * rule has one place. Where eliding is asked for, a subclass shortens the text while painting and
 * leaves the stored text whole.
 */
#include "core/widgets/common/plain_label.h"

#include "core/themes/theme_follower.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include <algorithm>

namespace brakenvale {

namespace {

// A one-line label that draws its text cut with an ellipsis when it is wider than the label.
class ElidingPlainLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // Lets a layout squeeze the label down to the ellipsis plus 2 pixels: with an ellipsis of 12,
    // a text needing 180 reports 14. A text narrower than that keeps its own width.
    QSize minimumSizeHint() const override {
        const QSize full = QLabel::minimumSizeHint();
        return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2), full.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        // Cut afresh at each paint, so the text follows the current width when the label is
        // resized.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

} // namespace

QLabel* makePlainLabel(const QString& text, const PlainLabelOptions& options, QWidget* parent) {
    auto* label = options.elide ? new ElidingPlainLabel(text, parent) : new QLabel(text, parent);
    if (!options.objectName.isEmpty())
        label->setObjectName(options.objectName);
    // By default QLabel guesses the format and would render text that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    if (options.alignment != Qt::Alignment())
        label->setAlignment(options.alignment);
    if (options.wordWrap)
        label->setWordWrap(true);
    // Skipped when no font option is set, so the label goes on inheriting font changes from its
    // parent.
    if (options.font || options.pixelSize > 0 || options.weight) {
        QFont font = options.font.value_or(label->font());
        if (options.pixelSize > 0)
            font.setPixelSize(options.pixelSize);
        if (options.weight)
            font.setWeight(*options.weight);
        label->setFont(font);
    }
    // A role wins over a fixed colour when both are given.
    if (options.role)
        setTextRole(label, *options.role);
    else if (options.color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, options.color);
        label->setPalette(palette);
    }
    return label;
}

QLabel* makeStyledLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    return makePlainLabel(text, PlainLabelOptions{.color = style.color, .font = style.font}, parent);
}

// The style's colour and font replace those in the options, but a pixel size, weight or role set
// there still takes effect over the style.
QLabel* makeStyledLabel(const QString& text, const TextStyle& style, PlainLabelOptions options, QWidget* parent) {
    options.color = style.color;
    options.font = style.font;
    return makePlainLabel(text, options, parent);
}

} // namespace brakenvale
