/*
 * Stacks a caption above a field in a new box with no outer margins.
 */
#include "core/widgets/common/labelled_field.h"

#include "core/widgets/common/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace brakenvale {

QWidget* makeLabelledField(const QString& label, QWidget* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makePlainLabel(label, {}, box));
    // Deleting the box from now on deletes the field too, whatever its former parent.
    field->setParent(box);
    column->addWidget(field);
    return box;
}

} // namespace brakenvale
