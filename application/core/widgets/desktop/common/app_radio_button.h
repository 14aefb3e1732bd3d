#pragma once

#include <QColor>
#include <QVariant>
#include <QWidget>

class QPainter;

namespace brakenvale {

class ThemePalette;

// One radio button with a label. It is selected when its value equals the group value; a click
// on the row reports its own value through `chosen`, also when it is already selected. The
// owner moves the selection with `setGroupValue`. It looks as the radio groups do, in the roles of
// the theme shown: the chosen one in the accent, the others as plain text with a muted ring, so an
// option not chosen reads as one that can be chosen, never as a disabled one. A Tab stop: Space
// reports its value as a click does, and it wears the focus ring while Tab has brought the
// keyboard to it.
class AppRadioButton : public QWidget {
    Q_OBJECT

public:
    AppRadioButton(QVariant value, QVariant groupValue, QString label, QWidget* parent = nullptr);

    bool isSelected() const { return m_groupValue.isValid() && m_value == m_groupValue; }
    void setGroupValue(QVariant groupValue);
    QSize sizeHint() const override;

    // The ring (with a dot of half its size when selected) of the radio controls.
    static void paintRing(QPainter& painter, const QRectF& ring, bool selected, const QColor& ringColor,
                          const QColor& dotColor);
    // One option as the radio controls draw it: the ring in `ring`, the label in `labelArea`
    // (`fontSize` points), the chosen one in the accent, the others as plain text with a muted ring.
    static void paintOption(QPainter& painter, const ThemePalette& palette, const QRectF& ring, const QRectF& labelArea,
                            bool selected, const QString& label, double fontSize);

Q_SIGNALS:
    void chosen(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QVariant m_value;
    QVariant m_groupValue;
    QString m_label;
};

} // namespace brakenvale
