#pragma once

#include <QAbstractButton>

namespace brakenvale {

// A tab of the side or order type rows: filled when selected, tinted otherwise.
class OrderTabButton : public QAbstractButton {
public:
    enum class Tone { neutral, buy, sell };
    OrderTabButton(const QString& text, Tone tone, QWidget* parent);
    QSize sizeHint() const override { return {100, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
};

// The place button: a bar in the side's colour with the order's caption; busy shows a ring,
// disabled ignores pointer and keys. Enter or Space press it on release.
class OrderPlaceButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit OrderPlaceButton(QWidget* parent = nullptr);
    void setSell(bool sell);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override { return {360, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_sell = false;
    bool m_busy = false;
    bool m_hovered = false;
    bool m_keyDown = false;
};

} // namespace brakenvale
