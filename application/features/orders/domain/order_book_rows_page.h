#pragma once

#include "core/state/paged_list_loader.h"
#include "features/account_stream/domain/account_stream_records.h"

#include <QList>
#include <QString>

namespace brakenvale {

// The rows a book shows of one page of orders: every record made a row by `toRow` and kept in
// view when `shown(row)`, every record's key held for the paging. What is known of the next page
// and of the total the caller sets.
template <class Row, class ToRow, class Shown>
ListPage<Row> orderBookRows(const QList<OrderRecord>& records, ToRow toRow, Shown shown) {
    ListPage<Row> out;
    for (const OrderRecord& record : records) {
        Row row = toRow(record);
        const bool inView = shown(row);
        QString key = row.id;
        out.take(std::move(key), std::move(row), inView);
    }
    return out;
}

} // namespace brakenvale
