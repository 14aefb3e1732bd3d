/*
 * Applies page loads to the held rows, the key index and the paging flags so that the three stay
 * in step. A load starts with begin(), and its answer then goes to applyPage() or applyFailure().
 * Neither of those checks the ticket, so the caller must test isCurrent() first, or an outdated
 * answer would overwrite newer rows.
 */
#include "features/audit_reports/presentation/change_log_panel_state.h"

#include <QStringList>

#include <algorithm>

namespace brakenvale {

std::optional<quint64> ChangeLogPanelModel::begin(bool append) {
    if (append) {
        // An append needs a known further page and no load under way, so two appends can't ask for
        // the same page.
        if (!hasMore || loading || loadingMore)
            return std::nullopt;
        loadingMore = true;
        return ticket;
    }
    // The new ticket outdates an append still under way. Its answer will not be applied, so
    // loadingMore is cleared here.
    ++ticket;
    loading = true;
    loadingMore = false;
    error.reset();
    currentPage = 1;
    hasMore = false;
    clearRows();
    total = 0;
    return ticket;
}

void ChangeLogPanelModel::clearRows() {
    rows.clear();
    positions.clear();
}

bool ChangeLogPanelModel::mergeAppended(const QList<BackOfficeActivityChange>& items) {
    // Looks before touching anything: a page made up only of held keys must leave even the values
    // of the held rows unchanged.
    const bool adds = std::any_of(items.cbegin(), items.cend(), [this](const BackOfficeActivityChange& c) {
        const std::optional<QString> key = mergeKey(c);
        return !key || !positions.contains(*key);
    });
    if (!adds)
        return false;
    for (const BackOfficeActivityChange& c : items) {
        const std::optional<QString> key = mergeKey(c);
        if (key) {
            if (const auto held = positions.constFind(*key); held != positions.constEnd()) {
                rows[*held] = c;
                continue;
            }
            // Indexed before the append, while rows.size() is still the position the new row will
            // take. A key repeated within the page then replaces its first occurrence.
            positions.insert(*key, rows.size());
        }
        rows.append(c);
    }
    return true;
}

void ChangeLogPanelModel::applyFailure(bool append, const QString& message) {
    loading = false;
    loadingMore = false;
    // A failed append keeps the rows, the count and hasMore, so the same page can be asked for
    // again.
    if (append)
        return;
    error = message;
    clearRows();
    total = 0;
    hasMore = false;
}

bool ChangeLogPanelModel::applyPage(bool append, int pageAsked, const BackOfficeActivityChangePage& page) {
    loading = false;
    loadingMore = false;
    error.reset();
    if (append) {
        // A page that brings nothing new ends the paging and leaves the rows as they were.
        if (page.items.isEmpty() || !mergeAppended(page.items)) {
            hasMore = false;
            return false;
        }
    } else {
        clearRows();
        rows = page.items;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (const std::optional<QString> key = mergeKey(rows.at(i)); key && !positions.contains(*key))
                positions.insert(*key, i);
    }
    currentPage = pageAsked;
    // An append can raise the count but not lower it: with 250 held, a page reporting 240 leaves
    // 250.
    if (!append)
        total = page.totalRecordCount >= 1 ? page.totalRecordCount : rows.size();
    else if (page.totalRecordCount > total)
        total = page.totalRecordCount;
    else if (total < 1)
        total = rows.size();
    if (total < 1)
        hasMore = page.items.size() >= kPageSize || page.hasNextPage;
    else
        hasMore = rows.size() < total;
    return true;
}

QString ChangeLogPanelModel::rowId(const BackOfficeActivityChange& c) {
    const QString id = c.id.trimmed();
    if (!id.isEmpty())
        return id;
    return QStringList{c.entityKey,       c.symbol,          c.exch,           c.fieldName,
                       c.updatedOnText,   c.oldValue,        c.newValue,       c.oldIntMarginPct,
                       c.newIntMarginPct, c.oldIntMarginAmt, c.newIntMarginAmt}
        .join(u'|');
}

std::optional<QString> ChangeLogPanelModel::mergeKey(const BackOfficeActivityChange& c) {
    const QString id = c.id.trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

double ChangeLogPanelModel::tableHeight(std::optional<double> available, double scale) {
    if (!available)
        return 420 * scale;
    // At scale 1, 700 available gives 560, cut to 520; 500 gives 360; 300 gives 160, raised to
    // 260. The two bounds are not scaled.
    return std::clamp(*available - 140 * scale, 260.0, 520.0);
}

} // namespace brakenvale
