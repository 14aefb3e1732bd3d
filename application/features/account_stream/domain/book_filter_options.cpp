#include "features/account_stream/domain/book_filter_options.h"

namespace brakenvale {

BookFilterOptions::~BookFilterOptions() = default;

QMetaObject::Connection BookFilterOptions::watchUsers(QObject*, std::function<void(const QList<BookFilterUser>&)>) {
    return {};
}

} // namespace brakenvale
