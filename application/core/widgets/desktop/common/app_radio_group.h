#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace brakenvale {

// One choice of a radio group: the value reported and the label shown.
struct RadioOption {
    QVariant value{};
    QString label{};
};

struct AppRadioGroupOptions {
    double spacing = 24;
    double fontSize = 13;
    std::optional<double> radioSize{}; // none: a 20 x 20 ring
};

// A row of radio options in list order. A click on an option (ring or label) reports its value
// through `chosen`, also when it is the chosen one; the owner moves the selection with
// `setGroupValue`. A group value that matches no option leaves every option unselected. The group
// is one Tab stop: the arrow keys report the option before or after the chosen one, Space the
// chosen one (the first when none is), and the chosen option's label wears the focus ring while
// Tab has brought the keyboard to the group.
class AppRadioGroup : public QWidget {
    Q_OBJECT

public:
    using Options = AppRadioGroupOptions;

    AppRadioGroup(QList<RadioOption> options, QVariant groupValue, Options look = {}, QWidget* parent = nullptr);

    void setGroupValue(QVariant groupValue);
    int selectedIndex() const;
    // The clickable area of option `index`.
    QRectF optionRect(int index) const;
    QSize sizeHint() const override;
    // Every option stays inside the group: a layout never squeezes it below its options.
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void chosen(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double ringSize() const { return m_look.radioSize.value_or(20); }

    QList<RadioOption> m_options;
    QVariant m_groupValue;
    Options m_look;
};

} // namespace brakenvale
