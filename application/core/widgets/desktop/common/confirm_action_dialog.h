#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace brakenvale {

// The yes/no question asked before an action; one per window at a time. A second `show`
// while one is open is dropped. The window's confirm flag clears whenever the dialog leaves
// the window, by any path (also `CommonDialog::closeAll` on a page change).
class ConfirmActionDialog {
public:
    static void show(QWidget* context, const QString& message, std::function<void()> action,
                     const QString& title);
    static void confirmAdd(QWidget* context, std::function<void()> action);
    static void confirmSave(QWidget* context, std::function<void()> action);
    static void confirmUpdate(QWidget* context, std::function<void()> action);
    static bool isOpen(QWidget* context);
};

} // namespace brakenvale
