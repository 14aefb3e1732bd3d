#pragma once

#include "features/order_books/domain/order_book_rows.h"

#include <functional>

class QWidget;

namespace brakenvale {

// Opens "Trade Details" of one pending order over `context`, with the actions the signed-in
// session may take on it (modify, cancel, and pending to success for a client's session), for
// screens that hold no pending orders book. `changed` runs after a change went through.
class PendingOrderDetailsOpener {
public:
    virtual ~PendingOrderDetailsOpener() = default;
    virtual void open(QWidget* context, const PendingOrder& order, std::function<void()> changed) = 0;
};

} // namespace brakenvale
