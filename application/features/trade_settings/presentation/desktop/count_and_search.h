#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace brakenvale {
class CustomInputField;
} // namespace brakenvale

namespace brakenvale::trade_settings {

// The corner of a trade settings header: "RECORD : n" over the 220 wide search field. Named
// after `name`: the count `name` + "RecordCount", the field `name` + "Search" and its line
// editor `name` + "SearchEdit".
class CountAndSearch : public QWidget {
    Q_OBJECT
public:
    CountAndSearch(const QString& name, QWidget* parent);

    QLineEdit* searchBox() const;
    void setCount(qint64 count);

private:
    QLabel* m_count;
    CustomInputField* m_search;
};

} // namespace brakenvale::trade_settings
