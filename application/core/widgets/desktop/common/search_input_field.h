#pragma once

#include <QString>

class QWidget;

namespace brakenvale {

class CustomInputField;

// The search box of a page's bar: "Search" with the magnifier in front, `width` wide, its line
// editor named "Search" for assistive tools.
CustomInputField* makeSearchInputField(double width, QWidget* parent);

} // namespace brakenvale
