#pragma once

#include <QTimer>
#include <QWidget>

class QPainter;

namespace brakenvale {

// A turning arc while something loads; its timer runs only while it is shown.
class UserBusySpinner final : public QWidget {
    Q_OBJECT
public:
    explicit UserBusySpinner(double size, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    int angle() const { return m_angle; }

    // The arc itself, for cells painted by a delegate.
    static void paintArc(QPainter& painter, const QRectF& box, int angle, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_size;
    int m_angle = 0;
    QTimer m_timer;
};

} // namespace brakenvale
