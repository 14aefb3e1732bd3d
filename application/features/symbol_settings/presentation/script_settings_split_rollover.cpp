/*
 * Turns the split and roll-over events into requests and folds each answer into the filter state.
 * Both bulk updates take the same path: drop the old feedback, check the choices in turn, publish
 * the first refusal or send the items, then ask for the list again once the answer is good. A
 * handler reads filterState() anew after its wait, because other handlers may have published
 * meanwhile. The mappings and the roll-over symbols each hold a request ticket across their waits,
 * while the bulk updates check only that the emitter is still active.
 */
#include "features/symbol_settings/presentation/script_settings_bloc.h"

#include "core/utils/cut_short_text.h"
#include "core/utils/json_readers.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/domain/symbol_write_bodies.h"
#include "features/symbol_settings/presentation/script_settings_bloc_internal.h"

#include <QJsonArray>

#include <algorithm>

namespace brakenvale::symbol_settings {

namespace {

// Identifies a mapping by its id when appendPagedItems joins a further page to the list.
std::optional<qint64> ssbMappingKey(const RolloverMapping& m) {
    return m.id;
}

} // namespace

void ScriptSettingsBloc::registerSplitHandlers() {
    using Emit = Emitter<ScriptSettingsState>;

    on<SplitScriptCutDateChangedEvent>([this](SplitScriptCutDateChangedEvent event, Emit emit) {
        BanScriptFilterState next = filterState();
        next.cutDate = event.cutDate;
        publish(emit, next);
    });

    on<SplitScriptBulkUpdateEvent>([this](SplitScriptBulkUpdateEvent event, Emit emit) -> QCoro::Task<> {
        publish(emit, ssbWithoutFeedback(filterState()));
        BanScriptFilterState c = filterState();
        // Called only before the wait, so `c` is still the current state and publishing it whole
        // undoes nothing.
        const auto refuse = [&](const QString& message) {
            c.feedbackMessage = message;
            publish(emit, c);
        };
        const QString exchange = c.exchangeName.value_or(QString()).trimmed();
        if (exchange.isEmpty()) {
            refuse(QStringLiteral("Select an exchange"));
            co_return;
        }
        // A name alone is not enough: choosing an exchange that is not in the loaded list keeps
        // the name and leaves the id unset.
        if (!c.exchangeId || *c.exchangeId == 0) {
            refuse(QStringLiteral("Invalid exchange selected"));
            co_return;
        }
        if (!c.cutDate) {
            refuse(QStringLiteral("Select Cut Date"));
            co_return;
        }
        // The year as it is (900, not 0900), month and day in two digits.
        const QString cutDate = QStringLiteral("%1-%2-%3")
                                    .arg(c.cutDate->year())
                                    .arg(c.cutDate->month(), 2, 10, QLatin1Char('0'))
                                    .arg(c.cutDate->day(), 2, 10, QLatin1Char('0'));
        QJsonArray items;
        for (const QString& id : event.selectedIds) {
            const auto at =
                std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const ScriptSetting& row) { return row.id == id; });
            // A selected id whose row has left the table is passed over; if that happens to all of
            // them, `items` stays empty and is refused below.
            if (at == m_rows.cend())
                continue;
            bool ok = false;
            const qint64 symbolId = at->id.trimmed().toLongLong(&ok);
            // Text that is no number, a number too large for qint64, and zero or less all end the
            // whole update, so the rows already collected are not sent without this one: " 15 "
            // gives 15, "12a" is refused.
            if (!ok || symbolId <= 0) {
                refuse(QStringLiteral("Symbol data missing for ") + at->symbol +
                       QStringLiteral(". Reload and try again."));
                co_return;
            }
            items.append(SymbolWriteBodies::splitScriptItem(cutDate, symbolId));
        }
        if (items.isEmpty()) {
            refuse(QStringLiteral("No valid rows to update"));
            co_return;
        }
        // The local copy keeps the use cases alive through the wait, whatever happens to the
        // holder.
        std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
        auto sending = useCases->bulkUpdateAdminSymbols(exchange, *c.exchangeId, items);
        const Result<SymbolBulkUpdateResult> answer = co_await sending;
        if (!emit.isActive())
            co_return;
        // The exchange, date or search may have changed during the wait; publishing `c` here would
        // put the old ones back.
        BanScriptFilterState now = filterState();
        // True also when the server took the update but lists failures for some symbols: the
        // feedback is then not marked a success, yet the list is read again to show what did
        // change.
        const bool through =
            ssbTakeBulkAnswer(now, answer, QStringLiteral("Split script update finished."),
                              ActingForm::answeredEarlierPress(emit.form()), QStringLiteral("set these cut dates"));
        publish(emit, now);
        // Asks for page 1 in split mode, under the search as it stands now and not as it was at
        // the press.
        if (through)
            add(LoadBanScriptSymbolsEvent{now.search, 1, true});
    });
}

