#include "features/symbol_settings/presentation/script_settings_bloc.h"

#include "core/utils/cut_short_text.h"
#include "core/utils/json_readers.h"
#include "features/market_watch/domain/market_row_order.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/domain/symbol_write_bodies.h"
#include "features/symbol_settings/presentation/script_settings_bloc_internal.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace brakenvale::symbol_settings {

namespace {

std::optional<QString> ssbScriptKey(const ScriptSetting& row) {
    return row.id;
}

std::optional<qint64> ssbSymbolKey(const SymbolSetting& s) {
    return s.symbolId;
}

QList<ScriptSetting> ssbSplitRows(const QList<SymbolSetting>& symbols) {
    QList<ScriptSetting> rows;
    rows.reserve(symbols.size());
    for (const SymbolSetting& s : symbols)
        rows.append(ScriptSetting::fromSymbolSetting(s));
    return rows;
}

} // namespace

QString ScriptSettingsBloc::failureText(const SymbolBulkUpdateResult& result) {
    QStringList parts;
    for (const SymbolBulkUpdateFailure& f : result.failures)
        parts.append(f.symbolId + QStringLiteral(": ") + f.reason);
    return parts.join(QStringLiteral("; "));
}

BanScriptFilterState ScriptSettingsBloc::filterState() const {
    return state().status == LoadStatus::loaded ? state().filterState : BanScriptFilterState{};
}

void ScriptSettingsBloc::publish(const Emitter<ScriptSettingsState>& emit, const BanScriptFilterState& filter) {
    emit(ScriptSettingsState{.status = LoadStatus::loaded, .settings = m_rows, .filterState = filter});
}

std::optional<qint64> ScriptSettingsBloc::masterProfileIdFor(const QString& banBy) const {
    if (banBy.trimmed().toUpper() != u"MASTER" || !m_profileId)
        return std::nullopt;
    return ScriptSettingsUseCases::masterProfileIdFrom(m_profileId());
}

