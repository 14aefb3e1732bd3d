#pragma once

#include "core/state/bloc.h"
#include "core/state/request_generation.h"
#include "features/tools/domain/market_timing_records.h"

#include <QHash>

#include <memory>
#include <optional>

namespace brakenvale {
class AccountStreamBroadcasts;
}

namespace brakenvale::tools {

struct MarketTimingState {
    QStringList exchanges{};
    QHash<QString, qint64> exchangeIdsByName{}; // a later exchange of the same name wins
    bool exchangesLoading = false;
    QStringList openExchanges{};
    bool openExchangesLoading = false;
    bool openExchangesLoaded = false;
    std::optional<MarketStatusStreamMessage> latestMarketStatus{};
    std::optional<MarketTimingEntity> timing{};
    bool timingLoading = false;
    std::optional<QString> error{};
    MarketHolidaysByDate holidaysByDate{};
    bool holidaysLoading = false;
    // The exchange and month the holidays are of ("<id>:yyyy-MM"), and whether its read failed: a failed month
    // holds no holidays, so a holiday is never taken for a trading day without a word.
    QString holidaysMonth{};
    bool holidaysFailed = false;

    bool operator==(const MarketTimingState&) const;
};

struct LoadMarketTimingExchangesEvent {};
struct LoadOpenExchangesEvent {};
struct ResetOpenExchangesSessionEvent {};
struct GetMarketTimingEvent {
    qint64 exchangeId = 0;
    QString exchangeName{};
    QDate date{};
};
struct MarketStatusUpdatedFromStreamEvent {
    MarketStatusStreamMessage message{};
};
struct LoadHolidaysEvent {
    qint64 exchangeId = 0;
    int month = 0;
    int year = 0;
};

// The market timing tool's holder; each owner (the session, the page, the dialog) has its own.
// Every instance follows the account stream's market status messages while it is open. Only the
// newest read of each kind lands: a slow reply of an earlier date tap or month never replaces
// a newer one.
class MarketTimingBloc final : public Bloc<MarketTimingState, LoadMarketTimingExchangesEvent, LoadOpenExchangesEvent,
                                           ResetOpenExchangesSessionEvent, GetMarketTimingEvent,
                                           MarketStatusUpdatedFromStreamEvent, LoadHolidaysEvent> {
    Q_OBJECT
public:
    MarketTimingBloc(std::shared_ptr<MarketTimingRepository> repository, AccountStreamBroadcasts* broadcasts,
                     QObject* parent = nullptr);

    // Reads again the exchanges, the day's timing and the month's holidays last asked, as they
    // are after a save of them elsewhere.
    void readShownAgain();

private:
    std::shared_ptr<MarketTimingRepository> m_repository;
    bool m_exchangesAsked = false;
    std::optional<GetMarketTimingEvent> m_timingAsked{};
    std::optional<LoadHolidaysEvent> m_holidaysAsked{};
    RequestGeneration m_exchangeRequests{this};
    RequestGeneration m_openRequests{this};
    RequestGeneration m_timingRequests{this};
    RequestGeneration m_holidayRequests{this};
};

} // namespace brakenvale::tools
