/*
 * Keeps one user's positions, totals and filters for the positions tab, and imports trades for
 * him. Rows arrive through a load, through the reload after an import or one at a time from the
 * stream, while wallet messages change only the totals. `allPositions` is the full list and
 * `filteredPositions` is derived from it. `m_loads` orders the reads, so a result is used only
 * while its ticket is the newest; live messages take no ticket and merge into the state they find.
 */
#include "features/user_activity/presentation/user_position_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_to_text.h"
#include "features/user_activity/presentation/exchange_symbols_step.h"

namespace brakenvale {

namespace {

// Blank text counts as no filter, so "  " behaves like an empty choice.
bool positionFilterSet(const std::optional<QString>& value) {
    return value && !value->trimmed().isEmpty();
}

// Whole numbers keep ".0", as the summary's texts always had.
QString positionSummaryNumber(double value) {
    // 25 written as "25" becomes "25.0", while "0.5" stays. The tests for e, n and i leave
    // exponents, "nan" and "inf" alone, where an added ".0" would spoil the text.
    QString text = numberToText(value);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

void takePositionsResult(UserPositionState& loaded, const UserPositionsResult& result) {
    loaded.allPositions = result.positions;
    // The assignment below copies the whole totals part of the result, its summary included. The
    // old summary is set aside first, so a read that brings none keeps the one already shown.
    const std::optional<PositionSummary> held = loaded.summary;
    static_cast<UserPositionTotals&>(loaded) = result;
    if (!result.summary)
        loaded.summary = held;
}

// To be called in the same update as a change to the rows or selections, so that both lists go out
// in step.
void refilterPositions(UserPositionState& loaded) {
    loaded.filteredPositions =
        UserPositionBloc::filterPositions(loaded.allPositions, loaded.selectedExchange, loaded.selectedSymbol);
}

} // namespace

// Decides whether the shown brokerage and realised result come from the totals or are summed from
// the filtered rows.
bool UserPositionState::hasActiveFilters() const {
    return positionFilterSet(selectedExchange) || positionFilterSet(selectedSymbol);
}

// Without a filter this is the total that came with the data. With one it is the sum of the
// visible rows: for a total of 40 and two visible rows of 10 and 5, it gives 15.
double UserPositionState::shownBrokerage() const {
    if (!hasActiveFilters())
        return totalBrokerage;
    double sum = 0;
    for (const UserPosition& row : filteredPositions)
        sum += row.net.brokerage;
    return sum;
}

// Switches on the same test as the brokerage, so both figures describe the same set of rows.
double UserPositionState::shownRealisedPnl() const {
    if (!hasActiveFilters())
        return realisedPnl;
    double sum = 0;
    for (const UserPosition& row : filteredPositions)
        sum += row.net.realizedPnl;
    return sum;
}

bool UserPositionState::equityExchangeSelected() const {
    // A part of the name is enough and case doesn't matter; no selection gives false.
    return selectedExchange && selectedExchange->trimmed().toUpper().contains(u"EQUITY");
}

// A summary that came with the data wins. Otherwise one is made from the totals, and its open
// count is the number of rows left by the filter.
PositionSummary UserPositionState::displaySummary() const {
    if (summary)
        return *summary;
    PositionSummary made;
    made.totalRealisedPnl = positionSummaryNumber(realisedPnl);
    made.totalMarginUsed = positionSummaryNumber(usedMargin);
    made.freeMargin = positionSummaryNumber(freeMargin);
    made.creditBalance = positionSummaryNumber(credit);
    made.openPositionsCount = QString::number(filteredPositions.size());
    made.accountLeverage = 1;
    return made;
}

// The fields are cleared together so that a warning flag or import result can't outlast the
// message it belongs to. `isImporting` is not touched: an import may still be running.
void UserPositionState::clearActionFeedback() {
    actionSuccess.reset();
    actionSuccessIsWarning = false;
    importResult.reset();
    actionError.reset();
}

UserPositionBloc::UserPositionBloc(std::shared_ptr<GetUserPositions> getPositions,
                                   std::shared_ptr<GetUserPositionFilterExchanges> getExchanges,
                                   std::shared_ptr<GetUserPositionFilterSymbols> getSymbols,
                                   std::shared_ptr<ImportUserPositions> importPositions, QObject* parent)
    : Bloc(UserPositionState{}, parent), m_getPositions(std::move(getPositions)),
      m_getExchanges(std::move(getExchanges)), m_getSymbols(std::move(getSymbols)),
      m_import(std::move(importPositions)) {
    on<LoadUserPositions>(
        [this](LoadUserPositions e, Emitter<UserPositionState> emit) { return onLoad(std::move(e), std::move(emit)); });
    on<UpdateUserPositionFilters>([this](UpdateUserPositionFilters e, Emitter<UserPositionState> emit) {
        return onFilters(std::move(e), std::move(emit));
    });
    on<ApplyUserPositionFilters>([](ApplyUserPositionFilters, Emitter<UserPositionState> emit) {
        emit.update([](UserPositionState state) -> UserPositionState {
            if (state.status == LoadStatus::loaded)
                refilterPositions(state);
            return state;
        });
    });
    // Goes back to the full list without a new read. The exchange options stay, while the symbol
    // options go with the exchange they were read for.
    on<ResetUserPositionFilters>([](ResetUserPositionFilters, Emitter<UserPositionState> emit) {
        emit.update([](UserPositionState state) -> UserPositionState {
            if (state.status == LoadStatus::loaded) {
                state.selectedExchange.reset();
                state.selectedSymbol.reset();
                state.symbols.clear();
                state.filteredPositions = state.allPositions;
                state.clearActionFeedback();
            }
            return state;
        });
    });
    on<ClearUserPositionActionFeedback>([](ClearUserPositionActionFeedback, Emitter<UserPositionState> emit) {
        emit.update([](UserPositionState state) -> UserPositionState {
            if (state.status == LoadStatus::loaded)
                state.clearActionFeedback();
            return state;
        });
    });
    // Droppable: an import event that arrives while another import is being handled, its reload
    // included, is discarded and not queued, so a second press doesn't upload again.
    on<ImportUserPositionsEvent>(
        [this](ImportUserPositionsEvent e, Emitter<UserPositionState> emit) {
            return onImport(std::move(e), std::move(emit));
        },
        EventRule::droppable);
    on<HandleUserPositionStreamMessageEvent>(
        [this](HandleUserPositionStreamMessageEvent e, Emitter<UserPositionState> emit) { onStream(e, emit); });
    on<HandleUserWalletUpdatedStreamMessageEvent>(
        [this](HandleUserWalletUpdatedStreamMessageEvent e, Emitter<UserPositionState> emit) { onWallet(e, emit); });
}

// A row has to pass both filters when both are set. Unlike the pending orders tab, exchange and
// symbol are compared without regard to case, and the symbol is the displayed one.
QList<UserPosition> UserPositionBloc::filterPositions(const QList<UserPosition>& rows,
                                                      const std::optional<QString>& exchange,
                                                      const std::optional<QString>& symbol) {
    const std::optional<QString> byExchange = normalizeFilterValue(exchange);
    const std::optional<QString> bySymbol = normalizeFilterValue(symbol);
    if (!byExchange && !bySymbol)
        return rows;
    QList<UserPosition> shown;
    for (const UserPosition& row : rows) {
        if (byExchange && row.exchange().compare(*byExchange, Qt::CaseInsensitive) != 0)
            continue;
        if (bySymbol && row.displaySymbol().compare(*bySymbol, Qt::CaseInsensitive) != 0)
            continue;
        shown.append(row);
    }
    return shown;
}

// Each load starts from a bare loading state, so the rows, selections and feedback of the previous
// one are gone at once. A position that arrives meanwhile may already show as a loaded row; the
// finished load then replaces that state as a whole.
QCoro::Task<> UserPositionBloc::onLoad(LoadUserPositions event, Emitter<UserPositionState> emit) {
    const RequestTicket ticket = m_loads.begin();
    UserPositionState loading;
    loading.status = LoadStatus::loading;
    emit(std::move(loading));
    // The positions go on page by page only while this load is still the tab's.
    auto positionsReading = m_getPositions->read(GetUserPositionsParams(event.params),
                                                 [emit, ticket] { return ticket.isCurrent() && emit.isActive(); });
    const Result<UserPositionsResult> positions = co_await positionsReading;
    // Tested after each wait: a newer load has its own loading state on screen, and this older
    // answer must not replace it.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    auto exchangesReading = (*m_getExchanges)(QString(event.params.userId));
    const Result<QStringList> exchanges = co_await exchangesReading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (positions.isFailure()) {
        UserPositionState failed;
        failed.status = LoadStatus::failure;
        failed.errorMessage = positions.failure().message();
        emit(std::move(failed));
        co_return;
    }
    // Built from an empty state, so there is no earlier summary to keep and no filter to apply. If
    // only the exchange read failed, the rows are shown with no exchange options.
    UserPositionState loaded;
    loaded.status = LoadStatus::loaded;
    loaded.userId = event.params.userId;
    takePositionsResult(loaded, positions.value());
    loaded.filteredPositions = loaded.allPositions;
    loaded.exchanges = exchanges.isOk() ? exchanges.value() : QStringList();
    emit(std::move(loaded));
}

QCoro::Task<> UserPositionBloc::onFilters(UpdateUserPositionFilters event, Emitter<UserPositionState> emit) {
    const UserPositionState& current = state();
    if (current.status != LoadStatus::loaded)
        co_return;
    const std::optional<QString> exchange = event.exchange ? storeFilterSelection(event.exchange) : std::nullopt;
    // Only a real change of exchange takes this way. The chosen symbol and its options belong to
    // the old exchange, so they are dropped and a symbol in the same event is not used. The rows
    // are narrowed at once, and the new symbols are read afterwards.
    if (exchange && exchange != current.selectedExchange) {
        emit.update([&](UserPositionState state) -> UserPositionState {
            if (state.status == LoadStatus::loaded) {
                state.selectedExchange = exchange;
                state.selectedSymbol.reset();
                state.symbols.clear();
                state.filteredPositions = filterPositions(state.allPositions, exchange, std::nullopt);
            }
            return state;
        });
        // Tied to the load that is current now; taking a new ticket here would make a running load
        // stale.
        auto symbols = showExchangeSymbols<UserPositionState>(
            m_getSymbols, m_loads.latest(), exchange, [](auto& loaded) -> QStringList& { return loaded.symbols; },
            emit);
        co_await symbols;
        co_return;
    }
    // An absent value leaves its selection as it is. The clear is applied after the symbol, so it
    // wins if an event carries both.
    emit.update([&](UserPositionState state) -> UserPositionState {
        if (state.status == LoadStatus::loaded) {
            if (event.symbol)
                state.selectedSymbol = storeFilterSelection(event.symbol);
            if (exchange)
                state.selectedExchange = exchange;
            if (event.clearSymbol)
                state.selectedSymbol.reset();
            refilterPositions(state);
        }
        return state;
    });
}

// Goes through three steps: mark the import as running, show its outcome, then read the positions
// again. The outcome is shown before the reload, so a slow or failing read doesn't hide it.
QCoro::Task<> UserPositionBloc::onImport(ImportUserPositionsEvent event, Emitter<UserPositionState> emit) {
    {
        UserPositionState start;
        if (state().status == LoadStatus::loaded)
            start = state();
        else
            start.userId = event.positionsParams.userId;
        // The status becomes loaded even if nothing was loaded before, because the updates below
        // act only on a loaded state. Without it the outcome of an import made before the first
        // load would be lost.
        start.status = LoadStatus::loaded;
        start.isImporting = true;
        start.clearActionFeedback();
        emit(std::move(start));
    }
    // Takes the current ticket without starting a read, just to notice later whether one was
    // begun. If it is number 4 here and the latest is 5 after the upload, a load came in between.
    const RequestTicket loadTicket = m_loads.latest();
    auto importing = (*m_import)(ImportUserPositionsParams(event.importParams));
    const Result<TradeImportResult> imported = co_await importing;
    if (!emit.isActive())
        co_return;
    // A load begun meanwhile owns the view: its rows come without this import's feedback.
    const bool loadedSince = loadTicket.number() != m_loads.latest().number();
    if (loadedSince || state().status != LoadStatus::loaded)
        co_return;
    // The rows and filters stay as they are; only the running mark ends and the error is added.
    if (imported.isFailure()) {
        emit.update([&](UserPositionState state) -> UserPositionState {
            if (state.status == LoadStatus::loaded) {
                state.isImporting = false;
                state.actionError = imported.failure().message();
            }
            return state;
        });
        co_return;
    }
    const TradeImportResult& result = imported.value();
    QString feedback = result.message.trimmed();
    // Makes sure there is always a first line above the summary line that is added below.
    if (feedback.isEmpty())
        feedback = QStringLiteral("Trade import processed.");
    // Uploaded again after an outcome not known, the answer is the earlier press's import.
    feedback = ActingForm::toldOfAnswer(emit.form(), feedback, QStringLiteral("imported these trades"));
    feedback += u'\n' + result.summaryLine();
    emit.update([&](UserPositionState state) -> UserPositionState {
        if (state.status == LoadStatus::loaded) {
            state.isImporting = false;
            state.actionSuccess = feedback;
            state.actionSuccessIsWarning = result.hasFailures();
            state.importResult = result;
        }
        return state;
    });
    // Begun only now, so any load still running becomes outdated: its rows may have been read
    // before the import was booked.
    const RequestTicket reloadTicket = m_loads.begin();
    auto reading = m_getPositions->read(GetUserPositionsParams(event.positionsParams),
                                        [emit, reloadTicket] { return reloadTicket.isCurrent() && emit.isActive(); });
    const Result<UserPositionsResult> positions = co_await reading;
    // A failed reload is passed over silently: the import itself succeeded, so its message stays
    // above the earlier rows.
    if (!reloadTicket.isCurrent() || !emit.isActive() || positions.isFailure())
        co_return;
    // Changes the rows and totals inside the present state, so the feedback and any filter chosen
    // during the read are kept.
    emit.update([&](UserPositionState state) -> UserPositionState {
        if (state.status == LoadStatus::loaded) {
            takePositionsResult(state, positions.value());
            refilterPositions(state);
        }
        return state;
    });
}

void UserPositionBloc::onStream(const HandleUserPositionStreamMessageEvent& event,
                                const Emitter<UserPositionState>& emit) {
    const NetPosition net = NetPosition::fromStreamRow(event.message.netPosition);
    const UserPosition row = PositionToUserPositionMapper::fromNetPosition(net);
    // A row leaves on a closed message or when its status is anything but open. The status is
    // trimmed and upper-cased first, so " open " still counts as open and an empty status removes
    // the row.
    const bool remove =
        event.message.kind == PositionStreamEventKind::closed || net.status.trimmed().toUpper() != u"OPEN";
    emit.update([&](UserPositionState state) -> UserPositionState {
        if (state.status == LoadStatus::loaded) {
            state.allPositions = mergeUserPositionWsUpdate(state.allPositions, row, remove);
            refilterPositions(state);
        } else if (!remove && (state.status == LoadStatus::initial || state.status == LoadStatus::loading)) {
            // An open position that comes before the first load has finished is shown at once as a
            // list of one. After a failure nothing is built, so the error stays visible. The
            // ticket is untouched, so a running load still delivers its full list.
            UserPositionState first;
            first.status = LoadStatus::loaded;
            first.userId = event.userId;
            first.allPositions = {row};
            first.filteredPositions = {row};
            return first;
        }
        return state;
    });
}

void UserPositionBloc::onWallet(const HandleUserWalletUpdatedStreamMessageEvent& event,
                                const Emitter<UserPositionState>& emit) {
    const WalletUpdatedStreamMessage& wallet = event.message;
    emit.update([&](UserPositionState state) -> UserPositionState {
        if (state.status != LoadStatus::loaded)
            return state;
        const bool filtered = state.hasActiveFilters();
        // Copied before the summary is replaced, because the equity amounts further down are read
        // from the earlier one.
        const std::optional<PositionSummary> old = state.summary;
        if (old)
            state.summary = positionSummaryWithWallet(*old, wallet);
        state.credit = wallet.creditBalanceAmount();
        state.usedMargin = wallet.usedMarginAmount();
        state.freeMargin = wallet.freeMarginAmount();
        // The balance and margins above follow the wallet in any case; these two totals are taken
        // over only while no filter is set.
        if (!filtered) {
            state.realisedPnl = wallet.headerRealisedPnlAmount();
            // A wallet message without an equity part would otherwise drop that share from the
            // total. With 100 in the message and 25 as the earlier equity result, the total
            // becomes 125; with no earlier summary it stays 100. The brokerage below is filled up
            // in the same way.
            if (!wallet.hasEquityRealized() && old)
                state.realisedPnl += EquityBookAmounts::parse(old->equityRealizedPnl);
            state.totalBrokerage = wallet.headerBrokerageAmount();
            if (!wallet.hasEquityBrokerage() && old)
                state.totalBrokerage += EquityBookAmounts::parse(old->equityBrokerage);
        }
        return state;
    });
}

} // namespace brakenvale
