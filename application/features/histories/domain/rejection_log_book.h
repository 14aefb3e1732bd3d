#pragma once

#include "core/utils/date_filter_defaults.h"
#include "features/account_stream/domain/account_stream_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

struct RejectionLogStreamMessage;

// What the held rejection rows were fetched for: their days and the profile (none: the whole
// scope of the signed-in user).
struct RejectionLogFetchScope {
    DateRange days{};
    std::optional<qint64> profileId{};
    bool operator==(const RejectionLogFetchScope&) const = default;
};

// The filter bar's values as the rows are filtered by them.
struct RejectionLogFilters {
    DateRange days{};
    std::optional<QString> client{};
    std::optional<QString> exchange{};
    std::optional<QString> symbol{};
    bool operator==(const RejectionLogFilters&) const = default;
};

// The rejection rows a rejection log holds and shows. Live rejections are merged by id: a new
// one goes on top and counts one more, a known one is replaced where it stands and counts
// nothing, so the same rejection delivered twice (registry slot and broadcast) shows once.
class RejectionLogBook {
public:
    // A first page read for `scope`: the rows held and shown by `filters`, with the page's total.
    void resetTo(QList<RejectionLogModel> rows, int totalRecords, RejectionLogFetchScope scope,
                 RejectionLogFilters filters);
    // Rows of a later page appended as they come.
    void append(const QList<RejectionLogModel>& rows, int totalRecords);
    void refilter(RejectionLogFilters filters);

    // Whether View for `days` and `profileId` can be answered from the rows held: only when
    // rows are held, the profile is the one they were fetched for and the days lie inside the
    // days they were fetched for. Days never fetched are fetched, never filtered locally.
    bool servesLocally(const DateRange& days, std::optional<qint64> profileId) const;
    // Whether a live rejection belongs here: with a profile in force one of another profile is
    // dropped, and one without a profile only passes when no client is selected or its user is
    // that client (any letter case).
    bool accepts(const RejectionLogStreamMessage& message) const;
    // Merges an accepted live rejection; true when it was new.
    bool upsertLive(const RejectionLogModel& row);

    const QList<RejectionLogModel>& logs() const { return m_logs; }
    const QList<RejectionLogModel>& shown() const { return m_shown; }
    int totalRecords() const { return m_total; }
    const std::optional<RejectionLogFetchScope>& fetchedFor() const { return m_scope; }
    const RejectionLogFilters& filters() const { return m_filters; }

private:
    bool passes(const RejectionLogModel& row) const;

    QList<RejectionLogModel> m_logs;
    QList<RejectionLogModel> m_shown;
    int m_total = 0;
    std::optional<RejectionLogFetchScope> m_scope;
    RejectionLogFilters m_filters;
};

} // namespace brakenvale
