#pragma once

#include "core/widgets/desktop/table/view_data_table.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

namespace brakenvale {

// While `more` holds, the end of `table` asks for the next page through `ask`, as long as `owner`
// lives; otherwise the table asks for nothing.
inline void offerNextPage(ViewDataTable& table, bool more, QObject* owner, std::function<void()> ask) {
    if (!more) {
        table.setOnLoadMore({});
        return;
    }
    QPointer<QObject> guard(owner);
    table.setOnLoadMore([guard, ask = std::move(ask)] {
        if (guard)
            ask();
    });
}

} // namespace brakenvale
