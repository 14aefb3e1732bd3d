#pragma once

#include <QString>

namespace brakenvale {

// The exchange and symbol filter lists of one user's activity tabs: warmed when that user's
// details dialog opens and dropped when it closes, so the next opening reads them afresh. The
// activity tabs' module registers it; without one the dialog warms nothing of theirs.
class UserDetailsFilterCaches {
public:
    virtual ~UserDetailsFilterCaches() = default;
    virtual void preloadFilterOptions(const QString& userId) = 0;
    virtual void clearFilterCache(const QString& userId) = 0;
};

} // namespace brakenvale
