#pragma once

#include <QPointer>
#include <QWidget>

namespace brakenvale {

// Marks a screen's body as shown inside the report frame, where filter bars fold with the
// window's header filter toggle. It carries nothing but its presence.
class HeaderFilterScope : public QWidget {
    Q_OBJECT

public:
    explicit HeaderFilterScope(QWidget* child, QWidget* parent = nullptr);

    // True when a scope encloses `widget`.
    static bool of(const QWidget* widget);
};

// The card a filter bar sits in inside the report frame: full width with margins 12 at the
// sides and 8 below, square top corners and rounded bottom ones, a diagonal gradient and the
// header card shadow.
class HeaderFilterCard : public QWidget {
    Q_OBJECT

public:
    explicit HeaderFilterCard(QWidget* child, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Wraps a screen's filter bar. Outside a `HeaderFilterScope` it shows the bar as it is, always;
// inside one it shows the bar in a `HeaderFilterCard` ("filters_open") while the window's
// header filters are visible and an empty box of no height ("filters_closed") otherwise.
class HeaderFilterPanel : public QWidget {
    Q_OBJECT

public:
    explicit HeaderFilterPanel(QWidget* child, QWidget* parent = nullptr);

    bool inScope() const { return m_inScope; }
    bool cardShown() const;

protected:
    bool event(QEvent* event) override;

private:
    void attach();
    void follow(bool visible);

    QWidget* m_child;
    HeaderFilterCard* m_card;
    QWidget* m_closed;
    bool m_inScope = false;
    QMetaObject::Connection m_connection;
};

} // namespace brakenvale
