/*
 * Keeps the state of a settlement statement: the list of periods, the chosen one, a stack of users
 * drilled into, and the report for the user on top. Loading the periods picks one and queues a
 * statement load; drilling down and going back also queue a LoadSettlementReport instead of
 * fetching themselves. All statement requests therefore pass through onLoadReport, the one place
 * that pushes or refreshes a stack level. m_requestCounter ties each reply to its request, and
 * raising it is how a handler disowns a statement still under way.
 */
#include "features/settlement_reports/presentation/settlement_report_bloc.h"

#include "core/state/read_into_state.h"

#include <algorithm>

namespace brakenvale {

// Like the two getters below, this reads the top of the drill stack and is empty when nobody is
// drilled into; the statement is then requested without a profile.
std::optional<qint64> SettlementReportState::selectedProfileId() const {
    return drillStack.isEmpty() ? std::nullopt : std::optional<qint64>(drillStack.last().profileId);
}

std::optional<QString> SettlementReportState::selectedUserName() const {
    return drillStack.isEmpty() ? std::nullopt : std::optional<QString>(drillStack.last().username);
}

std::optional<QString> SettlementReportState::selectedUserHeaderLabel() const {
    return drillStack.isEmpty() ? std::nullopt : std::optional<QString>(drillStack.last().headerLabel());
}

std::optional<SettlementPeriod> SettlementReportState::selectedPeriod() const {
    return periodWithId(periods, selectedPeriodId);
}

// Closed 5, closed 7 and open 6 come out as 6, 7, 5: being open outranks a higher id. The list is
// taken by value, so the caller's own keeps its order.
QList<SettlementPeriod> SettlementReportBloc::sortedPeriods(QList<SettlementPeriod> periods) {
    std::stable_sort(periods.begin(), periods.end(), [](const SettlementPeriod& a, const SettlementPeriod& b) {
        if (a.isOpen() != b.isOpen())
            return a.isOpen();
        return a.settlementPeriodId > b.settlementPeriodId;
    });
    return periods;
}

SettlementReportBloc::SettlementReportBloc(std::shared_ptr<SettlementReportUseCase> getReport,
                                           std::shared_ptr<SettlementPeriodsUseCase> getPeriods, QObject* parent)
    : Bloc(SettlementReportState{}, parent), m_getReport(std::move(getReport)), m_getPeriods(std::move(getPeriods)) {
    on<LoadSettlementPeriods>([this](LoadSettlementPeriods, Emit emit) { return onLoadPeriods(std::move(emit)); });
    // Choosing a period empties the statement and the drill stack but fetches nothing; a
    // LoadSettlementReport has to follow. The loading flag is lowered here because the disowned
    // reply will return before it could do so.
    on<SelectSettlementPeriod>([this](SelectSettlementPeriod event, Emit emit) {
        ++m_requestCounter; // a statement still on its way was of the period left
        emit.update([&](SettlementReportState s) {
            s.isLoadingReport = false;
            s.selectedPeriodId = event.settlementPeriodId;
            s.report.reset();
            s.reportError.reset();
            s.drillStack.clear();
            return s;
        });
    });
    on<LoadSettlementReport>(
        [this](LoadSettlementReport event, Emit emit) { return onLoadReport(std::move(event), std::move(emit)); });
    on<SelectUserForDetail>([this](SelectUserForDetail event, Emit) {
        bool ok = false;
        const qint64 id = event.profileId.trimmed().toLongLong(&ok);
        // Text that is not a number, ids of zero or below, and the user already on top are
        // ignored. The last case keeps a repeated click from requesting the same statement again.
        if (!ok || id <= 0 || state().selectedProfileId() == id)
            return;
        // The stack is left alone here; onLoadReport pushes the new level when it handles this
        // event.
        add(LoadSettlementReport{state().selectedPeriodId, id, event.username, event.userType,
                                 event.upperPnlSharingPct});
    });
    on<ClearSelectedUser>([this](ClearSelectedUser, Emit emit) {
        if (state().drillStack.isEmpty())
            return;
        // Goes up one level. From levels 7 then 9, removing 9 leaves 7 on top, and the load below
        // names no profile, so onLoadReport takes 7 from the stack. Removing the last level leads
        // to a statement without a profile.
        emit.update([](SettlementReportState s) {
            s.drillStack.removeLast();
            return s;
        });
        if (emit.isActive())
            add(LoadSettlementReport{state().selectedPeriodId, std::nullopt, std::nullopt, QString(), 0});
    });
    on<ResetSettlementReport>([this](ResetSettlementReport, Emit emit) {
        // A statement still on its way belongs to the choice being reset.
        ++m_requestCounter;
        // Back to the first period with no users and no statement. Unlike going back a level, this
        // queues no load.
        emit.update([](SettlementReportState s) {
            s.selectedPeriodId = firstPeriodId(s.periods);
            s.report.reset();
            s.reportError.reset();
            s.drillStack.clear();
            s.isLoadingReport = false;
            return s;
        });
    });
}

QCoro::Task<> SettlementReportBloc::onLoadPeriods(Emit emit) {
    // The periods are read once: a list already there or a read under way ends the call. After a
    // failed read or an empty list the event can be sent again.
    if (!state().periods.isEmpty() || state().isLoadingPeriods)
        co_return;
    auto reading = readIntoState(
        emit,
        StateReadFields<SettlementReportState>{&SettlementReportState::isLoadingPeriods,
                                               &SettlementReportState::periodsError},
        std::nullopt, [this] { return (*m_getPeriods)(NoParams{}); },
        [](SettlementReportState& s, const QList<SettlementPeriod>& periods) {
            s.periods = sortedPeriods(periods);
            // A period chosen before the list came (the one the page was left on) holds while
            // the server still has it.
            if (!periodWithId(s.periods, s.selectedPeriodId))
                s.selectedPeriodId = firstPeriodId(s.periods);
        });
    // Goes on only after a successful read; a failed one leaves its message in periodsError and
    // requests no statement.
    if (co_await reading != StateRead::read)
        co_return;
    if (emit.isActive() && state().selectedPeriodId)
        add(LoadSettlementReport{state().selectedPeriodId, std::nullopt, std::nullopt, QString(), 0});
}

QCoro::Task<> SettlementReportBloc::onLoadReport(LoadSettlementReport event, Emit emit) {
    // A period named in the event wins over the selected one and becomes the selected one below.
    const std::optional<qint64> period = event.settlementPeriodId ? event.settlementPeriodId : state().selectedPeriodId;
    if (!period) {
        ++m_requestCounter; // an earlier reply must not fill the statement asked to be empty
        emit.update([](SettlementReportState s) {
            s.reportError = QStringLiteral("Please select a settlement period.");
            s.report.reset();
            s.isLoadingReport = false;
            return s;
        });
        co_return;
    }
    QList<SettlementDrillLevel> stack = state().drillStack;
    // Without a profile id the stack stays as it is. The id already on top refreshes that level,
    // any other id is pushed, even if it occurs further down.
    if (event.profileId) {
        if (!stack.isEmpty() && stack.last().profileId == *event.profileId) {
            if (event.username && !event.username->trimmed().isEmpty()) {
                const SettlementDrillLevel old = stack.last();
                // An empty user type or a percentage of 0 counts as not given and keeps the old
                // value. If the top has 25 and the event brings only a new name, the level gets
                // the name and keeps 25. A blank name leaves the level untouched.
                stack.last() = SettlementDrillLevel{
                    *event.profileId, *event.username, event.userType.isEmpty() ? old.userType : event.userType,
                    event.upperPnlSharingPct == 0 ? old.upperPnlSharingPct : event.upperPnlSharingPct};
            }
        } else {
            stack.append(SettlementDrillLevel{*event.profileId, event.username.value_or(QString()), event.userType,
                                              event.upperPnlSharingPct});
        }
    }
    const std::optional<qint64> profile =
        stack.isEmpty() ? std::nullopt : std::optional<qint64>(stack.last().profileId);
    // The old statement goes before the request starts, so figures of one user never stand under
    // the name of another while waiting.
    emit.update([&](SettlementReportState s) {
        s.isLoadingReport = true;
        s.report.reset();
        s.reportError.reset();
        s.selectedPeriodId = period;
        s.drillStack = stack;
        return s;
    });
    // With request 3 pending, a new load takes 4; when reply 3 arrives, 3 no longer equals the
    // counter and it is dropped without touching the loading flag, which now belongs to request 4.
    const int ticket = ++m_requestCounter;
    auto pending = (*m_getReport)(GetSettlementReportParams{*period, profile});
    const Result<SettlementReport> reply = co_await pending;
    if (!emit.isActive() || ticket != m_requestCounter)
        co_return;
    emit.update([&](SettlementReportState s) {
        s.isLoadingReport = false;
        if (reply) {
            s.report = reply.value();
            s.reportError.reset();
        } else {
            s.reportError = reply.failure().message();
            s.report.reset();
        }
        return s;
    });
}

} // namespace brakenvale
