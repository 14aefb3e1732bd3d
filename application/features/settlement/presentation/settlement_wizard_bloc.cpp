/*
 * Takes one settlement from loading its periods and exchanges through halting markets, checking
 * prices, running the settlement and opening the next period. Handlers registered in the
 * constructor replace one shared state through the emitter, and after a wait most of them check
 * that the emitter is still active before writing again. Moving on from step 1 queues the
 * readiness checks, and their answers decide whether step 2 may be left. A queued run is recorded
 * in the tracker and polled until it ends, so loading can pick up a run that an earlier wizard
 * started. Opening the period comes last and reads the current period again once it succeeds.
 */
#include "features/settlement/presentation/settlement_wizard_bloc.h"

#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/state/holder_pause.h"
#include "core/utils/date_filter_defaults.h"
#include "features/settlement/domain/next_period_start.h"

#include <algorithm>
#include <vector>

namespace brakenvale {

namespace npsrule = next_period_start;

namespace {

// The readiness check and the run's close dates both take their day text from here, so the day
// that was checked and the day that is settled are written alike.
QString wizardDayText(const QDateTime& day) {
    return day.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Keeps the date and drops the time of day: 14:30 on 5 May becomes 00:00 on 5 May. Days compared
// or stored by the wizard then never differ by the hour they were picked.
QDateTime wizardLocalDay(const QDateTime& value) {
    return QDateTime(value.date(), QTime(0, 0));
}

// The fallback is used only when the failure carries no text at all. It is read as Latin-1, so it
// should stay plain ASCII.
QString wizardFailureText(const Failure& failure, const char* fallback) {
    const QString message = failure.message();
    return message.isEmpty() ? QString::fromLatin1(fallback) : message;
}

// Gives each chosen exchange a price day. With exchanges 1 and 2 chosen, a trade date of 5 June
// and an own day of 3 June for exchange 2, `keepOwn` gives 1 the 5th and leaves 2 on the 3rd,
// while without it both get the 5th. Days kept for exchanges that are no longer chosen stay in the
// map.
QMap<qint64, QDateTime> wizardDatesForChosen(const SettlementWizardState& s, bool keepOwn) {
    QMap<qint64, QDateTime> dates = keepOwn ? s.readinessDateByExchangeId : QMap<qint64, QDateTime>();
    for (qint64 id : s.selectedExchangeIds) {
        if (!dates.contains(id))
            dates.insert(id, s.bhavcopyTradeDate);
    }
    return dates;
}

// Settles the price days on the chosen period: a price file may be dated up to its last day when
// that lies ahead, and the trade date moves into the period when today lies before it.
void wizardFitPriceDays(SettlementWizardState& s, const QDateTime& today) {
    const QDate day = today.date();
    // Set before the period is looked up, so that with no period selected the limit is today
    // rather than a day left from an earlier choice.
    s.lastPriceDay = day;
    const std::optional<SettlementPeriod> period = s.selectedPeriod();
    if (!period)
        return;
    // Only the first ten characters, the date part of an ISO timestamp, are read. Text that does
    // not parse gives an invalid date, and the rule depending on it below is then skipped.
    const QDate start = QDate::fromString(period->periodStart.left(10), Qt::ISODate);
    const QDate end = QDate::fromString(period->periodEnd.left(10), Qt::ISODate);
    // With today on 28 May, a period ending 31 May moves the limit to the 31st, while one that
    // ended on 20 May leaves it at the 28th.
    if (end.isValid() && end > day)
        s.lastPriceDay = end;
    // With today on 28 May and a period starting 1 June, a trade date of 28 May becomes 1 June. A
    // trade date already on or after the start is left as it is.
    if (start.isValid() && start > day && s.bhavcopyTradeDate.date() < start) {
        s.bhavcopyTradeDate = QDateTime(start, QTime(0, 0));
        // Days set for single exchanges belonged to the old trade date. Once they are cleared,
        // `readinessDateFor` falls back to the new one.
        s.readinessDateByExchangeId.clear();
    }
}

} // namespace

std::optional<SettlementPeriod> SettlementWizardState::selectedPeriod() const {
    return periodWithId(periods, selectedPeriodId);
}

// The result follows the order of `exchangeOptions`, not the order of choosing, and a chosen id
// that is not on offer is left out. The shortfall text lists exchanges in this same order.
QList<SettlementExchangeOption> SettlementWizardState::selectedExchanges() const {
    QList<SettlementExchangeOption> out;
    for (const SettlementExchangeOption& option : exchangeOptions) {
        if (selectedExchangeIds.contains(option.exchangeId))
            out.append(option);
    }
    return out;
}

// An exchange without a day of its own uses the shared trade date, so the map need not hold an
// entry for every exchange.
QDateTime SettlementWizardState::readinessDateFor(qint64 exchangeId) const {
    return readinessDateByExchangeId.value(exchangeId, bhavcopyTradeDate);
}

// The order matters: a current period that is still scheduled wins, then the new period reported
// by the finished run, and the selected period is only the last resort. After a run of period 7
// that reports new period 8, the answer is 8 even though 7 is still selected.
std::optional<qint64> SettlementWizardState::periodIdForOpen() const {
    if (currentPeriod && currentPeriod->isScheduled())
        return currentPeriod->settlementPeriodId;
    if (runResult && runResult->newSettlementPeriodId)
        return runResult->newSettlementPeriodId;
    return selectedPeriodId;
}

// The shortfall of an empty choice is empty too, so without the first test choosing nothing would
// count as ready.
bool SettlementWizardState::allChosenReady() const {
    return !selectedExchangeIds.isEmpty() && readinessShortfall().isEmpty();
}

// Builds at most one reason per chosen exchange and joins them with "; ". Empty text means nothing
// was found wrong, which is also the answer when no exchange is chosen, so callers test the choice
// separately.
QString SettlementWizardState::readinessShortfall() const {
    QStringList reasons;
    for (const SettlementExchangeOption& option : selectedExchanges()) {
        const auto found = readinessByExchangeId.constFind(option.exchangeId);
        if (found == readinessByExchangeId.constEnd()) {
            reasons.append(option.name + QStringLiteral(" was not checked"));
        } else if (found->isChecking) {
            // Tested before the error and the readiness, so a check in progress is reported as
            // such whatever else the entry holds.
            reasons.append(option.name + QStringLiteral(" is still being checked"));
        } else if (found->error) {
            reasons.append(option.name + QStringLiteral(" could not be checked (") + *found->error + QLatin1Char(')'));
        } else if (!found->readiness || !found->readiness->ready) {
            // An entry without a readiness answer is treated like one that names no symbols, and
            // both end in the general "no closing prices loaded" reason.
            const QList<SettlementMissingSymbol> missing =
                found->readiness ? found->readiness->missingSymbols : QList<SettlementMissingSymbol>();
            if (missing.isEmpty()) {
                reasons.append(option.name + QStringLiteral(" has no closing prices loaded"));
                continue;
            }
            QStringList names;
            // At most three symbols are named, which keeps the refusal short. With A, B, C, D and
            // E missing, the text ends "no closing price for A, B, C and 2 more"; with exactly
            // three missing, nothing is added.
            for (qsizetype i = 0; i < std::min<qsizetype>(missing.size(), 3); ++i)
                names.append(missing.at(i).symbol);
            QString text =
                option.name + QStringLiteral(" has no closing price for ") + names.join(QStringLiteral(", "));
            if (missing.size() > 3)
                text += QStringLiteral(" and %1 more").arg(missing.size() - 3);
            reasons.append(text);
        }
    }
    return reasons.join(QStringLiteral("; "));
}

// The header offer goes away as soon as an open result is held, even while `currentPeriod` still
// holds the scheduled period read before.
bool SettlementWizardState::showOpenMarketInHeader() const {
    return currentPeriod && currentPeriod->isScheduled() && !periodOpenResult;
}

SettlementWizardBloc::SettlementWizardBloc(SettlementWizardDeps deps, QObject* parent)
    : Bloc(SettlementWizardState{}, parent), m_deps(std::move(deps)) {
    // The base class is built before `m_deps` is filled, so it starts from a plain state. The one
    // that depends on the clock can be made only here.
    emitState(initialState());
    on<LoadSettlementWizardEvent>([this](LoadSettlementWizardEvent, Emit emit) { return onLoad(std::move(emit)); });
    on<SelectSettlementPeriodEvent>([this](SelectSettlementPeriodEvent event, Emit emit) {
        emit.update([&](SettlementWizardState s) {
            // The id has to be set first: `selectedPeriod()` and `wizardFitPriceDays` below both
            // find the period through it.
            s.selectedPeriodId = event.periodId;
            const std::optional<SettlementPeriod> period = s.selectedPeriod();
            s.nextPeriodStart = npsrule::defaultAfterPeriodEnd(period ? period->periodEnd : QString(), m_deps.now());
            wizardFitPriceDays(s, today());
            return s;
        });
    });
    on<ToggleWizardExchangeEvent>([](ToggleWizardExchangeEvent event, Emit emit) {
        emit.update([&](SettlementWizardState s) {
            // `removeOne` returns false when the id was not in the list, and only then is it
            // added. This makes the event a toggle and keeps an id from being listed twice.
            if (!s.selectedExchangeIds.removeOne(event.exchangeId))
                s.selectedExchangeIds.append(event.exchangeId);
            // A refusal of the earlier choice says nothing of this one.
            if (!s.isRunning)
                s.runError.reset();
            return s;
        });
    });
    on<ToggleAllWizardExchangesEvent>([](ToggleAllWizardExchangesEvent event, Emit emit) {
        emit.update([&](SettlementWizardState s) {
            // Cleared in both cases, so selecting all starts from an empty list and cannot repeat
            // ids that were already chosen.
            s.selectedExchangeIds.clear();
            if (event.selectAll) {
                for (const SettlementExchangeOption& option : s.exchangeOptions)
                    s.selectedExchangeIds.append(option.exchangeId);
            }
            if (!s.isRunning)
                s.runError.reset();
            return s;
        });
    });
    // A second press while a halt is in flight is dropped, not queued behind it. Running, checking
    // a run again and opening the period follow the same rule.
    on<HaltSettlementMarketsEvent>([this](HaltSettlementMarketsEvent, Emit emit) { return onHalt(std::move(emit)); },
                                   EventRule::droppable);
    on<WizardNextStepEvent>([this](WizardNextStepEvent, Emit emit) { onNextStep(std::move(emit)); });
    on<WizardPreviousStepEvent>([](WizardPreviousStepEvent, Emit emit) {
        emit.update([](SettlementWizardState s) {
            // Held at 0, so going back from the first step stays there. The refusal is cleared as
            // well, since it speaks of leaving the readiness step.
            s.currentStep = std::max(0, s.currentStep - 1);
            s.readinessRefusal.reset();
            return s;
        });
    });
    on<CheckAllSettlementReadinessEvent>(
        [this](CheckAllSettlementReadinessEvent, Emit emit) { return onCheckAll(std::move(emit)); });
    on<RecheckSettlementExchangeReadinessEvent>([this](RecheckSettlementExchangeReadinessEvent event, Emit emit) {
        return onRecheck(event.exchangeId, std::move(emit));
    });
    on<SetBhavcopyTradeDateEvent>([](SetBhavcopyTradeDateEvent event, Emit emit) {
        emit.update([&](SettlementWizardState s) {
            s.bhavcopyTradeDate = wizardLocalDay(event.date);
            // Passing false overwrites the days set for single exchanges: a new shared trade date
            // applies to every chosen exchange.
            s.readinessDateByExchangeId = wizardDatesForChosen(s, false);
            return s;
        });
    });
    on<SetExchangeReadinessDateEvent>([this](SetExchangeReadinessDateEvent event, Emit emit) {
        emit.update([&](SettlementWizardState s) {
            s.readinessDateByExchangeId.insert(event.exchangeId, wizardLocalDay(event.date));
            return s;
        });
        // Queued after the new day is in the state, because the check reads its day from there and
        // not from the event.
        if (emit.isActive())
            add(RecheckSettlementExchangeReadinessEvent{event.exchangeId});
    });
    on<SetNextPeriodStartEvent>([](SetNextPeriodStartEvent event, Emit emit) {
        emit.update([&](SettlementWizardState s) {
            s.nextPeriodStart = event.nextPeriodStart;
            return s;
        });
    });
    on<SetSquareOffPositionsEvent>([](SetSquareOffPositionsEvent event, Emit emit) {
        emit.update([&](SettlementWizardState s) {
            s.squareOffPositions = event.squareOffPositions;
            return s;
        });
    });
    on<RunSettlementEvent>([this](RunSettlementEvent event, Emit emit) { return onRun(event, std::move(emit)); },
                           EventRule::droppable);
    on<CheckSettlementRunAgainEvent>(
        [this](CheckSettlementRunAgainEvent, Emit emit) -> QCoro::Task<> {
            // The snapshot keeps the run id for the `follow` call below. The guard lets this
            // through only when following stopped before the run was seen to end, so two loops are
            // not started for one run by repeated presses.
            const SettlementWizardState s = emit.state();
            if (!s.runFollowStopped || s.isRunning || !s.settlementRunId)
                co_return;
            emit.update([](SettlementWizardState next) {
                next.isRunning = true;
                next.runFollowStopped = false;
                next.runError.reset();
                return next;
            });
            // `follow` takes a new starting time on each call, so checking again grants the full
            // follow limit once more.
            co_await follow(*s.settlementRunId, emit);
        },
        EventRule::droppable);
    on<OpenSettlementPeriodEvent>([this](OpenSettlementPeriodEvent, Emit emit) { return onOpen(std::move(emit)); },
                                  EventRule::droppable);
    on<ResetSettlementWizardEvent>([this](ResetSettlementWizardEvent, Emit emit) {
        // The fresh state drops everything the wizard held, and the queued load then fills in
        // periods and exchanges again. A run the tracker still holds as not ended is picked up by
        // that load.
        emit(initialState());
        if (emit.isActive())
            add(LoadSettlementWizardEvent{});
    });
}

// A supplied `today` takes precedence over the system date, and its time of day is cut off, so
// comparisons with period dates are by day alone.
QDateTime SettlementWizardBloc::today() const {
    return m_deps.today ? wizardLocalDay(m_deps.today()) : todayDateOnly();
}

SettlementWizardState SettlementWizardBloc::initialState() const {
    SettlementWizardState s;
    s.bhavcopyTradeDate = today();
    s.lastPriceDay = s.bhavcopyTradeDate.date();
    // Kept as Indian wall-clock time, as the user sees it. `onRun` converts it to UTC before
    // comparing or sending it.
    s.nextPeriodStart = npsrule::upcomingMondayIstWallClock(m_deps.now());
    return s;
}

// Matching ignores case except for the last comparison, which needs the exact constant and so uses
// the untouched message. `onRun` uses the answer to ask for confirmation before another run, and
// `follow` uses it to keep polling.
bool SettlementWizardBloc::isTimeoutMessage(const QString& message) {
    const QString m = message.toLower();
    // A lost answer whose outcome the server could not be asked for is a time-out too: the run
    // may be queued, so another is sent only when confirmed.
    return m.contains(QLatin1String("request timed out")) || m.contains(QLatin1String("request timeout")) ||
           m.contains(QLatin1String("524")) || m.contains(QLatin1String("520")) ||
           message == ApiType::kOutcomeUnknownMessage;
}

// The refusals must be tested first, because their text can also hold the general words: "Secure
// connection failed" contains "connection" but gives false, while "Connection reset" gives true.
bool SettlementWizardBloc::isTransientNetworkMessage(const QString& message) {
    const QString m = message.toLower();
    // A refused secure connection does not mend itself by asking again.
    if (m.contains(QLatin1String("secure connection")) || m.contains(QLatin1String("ssl")) ||
        m.contains(QLatin1String("tls")) || m.contains(QLatin1String("certificate")))
        return false;
    return m.contains(QLatin1String("socket")) || m.contains(QLatin1String("connection")) ||
           m.contains(QLatin1String("network")) || m.contains(QLatin1String("failed host lookup"));
}

// Makes its three reads one after another and writes their results in a single update, so the
// screen never sees new periods beside old exchanges. After each wait it stops if the emitter is
// no longer active.
QCoro::Task<> SettlementWizardBloc::onLoad(Emit emit) {
    emit.update([](SettlementWizardState s) {
        s.isLoading = true;
        s.loadError.reset();
        return s;
    });
    // The local copy keeps the use cases alive across the waits below, whatever becomes of the
    // holder meanwhile.
    auto deps = m_deps;
    auto periodsCall = (*deps.getPeriods)(NoParams{});
    const Result<QList<SettlementPeriod>> periods = co_await periodsCall;
    if (!emit.isActive())
        co_return;
    auto currentCall = (*deps.getCurrentPeriod)(NoParams{});
    const Result<SettlementPeriod> current = co_await currentCall;
    if (!emit.isActive())
        co_return;
    auto optionsCall = (*deps.getExchangeOptions)(NoParams{});
    const Result<QList<SettlementExchangeOption>> options = co_await optionsCall;
    if (!emit.isActive())
        co_return;
    std::optional<QString> error;
    // Only the period list and the exchange options are essential, and the periods' failure is
    // told first if both fail. A failed read of the current period does not stop the load; the
    // state then keeps the value it had.
    if (periods.isFailure())
        error = wizardFailureText(periods.failure(), "Failed to load settlement data.");
    else if (options.isFailure())
        error = wizardFailureText(options.failure(), "Failed to load settlement data.");
    if (error) {
        emit.update([&](SettlementWizardState s) {
            s.isLoading = false;
            s.loadError = error;
            return s;
        });
        co_return;
    }
    const QList<SettlementPeriod>& list = periods.value();
    std::optional<SettlementPeriod> chosen;
    // The first open period is preferred, then the first in the list. With an empty list nothing
    // is chosen and the selected id stays as it was.
    const auto open = std::find_if(list.begin(), list.end(), [](const SettlementPeriod& p) { return p.isOpen(); });
    if (open != list.end())
        chosen = *open;
    else if (!list.isEmpty())
        chosen = list.first();
    // Only a run not marked as ended is resumed. A finished one leaves this empty and the wizard
    // starts as usual.
    const std::optional<SettlementRunTracker::Run> resumed =
        deps.tracker && deps.tracker->lastRun() && !deps.tracker->lastRun()->ended ? deps.tracker->lastRun()
                                                                                   : std::nullopt;
    const QDateTime now = deps.now();
    const QDateTime today = this->today();
    emit.update([&](SettlementWizardState s) {
        s.isLoading = false;
        s.periods = list;
        s.exchangeOptions = options.value();
        if (current.isOk())
            s.currentPeriod = current.value();
        if (chosen)
            s.selectedPeriodId = chosen->settlementPeriodId;
        // Every exchange on offer starts out chosen. The list is cleared first so that a second
        // load does not repeat ids.
        s.selectedExchangeIds.clear();
        for (const SettlementExchangeOption& option : s.exchangeOptions)
            s.selectedExchangeIds.append(option.exchangeId);
        s.nextPeriodStart = npsrule::defaultAfterPeriodEnd(chosen ? chosen->periodEnd : QString(), now);
        wizardFitPriceDays(s, today);
        // Exchanges still halted from a wizard closed before its run: start from that halt, with
        // those exchanges chosen, so the run (or, once run, Start Market) can follow.
        QList<qint64> halted;
        if (current.isOk())
            for (qint64 id : current.value().haltedExchangeIds)
                if (std::any_of(s.exchangeOptions.cbegin(), s.exchangeOptions.cend(),
                                [id](const SettlementExchangeOption& o) { return o.exchangeId == id; }))
                    halted.append(id);
        // Only halted exchanges that are also on offer count: with 1, 2 and 3 offered and 2 and 9
        // halted, just 2 is chosen. A halt result already held is not replaced by this rebuilt
        // one.
        if (!halted.isEmpty() && chosen && !s.haltResult) {
            s.selectedExchangeIds = halted;
            s.haltResult = SettlementHaltResult{chosen->settlementPeriodId, halted, halted, 0, 0};
            s.haltFoundOnOpen = true;
        }
        if (resumed) {
            // A run this session queued has not ended: follow it rather than offer another.
            s.selectedPeriodId = resumed->settlementPeriodId;
            // Goes straight to the run step, past the readiness gate in `onNextStep`, because this
            // run is already queued.
            s.currentStep = 3;
            s.isRunning = true;
            s.settlementRunId = resumed->runId;
            s.settlementRunStatus = resumed->status;
            s.settlementRunDurationAt = now;
        }
        return s;
    });
    // Awaited only after the update above, so the run id, status and selected period are in the
    // state before the first poll.
    if (resumed && emit.isActive())
        co_await follow(resumed->runId, emit);
}

// Steps go from 0 to 4. Leaving 1 starts the readiness checks, leaving 2 needs every chosen
// exchange to be ready, and the other moves have no condition here.
void SettlementWizardBloc::onNextStep(Emit emit) {
    const SettlementWizardState s = emit.state();
    if (s.currentStep >= 4)
        return;
    if (s.currentStep == 2) {
        // A run of an exchange that is not ready fails on the server: stay and say what is missing.
        const QString shortfall = s.readinessShortfall();
        emit.update([&](SettlementWizardState next) {
            if (shortfall.isEmpty() && !next.selectedExchangeIds.isEmpty()) {
                next.readinessRefusal.reset();
                next.currentStep = 3;
            } else {
                // An empty shortfall in this branch can only mean that no exchange is chosen,
                // hence the separate message. Otherwise the reasons are put into one sentence.
                next.readinessRefusal = shortfall.isEmpty()
                                            ? QStringLiteral("Please select at least one exchange.")
                                            : QStringLiteral("Not ready to settle: ") + shortfall + QLatin1Char('.');
            }
            return next;
        });
        return;
    }
    if (s.currentStep != 1) {
        emit.update([](SettlementWizardState next) {
            ++next.currentStep;
            return next;
        });
        return;
    }
    emit.update([](SettlementWizardState next) {
        next.currentStep = 2;
        // Every chosen exchange starts this step on the shared trade date, so going back to step 1
        // and forward again discards days set for single exchanges.
        next.readinessDateByExchangeId = wizardDatesForChosen(next, false);
        return next;
    });
    // Queued once step 2 and its days are in the state, since `onCheckAll` reads both the choice
    // and the days from there.
    if (emit.isActive())
        add(CheckAllSettlementReadinessEvent{});
}

QCoro::Task<> SettlementWizardBloc::onHalt(Emit emit) {
    const SettlementWizardState s = emit.state();
    // When both are missing, the period is asked for first. The snapshot taken above also supplies
    // the request, so a choice changed during the call does not alter what is halted.
    if (!s.selectedPeriodId || s.selectedExchangeIds.isEmpty()) {
        const QString message = !s.selectedPeriodId ? QStringLiteral("Please select a settlement period.")
                                                    : QStringLiteral("Please select at least one exchange.");
        emit.update([&](SettlementWizardState next) {
            next.haltError = message;
            return next;
        });
        co_return;
    }
    emit.update([](SettlementWizardState next) {
        next.isHalting = true;
        next.haltError.reset();
        return next;
    });
    HaltSettlementMarketsParams params{*s.selectedPeriodId, s.selectedExchangeIds};
    auto call = (*m_deps.haltMarkets)(std::move(params));
    const Result<SettlementHaltResult> halted = co_await call;
    const bool earlier = halted.isOk() && ActingForm::answeredEarlierPress(emit.form());
    emit.update([&](SettlementWizardState next) {
        next.isHalting = false;
        if (halted.isOk()) {
            next.haltResult = halted.value();
            // This halt came from a press, so the mark left by a halt found while loading no
            // longer applies.
            next.haltFoundOnOpen = false;
            next.haltByEarlierPress = earlier;
        } else
            next.haltError = wizardFailureText(halted.failure(), "Failed to halt markets.");
        return next;
    });
}

QCoro::Task<> SettlementWizardBloc::onCheckAll(Emit emit) {
    // A copy of the choice: an exchange toggled while the checks run neither joins this round nor
    // leaves it.
    const QList<qint64> chosen = emit.state().selectedExchangeIds;
    if (chosen.isEmpty())
        co_return;
    emit.update([&](SettlementWizardState s) {
        // Passing true keeps a day set for a single exchange and fills in only those without one.
        s.readinessDateByExchangeId = wizardDatesForChosen(s, true);
        for (qint64 id : chosen)
            s.readinessByExchangeId.insert(id, SettlementReadinessStatus::checking());
        s.isCheckingReadiness = true;
        s.readinessRefusal.reset();
        return s;
    });
    std::vector<QCoro::Task<>> checks;
    // A QCoro task starts running when it is created, so this loop sends all the checks without
    // waiting between them. The loop below only waits for them to finish, which takes about as
    // long as the slowest one.
    for (qint64 id : chosen)
        checks.push_back(fetchReadiness(id, emit));
    for (QCoro::Task<>& check : checks)
        co_await check;
    emit.update([](SettlementWizardState s) {
        s.isCheckingReadiness = false;
        return s;
    });
}

QCoro::Task<> SettlementWizardBloc::onRecheck(qint64 exchangeId, Emit emit) {
    emit.update([&](SettlementWizardState s) {
        // Gives the exchange a day only if it has none, so a day just set by
        // `SetExchangeReadinessDateEvent` is the one checked.
        if (!s.readinessDateByExchangeId.contains(exchangeId))
            s.readinessDateByExchangeId.insert(exchangeId, s.bhavcopyTradeDate);
        s.readinessByExchangeId.insert(exchangeId, SettlementReadinessStatus::checking());
        s.readinessRefusal.reset();
        return s;
    });
    co_await fetchReadiness(exchangeId, emit);
}

QCoro::Task<> SettlementWizardBloc::fetchReadiness(qint64 exchangeId, Emit emit) {
    if (!emit.isActive())
        co_return;
    GetSettlementBhavcopyReadinessParams params{exchangeId, wizardDayText(emit.state().readinessDateFor(exchangeId))};
    // The latest check of an exchange wins: an older one (another day, a slower "check all")
    // that answers after it is dropped.
    const quint64 generation = ++m_readinessGeneration[exchangeId];
    auto useCase = m_deps.getReadiness;
    auto call = (*useCase)(std::move(params));
    const Result<SettlementBhavcopyReadiness> answer = co_await call;
    if (!emit.isActive() || m_readinessGeneration.value(exchangeId) != generation)
        co_return;
    // Each check merges into the map of the moment, so checks in flight together never undo one another.
    emit.update([&](SettlementWizardState s) {
        s.readinessRefusal.reset(); // said of the answers before this one
        s.readinessByExchangeId.insert(exchangeId, answer.isOk()
                                                       ? SettlementReadinessStatus::answered(answer.value())
                                                       : SettlementReadinessStatus::failed(wizardFailureText(
                                                             answer.failure(), "Failed to check readiness.")));
        return s;
    });
}

// Validates, marks the run as queued, sends the request and then follows the run to its end. The
// snapshot taken first supplies the whole request, so edits made while it is on its way do not
// change what is sent.
QCoro::Task<> SettlementWizardBloc::onRun(RunSettlementEvent event, Emit emit) {
    const SettlementWizardState s = emit.state();
    if (!s.selectedPeriodId || s.selectedExchangeIds.isEmpty()) {
        emit.update([](SettlementWizardState next) {
            next.runError = QStringLiteral("Missing settlement period or exchanges.");
            return next;
        });
        co_return;
    }
    // After a request that timed out, the run may exist on the server, so another is sent only
    // with `rerunConfirmed`. Otherwise the event ends here without a message.
    if (s.runBlocked() || (s.runQueueTimedOut && !event.rerunConfirmed))
        co_return;
    // Indian time is five and a half hours ahead of UTC, so a start of 09:00 on Monday is compared
    // as 03:30 UTC. A start equal to the present moment is refused as well.
    const QDateTime start = npsrule::utcFromIstWallClock(s.nextPeriodStart);
    if (!(start > m_deps.now())) {
        emit.update([&](SettlementWizardState next) {
            next.runError = QStringLiteral("next_period_start (") + npsrule::toRfc3339Utc(start) +
                            QStringLiteral(") must be after settlement period closed_at. Pick a time after settle "
                                           "finishes, or use next Monday.");
            return next;
        });
        co_return;
    }
    const QDateTime pressed = m_deps.now();
    // Clears what an earlier run left before the request goes out, so its id or time-out flag
    // cannot be taken for this run's.
    emit.update([&](SettlementWizardState next) {
        next.isRunning = true;
        next.runError.reset();
        next.runQueueTimedOut = false;
        next.settlementRunId.reset();
        next.settlementRunStatus = QStringLiteral("QUEUED");
        next.settlementRunDurationMs = 0;
        next.settlementRunDurationAt = pressed;
        return next;
    });
    StartSettlementRunAsyncParams params;
    params.settlementPeriodId = *s.selectedPeriodId;
    params.exchangeIds = s.selectedExchangeIds;
    // Each exchange is settled on its own checked day, or on the trade date if it has none. Two
    // exchanges in one run may therefore carry different close dates.
    for (qint64 id : s.selectedExchangeIds)
        params.exchangeCloseDates.append({id, wizardDayText(s.readinessDateFor(id))});
    params.nextPeriodStart = npsrule::payloadFromIstWallClock(s.nextPeriodStart);
    params.squareOffPositions = s.squareOffPositions;
    params.cancelRestingOrders = true;
    std::optional<Result<SettlementAsyncRun>> answer;
    {
        auto useCase = m_deps.startRun;
        // Kept while the request is on its way: a wizard closed meanwhile still leaves the run it
        // queued to the tracker, so the next wizard follows it instead of offering another. Let go
        // once it is recorded, so the run followed below holds nothing of the session.
        const std::shared_ptr<SettlementRunTracker> tracker = m_deps.tracker;
        const qint64 queuedPeriod = *s.selectedPeriodId;
        auto call = (*useCase)(std::move(params));
        answer = co_await call;
        // Done before the emitter is checked, because a closed wizard must still leave its run
        // behind. A run that comes back already finished is recorded as ended, so a later load
        // does not resume it.
        if (tracker && answer->isOk())
            tracker->record({answer->value().runId, queuedPeriod, settlementRunStatusText(answer->value().status),
                             isTerminalSettlementRunStatus(answer->value().status)});
    }
    const Result<SettlementAsyncRun>& queued = *answer;
    if (!emit.isActive())
        co_return;
    if (queued.isFailure()) {
        const QString message = queued.failure().message().trimmed();
        const bool timedOut = isTimeoutMessage(message);
        emit.update([&](SettlementWizardState next) {
            next.isRunning = false;
            // A time-out is not shown as an error: the flag is raised and the "QUEUED" status
            // stays. Any other failure means no run is being followed, so the id and status are
            // cleared and the reason is told.
            if (timedOut) {
                next.runError.reset();
                next.runQueueTimedOut = true;
            } else {
                next.settlementRunId.reset();
                next.settlementRunStatus.clear();
                next.runError = message.isEmpty() ? QStringLiteral("Failed to queue settlement.") : message;
            }
            return next;
        });
        co_return;
    }
    const SettlementAsyncRun& run = queued.value();
    const QDateTime answered = m_deps.now();
    const bool earlier = ActingForm::answeredEarlierPress(emit.form());
    emit.update([&](SettlementWizardState next) {
        next.isRunning = true;
        next.settlementRunId = run.runId;
        next.runByEarlierPress = earlier;
        // Put back to the period this run was queued for, in case another was selected during the
        // wait. `track` reads the period from the state.
        next.selectedPeriodId = s.selectedPeriodId;
        next.settlementRunStatus = settlementRunStatusText(run.status);
        next.settlementRunDurationMs = run.durationMs;
        next.settlementRunDurationAt = answered;
        next.runError.reset();
        return next;
    });
    // A run that has already ended in the first answer is closed at once and never polled.
    if (isTerminalSettlementRunStatus(run.status)) {
        endRun(run, emit);
        co_return;
    }
    co_await follow(run.runId, emit);
}

QCoro::Task<> SettlementWizardBloc::follow(qint64 runId, Emit emit) {
    if (!emit.isActive())
        co_return;
    // The loop holds no service of the session while it waits for the next poll: a wizard closed
    // meanwhile (its session ended) leaves the session's services to go at once. Each poll takes
    // the status reader from the open wizard and holds it only while the call runs.
    const std::chrono::milliseconds interval = m_deps.pollInterval;
    const std::chrono::milliseconds limit = m_deps.followLimit;
    const std::function<QDateTime()> now = m_deps.now;
    // The limit counts from here by the supplied clock, not by the number of polls, so slow calls
    // use it up too.
    const QDateTime began = now();
    std::optional<QString> lastError;
    while (true) {
        co_await pauseWhileOpen(this, interval);
        if (!emit.isActive())
            co_return;
        // Tested after the pause and before the poll. With an interval of 5 s, a limit of 12 s and
        // instant answers, it polls at 5 and 10 s and stops at 15 s. The run itself is not
        // cancelled; `runFollowStopped` lets the user check again.
        if (began.msecsTo(now()) >= limit.count()) {
            const QString message =
                lastError.value_or(QStringLiteral("The settlement is still running. Check again later."));
            emit.update([&](SettlementWizardState s) {
                s.isRunning = false;
                s.runFollowStopped = true;
                s.runError = message;
                return s;
            });
            co_return;
        }
        const auto getRunStatus = m_deps.getRunStatus;
        auto call = (*getRunStatus)(runId);
        const Result<SettlementAsyncRun> polled = co_await call;
        if (!emit.isActive())
            co_return;
        if (polled.isFailure()) {
            const QString message = polled.failure().message().trimmed();
            // A passing fault does not end the following: its text is kept for the limit message
            // and the loop pauses before asking again. Any other failure, including one without
            // text, stops the loop below.
            if (isTimeoutMessage(message) || isTransientNetworkMessage(message)) {
                lastError = message;
                continue;
            }
            emit.update([&](SettlementWizardState s) {
                s.isRunning = false;
                s.runFollowStopped = true;
                s.runError = message.isEmpty() ? QStringLiteral("Failed to fetch settlement run status.") : message;
                return s;
            });
            co_return;
        }
        // A good answer makes an earlier network fault out of date. Without this, reaching the
        // limit would report that fault instead of saying the run is still going.
        lastError.reset();
        const SettlementAsyncRun& run = polled.value();
        const bool ended = isTerminalSettlementRunStatus(run.status);
        // The tracker learns of each status, so a wizard opened later resumes from the latest one
        // and leaves an ended run alone.
        track(runId, settlementRunStatusText(run.status), ended);
        const QDateTime answered = now();
        emit.update([&](SettlementWizardState s) {
            s.isRunning = !ended;
            s.settlementRunId = runId;
            s.settlementRunStatus = settlementRunStatusText(run.status);
            s.settlementRunDurationMs = run.durationMs;
            s.settlementRunDurationAt = answered;
            return s;
        });
        if (ended) {
            endRun(run, emit);
            co_return;
        }
    }
}

// Closes a run for both `onRun` and `follow`. `runResult` is set only when the run did not fail
// and carries a result; the other two outcomes leave an error text instead.
void SettlementWizardBloc::endRun(const SettlementAsyncRun& run, Emit emit) {
    emit.update([&](SettlementWizardState s) {
        s.isRunning = false;
        s.runFollowStopped = false;
        s.settlementRunId = run.runId;
        s.settlementRunStatus = settlementRunStatusText(run.status);
        s.settlementRunDurationMs = run.durationMs;
        // A failure is tested first, so its own message is told even when the result is empty as
        // well.
        if (run.status == SettlementAsyncRunStatus::failed) {
            QString message = run.errorMessage.trimmed();
            if (message.isEmpty())
                message = QStringLiteral("Settlement failed.");
            if (!run.missingSymbols.isEmpty()) {
                QStringList names;
                for (const SettlementMissingSymbol& missing : run.missingSymbols)
                    names.append(missing.symbol + QStringLiteral(" (") + missing.reason + QLatin1Char(')'));
                // The symbols go on a second line. A message "Prices missing" with symbol ABC and
                // reason "no close" becomes "Prices missing", then "Missing symbols: ABC (no
                // close)".
                message += QStringLiteral("\nMissing symbols: ") + names.join(QStringLiteral(", "));
            }
            s.runError = message;
        } else if (!run.result) {
            s.runError = QStringLiteral("Settlement completed but result payload was empty.");
        } else {
            s.runResult = run.result;
            s.runError.reset();
        }
        return s;
    });
}

// Does nothing without a tracker. The period comes from the state, which is why `onLoad` and
// `onRun` set the selected period before following, and it is recorded as 0 if none is selected.
void SettlementWizardBloc::track(qint64 runId, const QString& status, bool ended) {
    if (!m_deps.tracker)
        return;
    const qint64 period = state().selectedPeriodId.value_or(0);
    m_deps.tracker->record({runId, period, status, ended});
}

QCoro::Task<> SettlementWizardBloc::onOpen(Emit emit) {
    // Settled once, before the state changes, so the whole request concerns one period even if the
    // selection moves during the call.
    const std::optional<qint64> periodId = emit.state().periodIdForOpen();
    if (!periodId) {
        emit.update([](SettlementWizardState s) {
            s.periodOpenError = QStringLiteral("Missing settlement period to open.");
            return s;
        });
        co_return;
    }
    emit.update([](SettlementWizardState s) {
        s.isOpeningPeriod = true;
        s.periodOpenError.reset();
        return s;
    });
    auto deps = m_deps;
    OpenSettlementPeriodParams params{*periodId};
    auto call = (*deps.openPeriod)(params);
    const Result<SettlementPeriodOpenResult> opened = co_await call;
    if (!emit.isActive())
        co_return;
    const bool earlier = opened.isOk() && ActingForm::answeredEarlierPress(emit.form());
    emit.update([&](SettlementWizardState s) {
        s.isOpeningPeriod = false;
        if (opened.isOk()) {
            s.periodOpenResult = opened.value();
            s.periodOpenedByEarlierPress = earlier;
        } else
            s.periodOpenError = wizardFailureText(opened.failure(), "Failed to open settlement period.");
        return s;
    });
    // The current period is read again only after a successful open; a failed one has already left
    // its error in the state.
    if (opened.isFailure())
        co_return;
    auto currentCall = (*deps.getCurrentPeriod)(NoParams{});
    const Result<SettlementPeriod> current = co_await currentCall;
    // A failure here is not reported: the period was opened and its result stands, while
    // `currentPeriod` keeps its earlier value.
    if (current.isOk())
        emit.update([&](SettlementWizardState s) {
            s.currentPeriod = current.value();
            return s;
        });
}

} // namespace brakenvale