ScriptSettingsBloc::ScriptSettingsBloc(std::shared_ptr<ScriptSettingsUseCases> useCases, ExchangePage exchanges,
                                       StoredProfileId profileId, QObject* parent)
    : Bloc(ScriptSettingsState{}, parent), m_useCases(std::move(useCases)), m_exchanges(std::move(exchanges)),
      m_profileId(std::move(profileId)), m_listLoads(this), m_mappingLoads(this), m_rolloverSymbolLoads(this) {
    using Emit = Emitter<ScriptSettingsState>;

    on<LoadScriptSettingsEvent>([this](LoadScriptSettingsEvent, Emit emit) {
        const BanScriptFilterState kept = filterState();
        emit(ScriptSettingsState{.status = LoadStatus::loading});
        m_rows.clear();
        emit(ScriptSettingsState{.status = LoadStatus::loaded, .settings = m_rows, .filterState = kept});
        add(LoadBanScriptTradeExchangesEvent{});
    });

    on<LoadBanScriptTradeExchangesEvent>([this](LoadBanScriptTradeExchangesEvent, Emit emit) -> QCoro::Task<> {
        BanScriptFilterState loading = filterState();
        loading.exchangesLoading = true;
        publish(emit, loading);
        QList<trade_settings::TradeSetting> collected;
        ExchangePage reader = m_exchanges;
        for (int page = 1; reader && page <= kExchangePageCeiling; ++page) {
            auto reading = reader(page);
            const Result<QList<trade_settings::TradeSetting>> got = co_await reading;
            if (!emit.isActive())
                co_return;
            if (got.isFailure())
                break; // what came before the failure is the list; no message
            collected.append(got.value());
            if (got.value().size() < kExchangePageSize)
                break;
        }
        std::stable_sort(collected.begin(), collected.end(),
                         [](const auto& a, const auto& b) { return a.exchange.toLower() < b.exchange.toLower(); });
        BanScriptFilterState done = filterState();
        done.exchangesLoading = false;
        done.tradeExchanges = collected;
        publish(emit, done);
    });

    on<BanScriptExchangeSelectedEvent>([this](BanScriptExchangeSelectedEvent event, Emit emit) {
        const BanScriptFilterState from = filterState();
        const QString name = event.exchangeName.trimmed();
        BanScriptFilterState next = from;
        next.symbols.clear();
        if (name.isEmpty()) {
            m_listLoads.voidAll();
            m_rows.clear();
            next.exchangeName.reset();
            next.exchangeId.reset();
            next.symbolsLoading = false;
            next.symbolsLoadingMore = false;
            next.symbolsTotalRecordCount = 0;
            next.symbolsHasNextPage = false;
            next.symbolsPageNumber = 1;
            publish(emit, next);
            return;
        }
        const trade_settings::TradeSetting* entry = ssbExchangeNamed(from.tradeExchanges, name);
        next.exchangeName = entry ? entry->exchange : name;
        next.exchangeId = entry ? std::optional<qint64>(entry->exchangeId) : std::nullopt;
        next.symbolsLoading = false;
        publish(emit, next);
        add(LoadBanScriptSymbolsEvent{from.search, 1, from.splitScriptListMode});
    });

    on<BanScriptSearchChangedEvent>([this](BanScriptSearchChangedEvent event, Emit emit) {
        BanScriptFilterState next = filterState();
        next.search = event.search;
        publish(emit, next);
        if (!next.hasChosenExchange())
            return;
        add(LoadBanScriptSymbolsEvent{event.search, 1, next.splitScriptListMode});
    });

    on<LoadBanScriptSymbolsEvent>([this](LoadBanScriptSymbolsEvent event, Emit emit) -> QCoro::Task<> {
        auto loading = loadList(event.page, true, event.search, event.splitScriptListMode, emit);
        co_await loading;
    });

    on<LoadNextBanScriptSymbolsEvent>([this](LoadNextBanScriptSymbolsEvent, Emit emit) -> QCoro::Task<> {
        const BanScriptFilterState f = filterState();
        if (f.symbolsLoading || f.symbolsLoadingMore || !f.symbolsHasNextPage)
            co_return;
        auto loading = loadList(f.symbolsPageNumber + 1, false, f.search, f.splitScriptListMode, emit);
        co_await loading;
    });

    on<BanScriptBanByFilterChangedEvent>([this](BanScriptBanByFilterChangedEvent event, Emit emit) {
        BanScriptFilterState probe;
        probe.banByFilters = event.banByFilters;
        QStringList kinds = probe.normalizedBanByFilters();
        if (kinds.isEmpty())
            kinds = QStringList{QStringLiteral("EXCHANGE")};
        BanScriptFilterState next = filterState();
        next.banByFilters = kinds;
        publish(emit, next);
    });

    on<BanScriptClearFeedbackEvent>([this](BanScriptClearFeedbackEvent, Emit emit) {
        BanScriptFilterState next = filterState();
        next.feedbackMessage.reset();
        next.feedbackIsSuccess = false;
        publish(emit, next);
    });

    registerBanActionHandlers();
    registerSplitHandlers();
    registerRolloverHandlers();
}

QCoro::Task<> ScriptSettingsBloc::loadList(int page, bool afresh, QString search, bool splitMode,
                                           Emitter<ScriptSettingsState> emit) {
    const bool further = !afresh && page > 1;
    BanScriptFilterState f = filterState();
    if (!f.hasChosenExchange()) {
        m_listLoads.voidAll();
        m_rows.clear();
        f.symbolsLoading = false;
        f.symbolsLoadingMore = false;
        f.symbolsTotalRecordCount = 0;
        f.symbolsHasNextPage = false;
        f.symbolsPageNumber = 1;
        f.search = search;
        f.splitScriptListMode = splitMode;
        publish(emit, f);
        co_return;
    }
    // A fresh load outdates every page still on its way; a further page belongs to the latest.
    const RequestTicket ticket = further ? m_listLoads.latest() : m_listLoads.begin();
    if (afresh) {
        m_rows.clear();
        f.symbols.clear();
    }
    f.symbolsLoading = !further;
    f.symbolsLoadingMore = further;
    f.search = search;
    f.splitScriptListMode = splitMode;
    publish(emit, f);
    if (splitMode) {
        auto loading = loadSplitPage(f, page, afresh, search, ticket, emit);
        co_await loading;
    } else {
        auto loading = loadBanPage(f, page, afresh, search, ticket, emit);
        co_await loading;
    }
}

