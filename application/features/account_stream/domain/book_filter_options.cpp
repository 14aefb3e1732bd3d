#include "features/account_stream/domain/book_filter_options.h"

namespace brakenvale {

BookFilterOptions::~BookFilterOptions() = default;

std::optional<qint64> BookFilterOptions::profileIdOf(const QString& name, Qt::CaseSensitivity cs) const {
    for (const BookFilterUser& user : users())
        if (user.name.compare(name, cs) == 0)
            return user.profileId;
    return std::nullopt;
}

QMetaObject::Connection BookFilterOptions::watchUsers(QObject*, std::function<void(const QList<BookFilterUser>&)>) {
    return {};
}

void BookFilterOptions::whenUsersMade(QObject* receiver, std::function<void(const QList<BookFilterUser>&)> made) {
    if (receiver && made)
        made(users());
}

} // namespace brakenvale
