#pragma once

#include "core/errors/result.h"
#include "core/state/load_states.h"
#include "core/utils/date_filter_defaults.h"
#include "features/audit_reports/domain/activity_views_table.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace brakenvale {

// What the activity detail dialog shows.
struct ActivityDetailState {
    LoadStatus status = LoadStatus::initial;
    QList<ActivityDisplayRow> rows{};
    qint64 total = 0;
    std::optional<QList<ActivityDisplayRow>> intradayRows{}; // "trade_margin" only
    std::optional<QList<ActivityDisplayRow>> carryForwardRows{};
    bool hasMore = false;
    bool isLoadingMore = false;
    QString message{};
    QStringList exchangeNames{};
    bool exchangesLoading = false;
};

// The local filters of the dialog: a date range (inclusive days, local time) and an exchange.
struct ActivityDetailFilters {
    std::optional<DateRange> range{};
    std::optional<QString> exchange{};
};

// The changes of `changes` the filters keep, in their order: the exchange compared trimmed and
// upper-cased; a change without a date is dropped by any date range.
QList<const ProfileActivityChange*> activityVisibleChanges(const QList<ProfileActivityChange>& changes,
                                                           const ActivityDetailFilters& filters);

// The change history of one category of one profile, page by page (100 a page), filtered on
// the client. Every load's answer applies only while it is the holder's newest (a new fetch
// drops the answers of the old one). `changed` follows every new state.
class ActivityDetailHolder : public QObject {
    Q_OBJECT
public:
    using GetChanges = std::function<QCoro::Task<Result<ProfileActivityChangePage>>(QString category, int page,
                                                                                    std::optional<qint64> profile)>;
    using GetExchanges = std::function<QCoro::Task<Result<QStringList>>()>;

    ActivityDetailHolder(GetChanges changes, GetExchanges exchanges, QObject* parent = nullptr);

    const ActivityDetailState& state() const { return m_state; }
    const QString& categoryKey() const { return m_category; }

    void fetch(QString categoryKey, std::optional<qint64> profileId);
    // Replaces both filters (a missing one clears its filter); no request.
    void filter(ActivityDetailFilters filters);
    // The next page, only while the server has one, no filter is on and none is loading.
    void loadMore();

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<> runFetch(QPointer<ActivityDetailHolder> self, quint64 generation, bool names);
    static QCoro::Task<> runMore(QPointer<ActivityDetailHolder> self, quint64 generation);
    void emitMapped(bool loadingMore);
    void setState(ActivityDetailState state);

    GetChanges m_getChanges;
    GetExchanges m_getExchanges;
    ActivityDetailState m_state;
    QString m_category;
    std::optional<qint64> m_profile;
    int m_page = 1;
    bool m_serverHasNext = false;
    qint64 m_serverTotal = 0;
    ActivityDetailFilters m_filters;
    QList<ProfileActivityChange> m_changes;
    QStringList m_names;
    quint64 m_generation = 0;
};

} // namespace brakenvale
