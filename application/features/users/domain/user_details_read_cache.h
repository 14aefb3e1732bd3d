#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QObject;

namespace brakenvale {

// The details reader's cache of one user's details: warmed when his details dialog opens and
// dropped when it closes, so that the next opening reads them afresh. The users module registers
// its one details reader under it.
class UserDetailsReadCache {
public:
    virtual ~UserDetailsReadCache() = default;
    virtual QCoro::Task<> preloadDetails(QString userId) = 0;
    virtual void clearDetailsCache(const QString& userId) = 0;
    // `saved` runs, in the thread of `receiver` and while it lives, each time a section of a user
    // has been saved (or may have been): what the user's details read has changed.
    virtual void watchSaves(QObject* receiver, std::function<void(const QString& userId)> saved) = 0;
};

} // namespace brakenvale
