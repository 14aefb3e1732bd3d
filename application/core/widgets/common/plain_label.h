#pragma once

#include "core/themes/text_styles.h"
#include "core/themes/theme_palette.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace brakenvale {

// How a plain label looks; every field is optional and leaves the label's default alone.
struct PlainLabelOptions {
    // The text colour; an invalid colour keeps the palette's.
    QColor color{};
    // The text colour by its role, in the theme of the label's window whenever it shows or the
    // theme flips (over `color`): the way for a label made before it is placed in its window.
    std::optional<VisualRole> role{};
    // The whole font; the size and weight below apply on top of it (or of the label's own font).
    std::optional<QFont> font{};
    int pixelSize = 0; // 0 keeps the size
    std::optional<QFont::Weight> weight{};
    Qt::Alignment alignment{};
    bool wordWrap = false;
    // One line cut with an ellipsis where it is too long for its width; such a label may be
    // laid out narrower than its text. `text()` stays the whole text.
    bool elide = false;
    QString objectName{};
};

// The one way screens make a label: its text is always plain text (never rich text, since
// labels show text from the server, files and people).
QLabel* makePlainLabel(const QString& text, const PlainLabelOptions& options, QWidget* parent = nullptr);

// A label in a resolved text style (its font and colour), with the other options of `options`.
QLabel* makeStyledLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
QLabel* makeStyledLabel(const QString& text, const TextStyle& style, PlainLabelOptions options,
                        QWidget* parent = nullptr);

// The weight of a bold or regular label.
inline QFont::Weight boldOrNormal(bool bold) {
    return bold ? QFont::Bold : QFont::Normal;
}

} // namespace brakenvale
