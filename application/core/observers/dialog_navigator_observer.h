#pragma once

#include <QObject>

namespace brakenvale {

class Navigator;

// Closes every in-window dialog that is open when the page changes (a push, a pop, a
// replacement or a clearing of the stack), after the current event turn so that the new page
// is in place first. Dialogs opened after the change (by the new page) stay.
class DialogNavigatorObserver : public QObject {
    Q_OBJECT

public:
    explicit DialogNavigatorObserver(Navigator& navigator, QObject* parent = nullptr);

private:
    void scheduleCloseAll();

    Navigator* m_navigator;
};

} // namespace brakenvale
