#include "features/symbol_settings/presentation/script_settings_bloc.h"

#include "core/utils/json_readers.h"
#include "features/market_watch/domain/market_row_order.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/domain/symbol_write_bodies.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace brakenvale::symbol_settings {

namespace {

const QString kSsbUpdated = QStringLiteral("Settings updated successfully");

bool ssbKnownKind(const QString& upper) {
    return upper == u"EXCHANGE" || upper == u"ADMIN" || upper == u"MASTER";
}

template <class T>
bool ssbHasNext(const PagedListResult<T>& page) {
    if (page.hasNextPage)
        return *page.hasNextPage;
    if (!page.totalRecordCount)
        return page.itemCount >= page.pageSize;
    return qint64(page.pageNumber) * page.pageSize < *page.totalRecordCount;
}

template <class T>
qint64 ssbTotal(const PagedListResult<T>& page) {
    return page.totalRecordCount ? *page.totalRecordCount : page.itemCount;
}

std::optional<QString> ssbScriptKey(const ScriptSetting& row) {
    return row.id;
}

std::optional<qint64> ssbSymbolKey(const SymbolSetting& s) {
    return s.symbolId;
}

std::optional<qint64> ssbMappingKey(const RolloverMapping& m) {
    return m.id;
}

QList<ScriptSetting> ssbSplitRows(const QList<SymbolSetting>& symbols) {
    QList<ScriptSetting> rows;
    rows.reserve(symbols.size());
    for (const SymbolSetting& s : symbols)
        rows.append(ScriptSetting::fromSymbolSetting(s));
    return rows;
}

// The row kind of a ban-by text as the table filters by it.
QString ssbRowKind(const ScriptSetting& row) {
    return ScriptSetting::normalizeBanByType(row.banByType.value_or(QString()), row.exchangeName.value_or(QString()));
}

// The entry of the exchange list with this name (case and blanks ignored).
const trade_settings::TradeSetting* ssbExchangeNamed(const QList<trade_settings::TradeSetting>& list,
                                                     const QString& trimmed) {
    const QString upper = trimmed.toUpper();
    for (const trade_settings::TradeSetting& entry : list)
        if (entry.exchange.trimmed().toUpper() == upper)
            return &entry;
    return nullptr;
}

// "message (failures)", the failures alone, or the default when both are empty.
QString ssbBulkText(const SymbolBulkUpdateResult& result, const QString& defaultMessage) {
    QString text = result.message;
    if (result.hasFailures()) {
        const QString failures = ScriptSettingsBloc::failureText(result);
        text = text.isEmpty() ? failures : text + QStringLiteral(" (") + failures + QLatin1Char(')');
    }
    return text.isEmpty() ? defaultMessage : text;
}

} // namespace

QStringList BanScriptFilterState::normalizedBanByFilters() const {
    QStringList out;
    for (const QString& entry : banByFilters) {
        const QString upper = entry.trimmed().toUpper();
        if (ssbKnownKind(upper) && !out.contains(upper))
            out.append(upper);
    }
    return out;
}

std::optional<QString> BanScriptFilterState::banByFilterLabel() const {
    const QStringList kinds = normalizedBanByFilters();
    if (kinds.contains(u"EXCHANGE"))
        return QStringLiteral("Exchange");
    if (kinds.contains(u"ADMIN"))
        return QStringLiteral("Admin");
    if (kinds.contains(u"MASTER"))
        return QStringLiteral("Master");
    return std::nullopt;
}

QList<ScriptSetting> BanScriptFilterState::filterSettingsByBanBy(const QList<ScriptSetting>& rows) const {
    const QStringList kinds = normalizedBanByFilters();
    if (kinds.size() != 1)
        return rows;
    const QString& kind = kinds.front();
    QList<ScriptSetting> kept;
    for (const ScriptSetting& row : rows) {
        const QString rowKind = ssbRowKind(row);
        if (rowKind.isEmpty() || rowKind == kind || row.displayBanBy().trimmed().toUpper() == kind)
            kept.append(row);
    }
    return kept;
}

QList<RolloverMapping> BanScriptFilterState::filteredRolloverMappings() const {
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return rolloverMappings;
    QList<RolloverMapping> kept;
    for (const RolloverMapping& m : rolloverMappings)
        if (m.fromSymbol.toLower().contains(needle) || m.toSymbol.toLower().contains(needle) ||
            m.exchangeName.toLower().contains(needle) || m.notes.toLower().contains(needle))
            kept.append(m);
    return kept;
}

