#pragma once

#include <QGraphicsEffect>
#include <QObject>

#include <functional>

class QVariantAnimation;
class QWidget;

namespace brakenvale {

// The entrance of dashboard block `n` at linear time `t` (0 to 1 over 900 ms): it waits for a
// fraction min(0.12 n, 0.6) of the time, then runs out-cubic to 1.
double dashboardEntranceValue(double t, int n);

// A number easing out-cubic from the value it shows to each new target. Equal targets do not
// restart it, so a rebuild with the same figure leaves it where it is.
class DashboardTween : public QObject {
    Q_OBJECT
public:
    DashboardTween(int durationMs, std::function<void()> changed, QObject* parent);
    double value() const { return m_value; }
    double target() const { return m_target; }
    void setTarget(double target);
    // Jumps to the target.
    void finish();
    bool running() const;

private:
    QVariantAnimation* m_animation;
    std::function<void()> m_changed;
    double m_value = 0;
    double m_target = 0;
};

// Draws its widget faded to `opacity` and lowered by `drop` pixels (the entrance).
class DashboardEntranceEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit DashboardEntranceEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
    void setProgress(double value);
    double opacity() const { return m_opacity; }
    double drop() const { return m_drop; }
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    double m_opacity = 0;
    double m_drop = 18;
};

// Fades `widget` in while it rises from 18 lower over 900 ms, block `n` of the page's order;
// the effect leaves the widget when done.
void playDashboardEntrance(QWidget* widget, int n);
// Ends a running entrance of `widget` at once.
void finishDashboardEntrance(QWidget* widget);
// Whether `widget` is still entering.
bool dashboardEntering(const QWidget* widget);

} // namespace brakenvale
