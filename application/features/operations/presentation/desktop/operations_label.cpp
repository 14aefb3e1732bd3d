/*
 * Creates the labels used by the operations widgets, with their format, wrapping and theme role
 * set in one place.
 */
#include "features/operations/presentation/desktop/operations_label.h"

#include "core/themes/theme_follower.h"

#include <QLabel>
#include <QPalette>

namespace brakenvale::operations {

QLabel* operationsLabel(const QString& text, VisualRole role, QWidget* parent, const QString& name) {
    auto* label = new QLabel(text, parent);
    // Shows markup characters literally; by default QLabel guesses whether a text is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setObjectName(name);
    setTextRole(label, role);
    return label;
}

} // namespace brakenvale::operations
