/*
 * Picks the name shown for a symbol, empty when both texts are blank.
 */
#include "features/dashboard/domain/dashboard_repository.h"

namespace brakenvale {

QString DashboardSymbolRecord::displayName() const {
    const QString title = symbolTitle.trimmed();
    return title.isEmpty() ? symbol.trimmed() : title;
}

} // namespace brakenvale
