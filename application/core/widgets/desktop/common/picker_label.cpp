/*
 * Builds a label that shows markup characters literally and has no parent, so the caller must
 * place it in a layout or delete it.
 */
#include "core/widgets/desktop/common/picker_label.h"

#include <QLabel>
#include <QPalette>

namespace brakenvale {

QLabel* pickerLabel(const QString& text, const TextStyle& style) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, style.color);
    label->setPalette(pal);
    return label;
}

} // namespace brakenvale
