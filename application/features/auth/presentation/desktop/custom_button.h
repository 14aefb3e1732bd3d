#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace brakenvale {

// The raised, gradient-filled action button of the sign-in screens ("Login", "Demo Login",
// "Verify"). While loading it shows "Please Wait..." with a spinner, ignores presses and
// reports itself disabled.
class CustomButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        QString label{};
        QColor color{};
        std::optional<QColor> textColor{}; // white when absent
        int height = 46;
        double fontSize = 16;
        QString identifier{}; // no identifier: no semantics of its own
        QString semanticLabel{};
    };

    explicit CustomButton(Options options, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // The text drawn now.
    QString displayText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    Options m_options;
    bool m_loading = false;
    bool m_hovered = false;
    int m_spinTimer = 0;
    int m_spinAngle = 0;
};

// The colour mixed toward white (positive amount) or black (negative amount).
QColor mixedColor(const QColor& color, double amount);

} // namespace brakenvale
