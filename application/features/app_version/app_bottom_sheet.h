#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace brakenvale {

// A modal sheet at the bottom of a window: a layer over the whole window that takes every
// press and key, with the body at the bottom centre, at most 480 pixels wide, or the full width
// when the window's shortest side is under 600. A dismissible sheet closes on a press outside
// the body and on Escape; the owner closes any sheet by deleting it.
class AppBottomSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxBodyWidth = 480;
    static constexpr int kCompactBelow = 600;

    // Null when `context` has no window; the sheet takes over `body`.
    static AppBottomSheet* open(QWidget* context, QWidget* body, bool dismissible, const QString& routeName);

    bool isDismissible() const { return m_dismissible; }
    QWidget* body() const { return m_body; }
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AppBottomSheet(QWidget* window, QWidget* body, bool dismissible);
    void place();

    QWidget* m_body;
    bool m_dismissible;
};

} // namespace brakenvale
