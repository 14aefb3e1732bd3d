#pragma once

class QString;
class QWidget;

namespace brakenvale {

// A caption over a field, both in one box that takes the field over (a form's label above its
// entry). The caption is plain text.
QWidget* makeLabelledField(const QString& label, QWidget* field, QWidget* parent = nullptr);

} // namespace brakenvale
