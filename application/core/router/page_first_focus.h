#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace brakenvale {

// Where the keyboard starts on a page that has just come on top: its own table or its first field
// (a box to type in, a list to choose from, a tick box), never one of its buttons, which on a book
// act on every row at once ("Cancel All Orders"), and never the window's controls around it. A
// page that was shown before gets back the field it last had. Until the page shows such a place
// (a gated body or a filter bar is built after the page), the page itself holds the keyboard, and
// the start is given as soon as one shows. Until the person presses a key or the mouse, a start
// that goes (a body rebuilt) is given again, and a dialog that held the keyboard and closed
// without handing it back leaves it to the page, rather than to the window's controls or nothing.
class PageFirstFocus final : public QObject {
    Q_OBJECT

public:
    // Gives `page` its first focus now, or as soon as it shows a place to start. `view` is the
    // widget the pages are shown in: the keyboard is taken from it (the page that went) or from
    // nowhere, never from a dialog or window that holds it outside the pages.
    static void place(QWidget* page, QWidget* view);

    // The first place in `page`'s focus chain a person starts from, or null when it has none.
    // Widgets under one marked as the page's chrome (the property below) are not the page's own.
    static QWidget* startOf(QWidget* page);

    // The property that marks a part of a page as the chrome around its body (the shell's rail
    // and its strip of open pages).
    static constexpr const char* kChromeProperty = "pageChrome";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PageFirstFocus(QWidget* page, QWidget* view);
    bool tryPlace();
    void finish();

    QPointer<QWidget> m_page;
    QPointer<QWidget> m_view;
};

} // namespace brakenvale
