#pragma once

#include <QCoroTask>
#include <QString>

namespace brakenvale {

// The details reader's cache of one user's details: warmed when his details dialog opens and
// dropped when it closes, so that the next opening reads them afresh. The users module registers
// its one details reader under it.
class UserDetailsReadCache {
public:
    virtual ~UserDetailsReadCache() = default;
    virtual QCoro::Task<> preloadDetails(QString userId) = 0;
    virtual void clearDetailsCache(const QString& userId) = 0;
};

} // namespace brakenvale
