#include "features/audit_reports/presentation/change_log_panel_state.h"

#include "core/utils/json_readers.h"

#include <QStringList>

#include <algorithm>

namespace brakenvale {

std::optional<quint64> ChangeLogPanelModel::begin(bool append) {
    if (append) {
        if (!hasMore || loading || loadingMore)
            return std::nullopt;
        loadingMore = true;
        return ticket;
    }
    ++ticket;
    loading = true;
    loadingMore = false;
    error.reset();
    currentPage = 1;
    hasMore = false;
    rows.clear();
    total = 0;
    return ticket;
}

void ChangeLogPanelModel::applyFailure(bool append, const QString& message) {
    loading = false;
    loadingMore = false;
    if (append)
        return;
    error = message;
    rows.clear();
    total = 0;
    hasMore = false;
}

void ChangeLogPanelModel::applyPage(bool append, int pageAsked, const BackOfficeActivityChangePage& page) {
    loading = false;
    loadingMore = false;
    error.reset();
    if (append && page.items.isEmpty()) {
        hasMore = false;
        return;
    }
    const qsizetype before = rows.size();
    QList<BackOfficeActivityChange> merged =
        append ? appendPagedItems(rows, page.items, &ChangeLogPanelModel::mergeKey) : page.items;
    // A page that brings nothing new ends the paging and leaves the rows as they were.
    if (append && merged.size() <= before) {
        hasMore = false;
        return;
    }
    rows = std::move(merged);
    currentPage = pageAsked;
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
    return std::clamp(*available - 140 * scale, 260.0, 520.0);
}

} // namespace brakenvale
