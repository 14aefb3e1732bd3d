#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace brakenvale::binary {

// Makes the binary trading screen for a window: the workspace with its own state holder, started
// with `startSymbol`; `onTitle` receives the selected symbol's title. Registered by the binary
// trading module for any window that hosts it.
class BinaryTradingWorkspaces {
public:
    virtual ~BinaryTradingWorkspaces() = default;
    virtual QWidget* create(const QString& startSymbol, std::function<void(const QString& title)> onTitle,
                            QWidget* parent) = 0;
};

} // namespace brakenvale::binary