// The exchange choice and the search are the same fields the split update reads, so a change made
// through these handlers reaches it too.
void ScriptSettingsBloc::registerRolloverHandlers() {
    using Emit = Emitter<ScriptSettingsState>;

    on<LoadRolloverMappingsEvent>([this](LoadRolloverMappingsEvent, Emit emit) -> QCoro::Task<> {
        auto loading = loadMappings(1, true, emit);
        co_await loading;
    });

    on<LoadNextRolloverMappingsEvent>([this](LoadNextRolloverMappingsEvent, Emit emit) -> QCoro::Task<> {
        const BanScriptFilterState f = filterState();
        // loadMappings publishes one of the two flags before its first wait, so a repeated scroll
        // signal ends here; it is not kept for later.
        if (f.rolloverMappingsLoading || f.rolloverMappingsLoadingMore || !f.rolloverMappingsHasNextPage)
            co_return;
        auto loading = loadMappings(f.rolloverMappingsPageNumber + 1, false, emit);
        co_await loading;
    });

    on<RolloverExchangeSelectedEvent>([this](RolloverExchangeSelectedEvent event, Emit emit) -> QCoro::Task<> {
        const QString name = event.exchangeName.trimmed();
        BanScriptFilterState next = filterState();
        // Both dropdown values are labels resolved against `symbols`, so they go together with the
        // old exchange's list.
        next.symbols.clear();
        next.rolloverFromSymbolDropdownValue.reset();
        next.rolloverToSymbolDropdownValue.reset();
        if (name.isEmpty()) {
            // A symbol load still waiting must not fill the list after the choice is gone. Such a
            // load returns without touching its flag, which is why the flag is lowered here.
            m_rolloverSymbolLoads.voidAll();
            next.exchangeName.reset();
            next.exchangeId.reset();
            next.rolloverDropdownSymbolsLoading = false;
            publish(emit, next);
            co_return;
        }
        // Points into `next.tradeExchanges`, so it is good only while that list stays unchanged.
        // The lookup ignores case: "abc" finds "ABC" and takes the entry's spelling. An unknown
        // name is kept without an id, and loadRolloverSymbols then lowers the loading flag without
        // asking for a page.
        const trade_settings::TradeSetting* entry = ssbExchangeNamed(next.tradeExchanges, name);
        next.exchangeName = entry ? entry->exchange : name;
        next.exchangeId = entry ? std::optional<qint64>(entry->exchangeId) : std::nullopt;
        next.rolloverDropdownSymbolsLoading = true;
        publish(emit, next);
        auto loading = loadRolloverSymbols(emit);
        co_await loading;
    });

    on<RolloverFromSymbolChangedEvent>([this](RolloverFromSymbolChangedEvent event, Emit emit) {
        BanScriptFilterState next = filterState();
        next.rolloverFromSymbolDropdownValue = event.value;
        publish(emit, next);
    });
    on<RolloverToSymbolChangedEvent>([this](RolloverToSymbolChangedEvent event, Emit emit) {
        BanScriptFilterState next = filterState();
        next.rolloverToSymbolDropdownValue = event.value;
        publish(emit, next);
    });
    on<RolloverNotesChangedEvent>([this](RolloverNotesChangedEvent event, Emit emit) {
        BanScriptFilterState next = filterState();
        next.rolloverNotes = event.notes;
        publish(emit, next);
    });
    on<RolloverSearchChangedEvent>([this](RolloverSearchChangedEvent event, Emit emit) {
        BanScriptFilterState next = filterState();
        // Sends nothing: the text narrows the mappings already read, and getRolloverMappings is
        // asked by page number alone.
        next.search = event.search;
        publish(emit, next);
    });

    on<RolloverBulkUpdateEvent>([this](RolloverBulkUpdateEvent, Emit emit) -> QCoro::Task<> {
        publish(emit, ssbWithoutFeedback(filterState()));
        BanScriptFilterState c = filterState();
        const auto refuse = [&](const QString& message) {
            c.feedbackMessage = message;
            publish(emit, c);
        };
        if (!c.hasChosenExchange()) {
            refuse(QStringLiteral("Select an exchange"));
            co_return;
        }
        // The label is resolved only now, at saving; one that leads to no symbol counts as not
        // chosen.
        const std::optional<SymbolSetting> from = c.resolvedRolloverFromSymbol();
        if (!from) {
            refuse(QStringLiteral("Select From Symbol"));
            co_return;
        }
        const std::optional<SymbolSetting> to = c.resolvedRolloverToSymbol();
        if (!to) {
            refuse(QStringLiteral("Select To Symbol"));
            co_return;
        }
        const QString fromName = SymbolSettingReader::displaySymbol(*from).trimmed();
        const QString toName = SymbolSettingReader::displaySymbol(*to).trimmed();
        // Compares names and not ids, since the item carries names: "ABC (7)" and "ABC (9)" are
        // two symbols, but both display as "ABC" and are refused.
        if (fromName == toName) {
            refuse(QStringLiteral("From Symbol and To Symbol must be different"));
            co_return;
        }
        QJsonArray items;
        items.append(SymbolWriteBodies::rolloverItem(*c.exchangeId, fromName, toName, c.rolloverNotes.trimmed()));
        std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
        auto sending = useCases->bulkUpdateRolloverMappings(items);
        const Result<QString> answer = co_await sending;
        if (!emit.isActive())
            co_return;
        BanScriptFilterState now = filterState();
        if (answer.isFailure()) {
            now.feedbackMessage = answer.failure().message();
            publish(emit, now);
            co_return;
        }
        // Saved again after an outcome not known, the answer is the earlier press's mapping.
        now.feedbackMessage =
            ActingForm::toldOfAnswer(emit.form(), answer.value(), QStringLiteral("saved this rollover mapping"));
        now.feedbackIsSuccess = true;
        publish(emit, now);
        add(LoadRolloverMappingsEvent{});
    });
}

