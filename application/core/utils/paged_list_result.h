#pragma once

#include <QList>

#include <optional>

namespace brakenvale {

// One page of records as a list request returns it: the records, their count, where the page
// sits, and what the server said about the rest (when it said anything).
template <class T>
struct PagedListResult {
    QList<T> items{};
    int itemCount = 0;
    int pageNumber = 1;
    int pageSize = 0;
    std::optional<int> totalRecordCount{};
    std::optional<bool> hasNextPage{};

    bool operator==(const PagedListResult&) const = default;
};

} // namespace brakenvale
