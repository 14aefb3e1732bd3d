#pragma once

#include <QObject>
#include <QString>

namespace brakenvale {

// What the order ticket is doing, as screens beside it follow it (a chart draws the order being
// entered as a guide line and reloads its pending orders after a placement).
struct OrderTicketSnapshot {
    bool open = false;
    bool isSell = false;
    QString orderType = QStringLiteral("MARKET");
    double price = 0;
    bool operator==(const OrderTicketSnapshot&) const = default;
};

// The engine's one order ticket, followed. The order entry registers one per engine.
class OrderTicketActivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual OrderTicketSnapshot current() const = 0;

Q_SIGNALS:
    void changed();
    // An order placed through the ticket was accepted.
    void orderPlaced();
};

} // namespace brakenvale
