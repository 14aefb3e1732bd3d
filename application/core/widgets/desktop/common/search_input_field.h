#pragma once

#include <QString>
#include <Qt>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace brakenvale {

class CustomInputField;

// The search box of a page's bar: "Search" with the magnifier in front, `width` wide, its line
// editor named "Search" for assistive tools.
CustomInputField* makeSearchInputField(double width, QWidget* parent);

// The search box and the record count after it, added to the end of `bar` with `alignment`: the
// line editor named `name` + "SearchEdit", the count (a bare label its page fills) `name` +
// "RecordCount".
struct SearchAndCount {
    QLineEdit* search = nullptr;
    QLabel* count = nullptr;
};
SearchAndCount addSearchAndCount(QBoxLayout* bar, double width, const QString& name, QWidget* parent,
                                 Qt::Alignment alignment = {});

} // namespace brakenvale
