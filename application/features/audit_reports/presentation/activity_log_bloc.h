#pragma once

#include "core/errors/result.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/audit_reports/domain/activity_log_records.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace brakenvale {

// The list and its paging hold only with LoadStatus::loaded.
struct ActivityReportState {
    LoadStatus status = LoadStatus::initial;
    QList<ActivityReport> reports{};
    QDate from{};
    QDate to{};
    int totalRecordCount = 0;
    int currentPageNumber = 1;
    bool hasNextPage = false;
    bool isLoading = false;
    bool isLoadingMore = false;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const ActivityReportState&) const = default;
};

// The activity log's holder (no screen shows it): today's first page of 20, further pages
// appended as they come, "reset" reading today's first page again. Only the newest load applies
// (a next page asked before a reload is dropped), and a next page runs once at a time.
class ActivityReportBloc : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<Result<ActivityReportPage>>(QDate from, QDate to, int page)>;

    explicit ActivityReportBloc(Fetch fetch, std::function<QDate()> today = &QDate::currentDate,
                                QObject* parent = nullptr);

    const ActivityReportState& state() const { return m_state; }
    QCoro::Task<void> load();
    QCoro::Task<void> loadNextPage();
    QCoro::Task<void> reset() { return load(); }

Q_SIGNALS:
    void stateChanged();

private:
    void emitState(ActivityReportState state);

    Fetch m_fetch;
    std::function<QDate()> m_today;
    ActivityReportState m_state;
    RequestGeneration m_requests;
};

class ServiceRegistry;

// A new activity log holder for whoever asks (the registry's factory), over the registered
// ActivityReportRepository.
void registerActivityLogServices(ServiceRegistry& sl);

} // namespace brakenvale
