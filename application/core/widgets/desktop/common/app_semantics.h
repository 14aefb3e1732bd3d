#pragma once

#include <QString>

class QWidget;

namespace brakenvale {

// Gives `widget` one stable identifier (its object name, which tests and accessibility
// clients find it by) and an accessible label.
void applySemantics(QWidget* widget, const QString& identifier, const QString& label);

} // namespace brakenvale
