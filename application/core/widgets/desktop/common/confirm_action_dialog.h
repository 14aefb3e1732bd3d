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
    // `yesText` and `noText` name the two answers where "Yes" and "No" would not read well.
    static void show(QWidget* context, const QString& message, std::function<void()> action, const QString& title,
                     const QString& yesText = QStringLiteral("Yes"), const QString& noText = QStringLiteral("No"));
    static void confirmAdd(QWidget* context, std::function<void()> action);
    static void confirmSave(QWidget* context, std::function<void()> action);
    static void confirmUpdate(QWidget* context, std::function<void()> action);
    static bool isOpen(QWidget* context);
};

} // namespace brakenvale
