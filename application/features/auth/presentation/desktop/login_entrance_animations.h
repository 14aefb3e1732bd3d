#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace brakenvale {

class LoginEntranceEffect;

// The shared timeline along which the sign-in blocks enter one after another. Played once
// after the owner's first frame; released with the owner. The compact page keeps the default
// 1400 ms; the desktop page gives 280 ms.
class LoginEntranceAnimations : public QObject {
    Q_OBJECT
public:
    enum class Interval { logo, title, server, username, password, loginBtn, footer };

    explicit LoginEntranceAnimations(QObject* owner,
                                     std::chrono::milliseconds duration = std::chrono::milliseconds(1400));

    void play();
    bool isRunning() const;
    std::chrono::milliseconds duration() const;
    // Where an interval starts and ends, as fractions of the duration.
    static double intervalStart(Interval interval);
    static double intervalEnd(Interval interval);
    // The timeline's position, 0 to 1.
    double progress() const { return m_progress; }
    // An interval's curved value at a timeline position: 0 before its start, 1 after its end.
    static double value(Interval interval, double progress);
    double value(Interval interval) const { return value(interval, m_progress); }

Q_SIGNALS:
    void ticked();
    void finished();

private:
    QVariantAnimation* m_controller;
    double m_progress = 0;
};

// Brings one block in along one interval: it fades in while rising 4.8 pixels into place. The
// block takes exactly its child's room in the layout; the lowered child is drawn over the gap
// below it, so nothing moves around it and nothing is left over once it is in place.
class LoginStaggerEntrance : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRise = 4.8;

    LoginStaggerEntrance(LoginEntranceAnimations* animations, LoginEntranceAnimations::Interval interval,
                         QWidget* child, QWidget* parent = nullptr);

    double opacity() const;
    // How far below its place the block is now, in logical pixels: (1 - t) x 4.8.
    double offset() const { return m_offset; }

private:
    void apply();

    QPointer<LoginEntranceAnimations> m_animations;
    LoginEntranceAnimations::Interval m_interval;
    LoginEntranceEffect* m_effect = nullptr;
    double m_offset = 0;
};

} // namespace brakenvale
