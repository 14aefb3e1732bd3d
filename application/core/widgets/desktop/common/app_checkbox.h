#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace brakenvale {

struct AppCheckboxOptions {
    QString label{};
    double size = 18;
    std::optional<QColor> activeColor{};
    std::optional<QColor> borderColor{};
    std::optional<QColor> labelColor{};
    double fontSize = 13;
    bool enabled = true;
};

// A drawn checkbox with a label on its right. A click anywhere on the row reports the negated
// value through `changed` while enabled; the box shows a new value only when the owner sets it.
// Disabled, only the label fades.
class AppCheckbox : public QWidget {
    Q_OBJECT

public:
    using Options = AppCheckboxOptions;

    AppCheckbox(bool value, Options options, QWidget* parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    void setCheckboxEnabled(bool enabled);
    QSize sizeHint() const override;

Q_SIGNALS:
    void changed(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_value;
    Options m_options;
};

} // namespace brakenvale
