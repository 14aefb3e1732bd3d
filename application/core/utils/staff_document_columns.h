#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace brakenvale {

// One column of a staff book's server document: the id of the screen's column it is and its
// heading.
struct StaffDocumentColumn {
    const char* id;
    const char* label;
};

// The columns of the server's document of each staff book, by its export type ("pending_orders",
// "cancelled_orders", "trades", "net_position", "deals", "rejection_logs", "user_wise_pnl"): the
// administrator's layout of the book's screen, in its order (the server exports for them). The
// screens lay their staff columns out by it and the server heads its documents with it, so a
// column of a document is named and placed here only. None for a type of no staff book.
QList<StaffDocumentColumn> staffDocumentColumns(QStringView type);

// The headings of the same columns, in their order.
QStringList staffDocumentLabels(QStringView type);

} // namespace brakenvale
