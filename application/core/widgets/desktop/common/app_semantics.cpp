/*
 * Sets a widget's object and accessible names; an empty identifier keeps the old object name, an
 * empty label clears the accessible one.
 */
#include "core/widgets/desktop/common/app_semantics.h"

#include <QWidget>

namespace brakenvale {

void applySemantics(QWidget* widget, const QString& identifier, const QString& label) {
    if (!widget)
        return;
    if (!identifier.isEmpty())
        widget->setObjectName(identifier);
    widget->setAccessibleName(label);
}

} // namespace brakenvale
