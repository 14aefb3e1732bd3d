#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace brakenvale {

struct AppSwitchOptions {
    std::optional<QColor> activeColor{};
    std::optional<QColor> inactiveColor{};
    double width = 44;
    double height = 24;
    double thumbSize = 20;
};

// An on/off switch. It reports the negated value through `changed` (on a click, or Space while
// it has the keyboard) and shows a new value only when the owner sets it.
class AppSwitch : public QWidget {
    Q_OBJECT

public:
    using Options = AppSwitchOptions;

    explicit AppSwitch(bool value, Options options = {}, QWidget* parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    void setSwitchEnabled(bool enabled) { m_enabled = enabled; }
    QColor activeColor() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void changed(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_value;
    bool m_enabled = true;
    Options m_options;
};

} // namespace brakenvale