QStringList BanScriptFilterState::symbolDropdownItems() const {
    QHash<QString, int> counts;
    QStringList names;
    names.reserve(symbols.size());
    for (const SymbolSetting& s : symbols) {
        names.append(SymbolSettingReader::displaySymbol(s));
        ++counts[names.back()];
    }
    QStringList labels;
    labels.reserve(symbols.size());
    for (qsizetype i = 0; i < symbols.size(); ++i)
        labels.append(counts.value(names[i]) > 1
                          ? names[i] + QStringLiteral(" (") + QString::number(symbols[i].symbolId) + QLatin1Char(')')
                          : names[i]);
    return labels;
}

std::optional<SymbolSetting> BanScriptFilterState::resolvedSymbol(const std::optional<QString>& label) const {
    if (!label)
        return std::nullopt;
    const qsizetype at = symbolDropdownItems().indexOf(*label);
    if (at < 0 || at >= symbols.size())
        return std::nullopt;
    return symbols[at];
}

QString ScriptSettingsBloc::failureText(const SymbolBulkUpdateResult& result) {
    QStringList parts;
    for (const SymbolBulkUpdateFailure& f : result.failures)
        parts.append(f.symbolId + QStringLiteral(": ") + f.reason);
    return parts.join(QStringLiteral("; "));
}

BanScriptFilterState ScriptSettingsBloc::filterState() const {
    if (const auto* loaded = std::get_if<ScriptSettingsLoaded>(&state()))
        return loaded->filterState;
    if (const auto* updated = std::get_if<ScriptSettingsUpdateSuccess>(&state()))
        return updated->filterState;
    return BanScriptFilterState{};
}

void ScriptSettingsBloc::publish(const Emitter<ScriptSettingsState>& emit, const BanScriptFilterState& filter) {
    if (std::holds_alternative<ScriptSettingsUpdateSuccess>(state()))
        emit(ScriptSettingsUpdateSuccess{kSsbUpdated, m_rows, filter});
    else
        emit(ScriptSettingsLoaded{m_rows, filter});
}

std::optional<qint64> ScriptSettingsBloc::masterProfileIdFor(const QString& banBy) const {
    if (banBy.trimmed().toUpper() != u"MASTER" || !m_profileId)
        return std::nullopt;
    return ScriptSettingsUseCases::masterProfileIdFrom(m_profileId());
}

