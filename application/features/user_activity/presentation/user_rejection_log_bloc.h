#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/user_activity/domain/user_positions.h"
#include "features/user_activity/domain/user_rejection_log.h"

#include <optional>

namespace brakenvale {

struct LoadUserRejectionLog {
    GetUserRejectionLogParams params{};
};
struct FilterUserRejectionLogs {
    std::optional<DateRange> dateRange{};
    std::optional<QString> selectedExchange{};
    std::optional<QString> selectedSymbol{};
    bool clearSelectedSymbol = false;
};
struct UpsertUserRejectionLogFromStreamEvent {
    RejectionLogStreamMessage message{};
};

struct UserRejectionLogMetadata {
    QStringList exchangeOptions{};
    QStringList symbolOptions{};
    bool operator==(const UserRejectionLogMetadata&) const = default;
};

struct UserRejectionLogState {
    LoadStatus status = LoadStatus::initial;
    QString profileId{};
    QList<UserRejectionLog> logs{};
    QList<UserRejectionLog> filteredLogs{};
    UserRejectionLogMetadata metadata{};
    DateRange dateRange{};
    std::optional<QString> selectedExchange{};
    std::optional<QString> selectedSymbol{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const UserRejectionLogState&) const = default;
};

// The rejection log tab of one user: the rejections of a range (today at first), filtered by
// exchange and symbol, with the user's live rejections merged by id. A live row that arrives
// before the rows are in waits for them; a newer load supersedes an older one.
class UserRejectionLogBloc : public Bloc<UserRejectionLogState, LoadUserRejectionLog, FilterUserRejectionLogs,
                                         UpsertUserRejectionLogFromStreamEvent> {
    Q_OBJECT
public:
    UserRejectionLogBloc(std::shared_ptr<GetUserRejectionLog> getLogs,
                         std::shared_ptr<GetUserPositionFilterExchanges> getExchanges,
                         std::shared_ptr<GetUserPositionFilterSymbols> getSymbols, QObject* parent = nullptr);

private:
    QCoro::Task<> onLoad(LoadUserRejectionLog event, Emitter<UserRejectionLogState> emit);
    QCoro::Task<> onFilter(FilterUserRejectionLogs event, Emitter<UserRejectionLogState> emit);

    std::shared_ptr<GetUserRejectionLog> m_getLogs;
    std::shared_ptr<GetUserPositionFilterExchanges> m_getExchanges;
    std::shared_ptr<GetUserPositionFilterSymbols> m_getSymbols;
    RequestGeneration m_loads{this};
    QString m_userName;
    QList<UserRejectionLog> m_waiting; // live rows that came while nothing was loaded
};

} // namespace brakenvale