QCoro::Task<> ScriptSettingsBloc::loadSplitPage(BanScriptFilterState from, int page, bool afresh, QString search,
                                                RequestTicket ticket, Emitter<ScriptSettingsState> emit) {
    std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
    auto reading = useCases->getBanScriptSymbols(from.exchangeId, from.exchangeName, search, page);
    const Result<PagedListResult<SymbolSetting>> got = co_await reading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    BanScriptFilterState c = filterState();
    if (!ssbSymbolPageFailed(c, got)) {
        c.symbols = afresh ? got.value().items : appendPagedItems(c.symbols, got.value().items, ssbSymbolKey);
        m_rows = ssbSplitRows(c.symbols);
        ssbSymbolPaged(c, got.value(), page, afresh, search);
    }
    publish(emit, c);
}

QCoro::Task<> ScriptSettingsBloc::loadBanPage(BanScriptFilterState from, int page, bool afresh, QString search,
                                              RequestTicket ticket, Emitter<ScriptSettingsState> emit) {
    if (afresh && market_row_order::isNseExchange(from.exchangeName.value_or(QString()))) {
        auto loading = loadAllNsePages(from, search, ticket, emit);
        co_await loading;
        co_return;
    }
    std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
    auto reading = useCases->getScriptBans(from.exchangeId, search, page);
    const Result<PagedListResult<ScriptSetting>> got = co_await reading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    BanScriptFilterState c = filterState();
    if (!ssbSymbolPageFailed(c, got)) {
        const QList<ScriptSetting> rows =
            afresh ? got.value().items : appendPagedItems(m_rows, got.value().items, ssbScriptKey);
        m_rows = sortBanScriptSymbolsForNse(rows, c.exchangeName);
        ssbSymbolPaged(c, got.value(), page, afresh, search);
    }
    publish(emit, c);
}

QCoro::Task<> ScriptSettingsBloc::loadAllNsePages(BanScriptFilterState from, QString search, RequestTicket ticket,
                                                  Emitter<ScriptSettingsState> emit) {
    QList<ScriptSetting> rows;
    qint64 total = 0;
    std::optional<QString> error;
    int pageNumber = 1;
    std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
    for (; pageNumber <= kNsePageCeiling; ++pageNumber) {
        auto reading = useCases->getScriptBans(from.exchangeId, search, pageNumber);
        const Result<PagedListResult<ScriptSetting>> got = co_await reading;
        if (!ticket.isCurrent() || !emit.isActive())
            co_return;
        if (got.isFailure()) {
            error = got.failure().message();
            break;
        }
        const PagedListResult<ScriptSetting>& page = got.value();
        if (page.items.isEmpty())
            break;
        rows = appendPagedItems(rows, page.items, ssbScriptKey);
        total = ssbTotal(page);
        if (total >= 1 && rows.size() >= total)
            break;
        if (ssbHasNext(page))
            continue;
        if (page.itemCount < ScriptSettingsUseCases::kBanPageSize)
            break;
    }
    BanScriptFilterState c = filterState();
    c.symbolsLoading = false;
    c.symbolsLoadingMore = false;
    if (error && rows.isEmpty()) {
        c.feedbackMessage = error;
        publish(emit, c);
        co_return;
    }
    // Still going on at the bound: the rows read are shown, and the notice says they are not all.
    if (pageNumber > kNsePageCeiling)
        c.feedbackMessage = cutShortText(u"The list holds", rows.size(), u"symbols");
    m_rows = sortBanScriptSymbolsForNse(rows, from.exchangeName);
    c.symbolsPageNumber = pageNumber;
    c.symbolsHasNextPage = false;
    c.symbolsTotalRecordCount = total >= 1 ? total : rows.size();
    c.search = search;
    publish(emit, c);
}

} // namespace brakenvale::symbol_settings