ScriptSettingsBloc::ScriptSettingsBloc(std::shared_ptr<ScriptSettingsUseCases> useCases, ExchangePage exchanges,
                                       StoredProfileId profileId, QObject* parent)
    : Bloc(ScriptSettingsInitial{}, parent), m_useCases(std::move(useCases)), m_exchanges(std::move(exchanges)),
      m_profileId(std::move(profileId)), m_listLoads(this), m_mappingLoads(this), m_rolloverSymbolLoads(this) {
    using Emit = Emitter<ScriptSettingsState>;

    on<LoadScriptSettingsEvent>([this](LoadScriptSettingsEvent, Emit emit) {
        const BanScriptFilterState kept = filterState();
        emit(ScriptSettingsLoading{});
        m_rows.clear();
        emit(ScriptSettingsLoaded{m_rows, kept});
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

    on<BanScriptToggleStatusEvent>([this](BanScriptToggleStatusEvent event, Emit emit) -> QCoro::Task<> {
        bool ok = false;
        const qint64 symbolId = event.symbolId.trimmed().toLongLong(&ok);
        if (!ok || symbolId <= 0)
            co_return;
        const auto at = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                     [&](const ScriptSetting& row) { return row.id == event.symbolId; });
        if (at == m_rows.cend())
            co_return;
        const ScriptSetting old = *at;
        const BanScriptFilterState from = filterState();
        const QString kind = event.banBy.value_or(QString()).trimmed().toUpper();
        ScriptSetting changed = old;
        changed.isBanned = event.isBan;
        if (event.isBan) {
            changed.banBy = kind == u"ADMIN"    ? QStringLiteral("Admin")
                            : kind == u"MASTER" ? QStringLiteral("Master")
                                                : QStringLiteral("Exchange");
            changed.banByType = kind;
        } else {
            changed.banBy.reset();
            changed.banByType.reset();
        }
        // Puts `row` where the row of this id stands now (the list may have been reloaded).
        const auto place = [this](const ScriptSetting& row) {
            for (ScriptSetting& cached : m_rows)
                if (cached.id == row.id) {
                    cached = row;
                    return;
                }
        };
        place(changed);
        publish(emit, from);
        if (event.isBan && !ssbKnownKind(kind)) {
            place(old);
            BanScriptFilterState refused = from;
            refused.feedbackMessage = QStringLiteral("Invalid ban type");
            publish(emit, refused);
            co_return;
        }
        QJsonArray rows;
        rows.append(ScriptSettingsUseCases::buildRow(event.isBan, symbolId,
                                                     event.isBan ? std::optional<QString>(kind) : std::nullopt));
        const std::optional<qint64> profileId = event.isBan ? masterProfileIdFor(kind) : std::optional<qint64>();
        std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
        auto sending = useCases->bulkUpdateScriptBans(rows, profileId);
        const Result<SymbolBulkUpdateResult> answer = co_await sending;
        if (!emit.isActive())
            co_return;
        BanScriptFilterState now = filterState();
        std::optional<QString> problem;
        if (answer.isFailure())
            problem = answer.failure().message();
        else if (!answer.value().success)
            problem = answer.value().message.isEmpty() ? QStringLiteral("Failed to update ban status")
                                                       : answer.value().message;
        else if (answer.value().hasFailures()) {
            const QString text = failureText(answer.value());
            problem = text.isEmpty() ? QStringLiteral("Failed to update ban status") : text;
        }
        if (problem) {
            place(old);
            now.feedbackMessage = problem;
            publish(emit, now);
            co_return;
        }
        add(LoadBanScriptSymbolsEvent{now.search, 1, false});
    });

    on<BanScriptBulkUpdateEvent>([this](BanScriptBulkUpdateEvent event, Emit emit) -> QCoro::Task<> {
        BanScriptFilterState cleared = filterState();
        cleared.feedbackMessage.reset();
        cleared.feedbackIsSuccess = false;
        publish(emit, cleared);
        BanScriptFilterState c = filterState();
        const auto refuse = [&](const QString& message) {
            c.feedbackMessage = message;
            publish(emit, c);
        };
        if (event.selectedIds.isEmpty()) {
            refuse(QStringLiteral("Select one or more symbols in the table"));
            co_return;
        }
        const QString kind = event.banBy.trimmed().toUpper();
        if (!ssbKnownKind(kind)) {
            refuse(QStringLiteral("Invalid ban type"));
            co_return;
        }
        QJsonArray rows;
        for (const QString& id : event.selectedIds) {
            bool ok = false;
            const qint64 symbolId = id.trimmed().toLongLong(&ok);
            if (ok && symbolId > 0)
                rows.append(ScriptSettingsUseCases::buildRow(true, symbolId, kind));
        }
        if (rows.isEmpty()) {
            refuse(QStringLiteral("No valid rows to update"));
            co_return;
        }
        c.isUpdating = true;
        publish(emit, c);
        std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
        auto sending = useCases->bulkUpdateScriptBans(rows, masterProfileIdFor(kind));
        Result<SymbolBulkUpdateResult> answer = co_await sending;
        auto applying = applyBulkResult(std::move(answer), QStringLiteral("Ban update finished."), emit);
        co_await applying;
    });

    on<BanScriptBulkUnbanEvent>([this](BanScriptBulkUnbanEvent event, Emit emit) -> QCoro::Task<> {
        BanScriptFilterState cleared = filterState();
        cleared.feedbackMessage.reset();
        cleared.feedbackIsSuccess = false;
        publish(emit, cleared);
        BanScriptFilterState c = filterState();
        if (event.selectedIds.isEmpty()) {
            c.feedbackMessage = QStringLiteral("Select one or more symbols in the table");
            publish(emit, c);
            co_return;
        }
        QJsonArray rows;
        for (const QString& id : event.selectedIds) {
            bool ok = false;
            const qint64 symbolId = id.trimmed().toLongLong(&ok);
            if (ok && symbolId > 0)
                rows.append(ScriptSettingsUseCases::buildRow(false, symbolId, std::nullopt));
        }
        if (rows.isEmpty()) {
            c.feedbackMessage = QStringLiteral("No valid rows to update");
            publish(emit, c);
            co_return;
        }
        c.isUpdating = true;
        publish(emit, c);
        std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
        auto sending = useCases->bulkUpdateScriptBans(rows, std::nullopt);
        Result<SymbolBulkUpdateResult> answer = co_await sending;
        auto applying = applyBulkResult(std::move(answer), QStringLiteral("Symbols unbanned."), emit);
        co_await applying;
    });

    on<SplitScriptCutDateChangedEvent>([this](SplitScriptCutDateChangedEvent event, Emit emit) {
        BanScriptFilterState next = filterState();
        next.cutDate = event.cutDate;
        publish(emit, next);
    });

    on<SplitScriptBulkUpdateEvent>([this](SplitScriptBulkUpdateEvent event, Emit emit) -> QCoro::Task<> {
        BanScriptFilterState cleared = filterState();
        cleared.feedbackMessage.reset();
        cleared.feedbackIsSuccess = false;
        publish(emit, cleared);
        BanScriptFilterState c = filterState();
        const auto refuse = [&](const QString& message) {
            c.feedbackMessage = message;
            publish(emit, c);
        };
        const QString exchange = c.exchangeName.value_or(QString()).trimmed();
        if (exchange.isEmpty()) {
            refuse(QStringLiteral("Select an exchange"));
            co_return;
        }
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
            if (at == m_rows.cend())
                continue;
            bool ok = false;
            const qint64 symbolId = at->id.trimmed().toLongLong(&ok);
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
        std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
        auto sending = useCases->bulkUpdateAdminSymbols(exchange, *c.exchangeId, items);
        const Result<SymbolBulkUpdateResult> answer = co_await sending;
        if (!emit.isActive())
            co_return;
        BanScriptFilterState now = filterState();
        if (answer.isFailure()) {
            now.feedbackMessage = answer.failure().message();
            publish(emit, now);
            co_return;
        }
        const SymbolBulkUpdateResult& result = answer.value();
        if (!result.success) {
            now.feedbackMessage = result.message.isEmpty() ? QStringLiteral("Bulk update failed") : result.message;
            publish(emit, now);
            co_return;
        }
        now.feedbackMessage = ssbBulkText(result, QStringLiteral("Split script update finished."));
        now.feedbackIsSuccess = !result.hasFailures();
        publish(emit, now);
        add(LoadBanScriptSymbolsEvent{now.search, 1, true});
    });

    on<LoadRolloverMappingsEvent>([this](LoadRolloverMappingsEvent, Emit emit) -> QCoro::Task<> {
        auto loading = loadMappings(1, true, emit);
        co_await loading;
    });

    on<LoadNextRolloverMappingsEvent>([this](LoadNextRolloverMappingsEvent, Emit emit) -> QCoro::Task<> {
        const BanScriptFilterState f = filterState();
        if (f.rolloverMappingsLoading || f.rolloverMappingsLoadingMore || !f.rolloverMappingsHasNextPage)
            co_return;
        auto loading = loadMappings(f.rolloverMappingsPageNumber + 1, false, emit);
        co_await loading;
    });

    on<RolloverExchangeSelectedEvent>([this](RolloverExchangeSelectedEvent event, Emit emit) -> QCoro::Task<> {
        const QString name = event.exchangeName.trimmed();
        BanScriptFilterState next = filterState();
        next.symbols.clear();
        next.rolloverFromSymbolDropdownValue.reset();
        next.rolloverToSymbolDropdownValue.reset();
        if (name.isEmpty()) {
            m_rolloverSymbolLoads.voidAll();
            next.exchangeName.reset();
            next.exchangeId.reset();
            next.rolloverDropdownSymbolsLoading = false;
            publish(emit, next);
            co_return;
        }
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
        next.search = event.search;
        publish(emit, next);
    });

    on<RolloverBulkUpdateEvent>([this](RolloverBulkUpdateEvent, Emit emit) -> QCoro::Task<> {
        BanScriptFilterState cleared = filterState();
        cleared.feedbackMessage.reset();
        cleared.feedbackIsSuccess = false;
        publish(emit, cleared);
        BanScriptFilterState c = filterState();
        const auto refuse = [&](const QString& message) {
            c.feedbackMessage = message;
            publish(emit, c);
        };
        if (!c.hasChosenExchange()) {
            refuse(QStringLiteral("Select an exchange"));
            co_return;
        }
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
        now.feedbackMessage = answer.value();
        now.feedbackIsSuccess = true;
        publish(emit, now);
        add(LoadRolloverMappingsEvent{});
    });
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
    c.symbolsLoading = false;
    c.symbolsLoadingMore = false;
    if (got.isFailure()) {
        c.feedbackMessage = got.failure().message();
        publish(emit, c);
        co_return;
    }
    c.symbols = afresh ? got.value().items : appendPagedItems(c.symbols, got.value().items, ssbSymbolKey);
    m_rows = ssbSplitRows(c.symbols);
    c.symbolsPageNumber = page;
    c.symbolsHasNextPage = ssbHasNext(got.value());
    // A further page that brought nothing new ends the paging, so a server that always says
    // "more" cannot keep the table asking.
    if (!afresh && got.value().items.isEmpty())
        c.symbolsHasNextPage = false;
    c.symbolsTotalRecordCount = ssbTotal(got.value());
    c.search = search;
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
    c.symbolsLoading = false;
    c.symbolsLoadingMore = false;
    if (got.isFailure()) {
        c.feedbackMessage = got.failure().message();
        publish(emit, c);
        co_return;
    }
    const QList<ScriptSetting> rows =
        afresh ? got.value().items : appendPagedItems(m_rows, got.value().items, ssbScriptKey);
    m_rows = sortBanScriptSymbolsForNse(rows, c.exchangeName);
    c.symbolsPageNumber = page;
    c.symbolsHasNextPage = ssbHasNext(got.value());
    if (!afresh && got.value().items.isEmpty())
        c.symbolsHasNextPage = false;
    c.symbolsTotalRecordCount = ssbTotal(got.value());
    c.search = search;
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
    m_rows = sortBanScriptSymbolsForNse(rows, from.exchangeName);
    c.symbolsPageNumber = pageNumber;
    c.symbolsHasNextPage = false;
    c.symbolsTotalRecordCount = total >= 1 ? total : rows.size();
    c.search = search;
    publish(emit, c);
}

QCoro::Task<> ScriptSettingsBloc::applyBulkResult(Result<SymbolBulkUpdateResult> answer, QString defaultMessage,
                                                  Emitter<ScriptSettingsState> emit) {
    if (!emit.isActive())
        co_return;
    BanScriptFilterState c = filterState();
    c.isUpdating = false;
    if (answer.isFailure()) {
        c.feedbackMessage = answer.failure().message();
        publish(emit, c);
        co_return;
    }
    const SymbolBulkUpdateResult& result = answer.value();
    if (!result.success) {
        c.feedbackMessage = result.message.isEmpty() ? QStringLiteral("Bulk update failed") : result.message;
        publish(emit, c);
        co_return;
    }
    c.feedbackMessage = ssbBulkText(result, defaultMessage);
    c.feedbackIsSuccess = !result.hasFailures();
    publish(emit, c);
    add(LoadBanScriptSymbolsEvent{c.search, 1, c.splitScriptListMode});
}

QCoro::Task<> ScriptSettingsBloc::loadMappings(int page, bool afresh, Emitter<ScriptSettingsState> emit) {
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
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    BanScriptFilterState c = filterState();
    c.rolloverMappingsLoading = false;
    c.rolloverMappingsLoadingMore = false;
    if (got.isFailure()) {
        c.feedbackMessage = got.failure().message();
        publish(emit, c);
        co_return;
    }
    c.rolloverMappings =
        afresh ? got.value().items : appendPagedItems(c.rolloverMappings, got.value().items, ssbMappingKey);
    c.rolloverMappingsPageNumber = page;
    c.rolloverMappingsHasNextPage = ssbHasNext(got.value()) && !(!afresh && got.value().items.isEmpty());
    c.rolloverMappingsTotalRecordCount = ssbTotal(got.value());
    publish(emit, c);
}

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
    std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
    for (int page = 1; page <= kRolloverSymbolPageCeiling; ++page) {
        auto reading = useCases->getBanScriptSymbols(s.exchangeId, s.exchangeName, QString(), page);
        const Result<PagedListResult<SymbolSetting>> got = co_await reading;
        if (!ticket.isCurrent() || !emit.isActive())
            co_return;
        if (got.isFailure()) {
            failed = true;
            break;
        }
        collected.append(got.value().items);
        if (!ssbHasNext(got.value()) || got.value().items.isEmpty())
            break;
    }
    BanScriptFilterState c = filterState();
    c.rolloverDropdownSymbolsLoading = false;
    if (failed && collected.isEmpty()) {
        c.feedbackMessage = QStringLiteral("Failed to load symbols for rollover");
        publish(emit, c);
        co_return;
    }
    c.symbols = collected;
    publish(emit, c);
}

} // namespace brakenvale::symbol_settings
