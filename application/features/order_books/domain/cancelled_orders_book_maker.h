#pragma once

class QWidget;

namespace brakenvale {

// Makes the cancelled orders book (the rejection log's "Cancel Order" tab) for the session signed
// in now, for screens of other features; the order books' module registers it. The book reads its
// first page when made and follows the rejection log's order slot while it lives.
class CancelledOrdersBookMaker {
public:
    virtual ~CancelledOrdersBookMaker() = default;
    virtual QWidget* make(QWidget* parent) = 0;
};

} // namespace brakenvale
