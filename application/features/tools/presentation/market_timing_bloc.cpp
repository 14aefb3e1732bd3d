/*
 * Turns market timing events into repository reads and folds the replies into one state value.
 * Each reading handler takes a ticket, marks its part of the state as loading, awaits the
 * repository and publishes only while its ticket is still current. Market status messages of the
 * account stream are added as events too, so they change the state by the same path as the reads.
 * The exchanges, the open exchanges, the timing and the holidays count their tickets separately,
 * so a new read of one kind does not void a read of another. The first three share one error text,
 * while the holidays have their own failed flag.
 */
#include "features/tools/presentation/market_timing_bloc.h"

#include "features/account_stream/domain/account_stream_broadcasts.h"

namespace brakenvale::tools {

namespace {

// Two absent messages are equal, and an absent one never equals a present one. The fields are read
// only after both checks, when both optionals are known to hold a value.
bool sameMarketStatus(const std::optional<MarketStatusStreamMessage>& a,
                      const std::optional<MarketStatusStreamMessage>& b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->at == b->at && a->reason == b->reason && a->changed == b->changed && a->open == b->open &&
           a->closed == b->closed;
}

// The zero padding gives each month one fixed spelling: exchange 7, year 2025 and month 3 give
// "7:2025-03". The handler compares these keys as text to tell whether the month has changed.
QString holidayMonthKey(qint64 exchangeId, int year, int month) {
    return QStringLiteral("%1:%2-%3")
        .arg(exchangeId)
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'));
}

} // namespace

// Lists the fields by hand, so a field added to the state must be added here too, or two states
// that differ only in it compare equal.
bool MarketTimingState::operator==(const MarketTimingState& o) const {
    return exchanges == o.exchanges && exchangeIdsByName == o.exchangeIdsByName &&
           exchangesLoading == o.exchangesLoading && openExchanges == o.openExchanges &&
           openExchangesLoading == o.openExchangesLoading && openExchangesLoaded == o.openExchangesLoaded &&
           sameMarketStatus(latestMarketStatus, o.latestMarketStatus) && timing == o.timing &&
           timingLoading == o.timingLoading && error == o.error && holidaysByDate == o.holidaysByDate &&
           holidaysLoading == o.holidaysLoading && holidaysMonth == o.holidaysMonth &&
           holidaysFailed == o.holidaysFailed;
}

MarketTimingBloc::MarketTimingBloc(std::shared_ptr<MarketTimingRepository> repository,
                                   AccountStreamBroadcasts* broadcasts, QObject* parent)
    : Bloc(MarketTimingState{}, parent), m_repository(std::move(repository)) {
    on<LoadMarketTimingExchangesEvent>(
        [this](LoadMarketTimingExchangesEvent, Emitter<MarketTimingState>) -> QCoro::Task<> {
            // Noted before the read starts, so readShownAgain() repeats the request even if this
            // read fails.
            m_exchangesAsked = true;
            const RequestTicket ticket = m_exchangeRequests.begin();
            updateState([](MarketTimingState s) {
                s.exchangesLoading = true;
                s.error.reset();
                return s;
            });
            // The coroutine's own copy keeps the repository alive while the read is suspended,
            // without depending on the member.
            std::shared_ptr<MarketTimingRepository> repository = m_repository;
            auto reading = repository->getExchanges();
            const Result<QList<MarketExchangeOption>> read = co_await reading;
            // Must come before the state is touched: a newer read has set the loading flag for
            // itself, and an outdated reply must not clear it or overwrite the lists.
            if (!ticket.isCurrent())
                co_return;
            if (read.isFailure()) {
                const QString message = read.failure().message();
                // A failed read leaves the exchanges of an earlier successful one in place and
                // changes only the flag and the error.
                updateState([&message](MarketTimingState s) {
                    s.exchangesLoading = false;
                    s.error = message;
                    return s;
                });
                co_return;
            }
            const QList<MarketExchangeOption> options = read.value();
            updateState([&options](MarketTimingState s) {
                // The names and ids are rebuilt together, so no id of an earlier list remains.
                // Options ("A", 1) and ("A", 2) give two entries "A" in the list, but the lookup
                // holds id 2.
                s.exchanges.clear();
                s.exchangeIdsByName.clear();
                for (const MarketExchangeOption& option : options) {
                    s.exchanges.append(option.name);
                    s.exchangeIdsByName.insert(option.name, option.id);
                }
                s.exchangesLoading = false;
                s.error.reset();
                return s;
            });
        });
    on<LoadOpenExchangesEvent>([this](LoadOpenExchangesEvent, Emitter<MarketTimingState>) -> QCoro::Task<> {
        const RequestTicket ticket = m_openRequests.begin();
        updateState([](MarketTimingState s) {
            s.openExchangesLoading = true;
            s.error.reset();
            return s;
        });
        std::shared_ptr<MarketTimingRepository> repository = m_repository;
        auto reading = repository->getCurrentlyOpenExchanges();
        const Result<QStringList> read = co_await reading;
        if (!ticket.isCurrent())
            co_return;
        // The value is taken only on success and the failure only otherwise, so each local falls
        // back to empty on the other path.
        const bool ok = read.isOk();
        const QStringList names = ok ? read.value() : QStringList();
        const QString message = ok ? QString() : read.failure().message();
        updateState([ok, &names, &message](MarketTimingState s) {
            // A failure empties the list and still sets openExchangesLoaded. The flag therefore
            // means that an answer came, and the error tells whether it was a good one.
            s.openExchanges = names;
            s.openExchangesLoading = false;
            s.openExchangesLoaded = true;
            if (ok)
                s.error.reset();
            else
                s.error = message;
            return s;
        });
    });
    on<ResetOpenExchangesSessionEvent>([this](ResetOpenExchangesSessionEvent, Emitter<MarketTimingState>) {
        // A read of the ended session never lands in the next one.
        m_openRequests.voidAll();
        // Only the open exchanges, the last status message and the shared error are reset; the
        // exchange list, the timing and the holidays stay.
        updateState([](MarketTimingState s) {
            s.openExchanges.clear();
            s.openExchangesLoading = false;
            s.openExchangesLoaded = false;
            s.latestMarketStatus.reset();
            s.error.reset();
            return s;
        });
    });
    on<GetMarketTimingEvent>([this](GetMarketTimingEvent event, Emitter<MarketTimingState>) -> QCoro::Task<> {
        m_timingAsked = event;
        const RequestTicket ticket = m_timingRequests.begin();
        // The old timing is dropped at once, so the previous day's hours are not shown while the
        // newly asked day is loading.
        updateState([](MarketTimingState s) {
            s.timingLoading = true;
            s.error.reset();
            s.timing.reset();
            return s;
        });
        std::shared_ptr<MarketTimingRepository> repository = m_repository;
        auto reading = repository->getMarketTiming(event.date, event.exchangeId);
        const Result<MarketTimingEntity> read = co_await reading;
        if (!ticket.isCurrent())
            co_return;
        if (read.isFailure()) {
            const QString message = read.failure().message();
            updateState([&message](MarketTimingState s) {
                s.timingLoading = false;
                s.error = message;
                return s;
            });
            co_return;
        }
        const MarketTimingEntity timing = read.value();
        updateState([&timing](MarketTimingState s) {
            s.timing = timing;
            s.timingLoading = false;
            s.error.reset();
            return s;
        });
    });
    on<MarketStatusUpdatedFromStreamEvent>(
        [this](MarketStatusUpdatedFromStreamEvent event, Emitter<MarketTimingState>) {
            // The stream's list is newer than a read still on its way.
            m_openRequests.voidAll();
            const QStringList names = marketStatusOpenExchangeNames(event.message);
            // The loading flag has to be cleared here, because the voided read returns without
            // touching the state.
            updateState([&names, &event](MarketTimingState s) {
                s.openExchanges = names;
                s.openExchangesLoading = false;
                s.openExchangesLoaded = true;
                s.latestMarketStatus = event.message;
                s.error.reset();
                return s;
            });
        });
    on<LoadHolidaysEvent>([this](LoadHolidaysEvent event, Emitter<MarketTimingState>) -> QCoro::Task<> {
        m_holidaysAsked = event;
        const RequestTicket ticket = m_holidayRequests.begin();
        const QString month = holidayMonthKey(event.exchangeId, event.year, event.month);
        // Holidays are cleared only when the key changes. Going from "7:2025-03" to "7:2025-04"
        // empties them at once, while asking for "7:2025-03" again keeps them on show during the
        // read.
        updateState([&month](MarketTimingState s) {
            s.holidaysLoading = true;
            if (s.holidaysMonth != month) {
                s.holidaysByDate.clear();
                s.holidaysMonth = month;
                s.holidaysFailed = false;
            }
            return s;
        });
        std::shared_ptr<MarketTimingRepository> repository = m_repository;
        auto reading = repository->getHolidays(event.exchangeId, event.month, event.year);
        const Result<QList<MarketHoliday>> read = co_await reading;
        if (!ticket.isCurrent())
            co_return;
        if (read.isFailure()) {
            // The failure goes into its own flag and leaves the shared error alone, so it does not
            // replace a message about the exchanges or the timing.
            updateState([](MarketTimingState s) {
                s.holidaysLoading = false;
                s.holidaysFailed = true;
                return s;
            });
            co_return;
        }
        MarketHolidaysByDate byDate;
        // A holiday without a date has no key to be found under, so it is left out.
        for (const MarketHoliday& holiday : read.value())
            if (!holiday.isoDate.isEmpty())
                byDate.insert(holiday.isoDate, holiday);
        updateState([&byDate](MarketTimingState s) {
            s.holidaysByDate = byDate;
            s.holidaysLoading = false;
            s.holidaysFailed = false;
            return s;
        });
    });
    // Without broadcasts the holder still works, fed by its reads alone. With this as the context
    // object, Qt drops the connection when the holder is destroyed, so the lambda never runs on a
    // dead one.
    if (broadcasts)
        QObject::connect(
            broadcasts, &AccountStreamBroadcasts::marketStatusMessages, this,
            [this](const MarketStatusStreamMessage& message) { add(MarketStatusUpdatedFromStreamEvent{message}); });
}

// Repeats only what this holder was asked before: one that has read only holidays reads only
// holidays again. The open exchanges are not part of it.
void MarketTimingBloc::readShownAgain() {
    if (m_exchangesAsked)
        add(LoadMarketTimingExchangesEvent{});
    if (m_timingAsked)
        add(*m_timingAsked);
    if (m_holidaysAsked)
        add(*m_holidaysAsked);
}

} // namespace brakenvale::tools
