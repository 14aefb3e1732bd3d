#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace brakenvale {

class CommonDialog;

// Asks to confirm a delete or reject of trades and for the reason the server records with it:
// the question, a three-line reason field filled with `defaultReason`, "No" and "Yes". "Yes"
// with a blank reason says "Reason is required" and stays; otherwise the dialog closes first
// and `onConfirm` then gets the trimmed reason, once. Keyed by its title: a second dialog of
// the same title replaces the open one.
class TradeActionConfirmDialog {
public:
    static CommonDialog* show(QWidget* context, const QString& title, const QString& message,
                              const QString& defaultReason, bool forceDark,
                              std::function<void(QString reason)> onConfirm);
};

} // namespace brakenvale
