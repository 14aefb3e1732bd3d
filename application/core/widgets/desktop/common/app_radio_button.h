#pragma once

#include <QColor>
#include <QVariant>
#include <QWidget>

#include <optional>

class QPainter;

namespace brakenvale {

struct AppRadioButtonOptions {
    std::optional<QColor> activeColor{};   // default the deep header blue
    std::optional<QColor> inactiveColor{}; // label only; default light grey
};

// One radio button with a label. It is selected when its value equals the group value; a click
// on the row reports its own value through `chosen`, also when it is already selected. The
// owner moves the selection with `setGroupValue`. It looks the same in both themes.
class AppRadioButton : public QWidget {
    Q_OBJECT

public:
    using Options = AppRadioButtonOptions;

    AppRadioButton(QVariant value, QVariant groupValue, QString label, Options options = {}, QWidget* parent = nullptr);

    bool isSelected() const { return m_groupValue.isValid() && m_value == m_groupValue; }
    void setGroupValue(QVariant groupValue);
    QSize sizeHint() const override;

    // The ring (with a dot of half its size when selected) of the radio controls.
    static void paintRing(QPainter& painter, const QRectF& ring, bool selected, const QColor& ringColor,
                          const QColor& dotColor);

Q_SIGNALS:
    void chosen(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QVariant m_value;
    QVariant m_groupValue;
    QString m_label;
    Options m_options;
};

} // namespace brakenvale
