#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace brakenvale {

class DesktopOpenPages;
class Navigator;

// The strip of open pages: one chip per entry (object name "open_page_chip_" and the route),
// the active one filled with the accent, each with a close button ("open_page_close_" and the
// route). Rebuilt whenever the list tells of a change. An empty list keeps the strip's full
// height so the layout does not jump.
class DesktopOpenPagesBar : public QWidget {
    Q_OBJECT

public:
    DesktopOpenPagesBar(DesktopOpenPages& pages, Navigator& navigator, QWidget* parent = nullptr);

    QSize sizeHint() const override;

private:
    void rebuild();

    QPointer<DesktopOpenPages> m_pages;
    QPointer<Navigator> m_navigator;
    QScrollArea* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
};

} // namespace brakenvale
