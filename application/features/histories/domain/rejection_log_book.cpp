/*
 * Keeps the held rejection rows and their filtered view in step. A reset or a new filter rebuilds
 * the view from the held rows, while an appended page or a live row is tested by itself with the
 * same filter arguments. The scope stored by a reset decides whether the client filter applies,
 * which requests can be answered locally and which live messages belong. Merging a live row does
 * not check that it belongs, so the caller asks accepts() first.
 */
#include "features/histories/domain/rejection_log_book.h"

#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/order_rejection_record.h"

namespace brakenvale {

void RejectionLogBook::resetTo(QList<RejectionLogModel> rows, int totalRecords, RejectionLogFetchScope scope,
                               RejectionLogFilters filters) {
    m_logs = std::move(rows);
    m_total = totalRecords;
    // Set before refilter(), which reads the scope to decide whether the client filter applies.
    m_scope = std::move(scope);
    refilter(std::move(filters));
}

void RejectionLogBook::append(const QList<RejectionLogModel>& rows, int totalRecords) {
    m_logs.append(rows);
    m_total = totalRecords;
    for (const RejectionLogModel& row : rows) {
        if (passes(row))
            m_shown.append(row);
    }
}

void RejectionLogBook::refilter(RejectionLogFilters filters) {
    m_filters = std::move(filters);
    // Rows fetched for one profile are not filtered by client name again. passes() has to make the
    // same choice, or live rows and rebuilt rows would differ.
    const bool byProfile = m_scope && m_scope->profileId;
    m_shown = rejectionrows::filter(m_logs, byProfile ? std::nullopt : m_filters.client, m_filters.days.start,
                                    m_filters.days.end, m_filters.exchange, m_filters.symbol);
}

bool RejectionLogBook::passes(const RejectionLogModel& row) const {
    const bool byProfile = m_scope && m_scope->profileId;
    return !rejectionrows::filter({row}, byProfile ? std::nullopt : m_filters.client, m_filters.days.start,
                                  m_filters.days.end, m_filters.exchange, m_filters.symbol)
                .isEmpty();
}

bool RejectionLogBook::servesLocally(const DateRange& days, std::optional<qint64> profileId) const {
    if (m_logs.isEmpty() || !m_scope)
        return false;
    // An id below 1 means no profile, so 0 matches rows fetched for the whole scope.
    const std::optional<qint64> wanted = profileId && *profileId >= 1 ? profileId : std::nullopt;
    return wanted == m_scope->profileId && days.start >= m_scope->days.start && days.end <= m_scope->days.end;
}

bool RejectionLogBook::accepts(const RejectionLogStreamMessage& message) const {
    if (!m_scope || !m_scope->profileId)
        return true;
    if (message.profileId >= 1)
        return message.profileId == *m_scope->profileId;
    const QString client = m_filters.client.value_or(QString()).trimmed().toUpper();
    return client.isEmpty() || client == message.userName.trimmed().toUpper();
}

bool RejectionLogBook::upsertLive(const RejectionLogModel& row) {
    const bool inserted = rejectionrows::upsert(m_logs, row);
    if (inserted) {
        ++m_total;
        if (passes(row))
            m_shown.prepend(row);
        return true;
    }
    // Replaced: the shown list follows the held order, so rebuild the one place it sits.
    const bool shows = passes(row);
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (m_shown.at(i).id == row.id) {
            if (shows)
                m_shown[i] = row;
            else
                m_shown.removeAt(i);
            return false;
        }
    }
    // The replaced row passes the filters now but was not shown before, so its place among the
    // shown rows comes from a rebuild in held order.
    if (shows)
        refilter(m_filters);
    return false;
}

} // namespace brakenvale