QCoro::Task<> ScriptSettingsBloc::loadMappings(int page, bool afresh, Emitter<ScriptSettingsState> emit) {
    // A further page joins the generation under way, while any other load begins a new one. If
    // page 3 is awaited when a reload starts, the answer for page 3 is dropped and cannot land in
    // the new list.
    const bool further = !afresh && page > 1;
    const RequestTicket ticket = further ? m_mappingLoads.latest() : m_mappingLoads.begin();
    BanScriptFilterState f = filterState();
    f.rolloverMappingsLoading = !further;
    f.rolloverMappingsLoadingMore = further;
    if (afresh)
        f.rolloverMappings.clear();
    publish(emit, f);
    std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
    auto reading = useCases->getRolloverMappings(page);
    const Result<PagedListResult<RolloverMapping>> got = co_await reading;
    // Returns with the flags as they are: they belong to the newer load, which has set them for
    // itself.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    BanScriptFilterState c = filterState();
    c.rolloverMappingsLoading = false;
    c.rolloverMappingsLoadingMore = false;
    // After a failed further page the page number and the has-next flag stand, so the next scroll
    // asks for the same page again.
    if (got.isFailure()) {
        c.feedbackMessage = got.failure().message();
        publish(emit, c);
        co_return;
    }
    c.rolloverMappings =
        afresh ? got.value().items : appendPagedItems(c.rolloverMappings, got.value().items, ssbMappingKey);
    c.rolloverMappingsPageNumber = page;
    // Unless the page says itself whether more follow, its count decides: page 2 of 50 against a
    // total of 120 gives 100 < 120, so another follows; page 3 gives 150, so none does. An empty
    // further page ends the paging whatever it says.
    c.rolloverMappingsHasNextPage = ssbHasNext(got.value()) && !(!afresh && got.value().items.isEmpty());
    c.rolloverMappingsTotalRecordCount = ssbTotal(got.value());
    publish(emit, c);
}

// Collects the pages one after another and publishes them together, so the dropdowns do not offer
// a list that is still growing.
QCoro::Task<> ScriptSettingsBloc::loadRolloverSymbols(Emitter<ScriptSettingsState> emit) {
    BanScriptFilterState s = filterState();
    if (!s.hasChosenExchange()) {
        s.rolloverDropdownSymbolsLoading = false;
        publish(emit, s);
        co_return;
    }
    // A later exchange choice outdates this one's pages.
    const RequestTicket ticket = m_rolloverSymbolLoads.begin();
    s.rolloverDropdownSymbolsLoading = true;
    s.symbols.clear();
    publish(emit, s);
    QList<SymbolSetting> collected;
    bool failed = false;
    bool ended = false;
    std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
    for (int page = 1; page <= kRolloverSymbolPageCeiling && !ended; ++page) {
        auto reading = useCases->getBanScriptSymbols(s.exchangeId, s.exchangeName, QString(), page);
        const Result<PagedListResult<SymbolSetting>> got = co_await reading;
        if (!ticket.isCurrent() || !emit.isActive())
            co_return;
        if (got.isFailure()) {
            failed = true;
            break;
        }
        collected.append(got.value().items);
        // An empty page ends the loop even if it promises more. After the loop, `ended` is false
        // only when a page failed or the page ceiling was reached.
        ended = !ssbHasNext(got.value()) || got.value().items.isEmpty();
    }
    BanScriptFilterState c = filterState();
    c.rolloverDropdownSymbolsLoading = false;
    // A failure is reported as one only if no symbol was read before it; otherwise the symbols of
    // the earlier pages fill the dropdowns.
    if (failed && collected.isEmpty()) {
        c.feedbackMessage = QStringLiteral("Failed to load symbols for rollover");
        publish(emit, c);
        co_return;
    }
    if (!failed && !ended)
        c.feedbackMessage = cutShortText(u"The list holds", collected.size(), u"symbols");
    c.symbols = collected;
    publish(emit, c);
}

} // namespace brakenvale::symbol_settings
