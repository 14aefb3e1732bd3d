#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

#include <optional>

namespace brakenvale {

class DesktopOpenPages;
class Navigator;

// The strip of open pages: one chip per entry (object name "open_page_chip_" and the route),
// the active one filled with the accent, each with a close button ("open_page_close_" and the
// route). Rebuilt whenever the list tells of a change. An empty list keeps the strip's full
// height so the layout does not jump. When the chips overflow, the strip scrolls to keep the
// active chip in view, shows a fading arrow at each end that has more chips ("open_pages_more_left",
// "open_pages_more_right"; a click scrolls that way), and scrolls with the vertical wheel and by
// dragging (a drag never selects the chip it started on).
class DesktopOpenPagesBar : public QWidget {
    Q_OBJECT

public:
    DesktopOpenPagesBar(DesktopOpenPages& pages, Navigator& navigator, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Scroll position of the chips, 0 at the first one.
    int scrollOffset() const;
    int maximumScrollOffset() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

Q_SIGNALS:
    // The chips were made anew; the owner sets their place in the window's Tab order.
    void chipsRebuilt();

private:
    void rebuild();
    void revealActive();
    void updateMore();
    void scrollBy(int delta);

    QPointer<DesktopOpenPages> m_pages;
    QPointer<Navigator> m_navigator;
    QScrollArea* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    QWidget* m_moreLeft = nullptr;
    QWidget* m_moreRight = nullptr;
    std::optional<QPoint> m_pressAt;
    int m_pressOffset = 0;
    bool m_dragging = false;
};

} // namespace brakenvale
