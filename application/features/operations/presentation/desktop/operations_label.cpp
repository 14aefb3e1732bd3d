#include "features/operations/presentation/desktop/operations_label.h"

#include <QLabel>
#include <QPalette>

namespace brakenvale::operations {

QLabel* operationsLabel(const QString& text, VisualRole role, QWidget* parent, const QString& name) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemePalette::of(parent).role(role));
    label->setPalette(palette);
    return label;
}

} // namespace brakenvale::operations
