/*
 * Reads price steers, exchanges and symbols, the last two page by page, and merges each result
 * into the shared state, leaving the fields it doesn't touch as they were. An exchange load ends
 * by adding a symbol load, which takes its exchange ids from the list just stored. The symbols
 * found then feed the next exchange load, which adds their exchanges to the binary ones. A flag in
 * the state keeps exchange loads from overlapping, and another does so for symbol loads. All three
 * loads write to the same errorMessage.
 */
#include "features/operations/presentation/binary_settings_bloc.h"
#include "core/utils/cut_short_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace brakenvale::operations {

namespace {

// Names that differ only in case count as equal, so the stable sorts below leave them in the order
// they came.
bool binarySettingsNameLess(const BinaryExchangeOption& a, const BinaryExchangeOption& b) {
    return a.name.toLower() < b.name.toLower();
}

// An option list keyed by id: a later option replaces an earlier one of the same id in place.
void keepBinaryOption(QList<BinaryExchangeOption>& options, const BinaryExchangeOption& option) {
    for (BinaryExchangeOption& kept : options)
        if (kept.id == option.id) {
            kept = option;
            return;
        }
    options.append(option);
}

QString withoutExceptionPrefix(const QString& text) {
    if (!text.startsWith(QLatin1String("Exception:")))
        return text;
    // 10 is the length of "Exception:", and the spaces after it are skipped however many there
    // are: "Exception:  busy" gives "busy". Unlike a search, this leaves the word alone further
    // inside the text.
    qsizetype at = 10;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return text.mid(at);
}

} // namespace

std::pair<QList<BinaryExchangeOption>, QList<BinaryExchangeOption>>
BinarySettingsBloc::exchangeOptions(const QList<BinarySettingsExchangeRecord>& records,
                                    const QList<binary::BinarySymbol>& known) {
    QList<BinarySettingsExchangeRecord> active;
    // Both lists are built from these records only, so the code below can count on an id of 1 or
    // more and a name that isn't blank.
    for (const BinarySettingsExchangeRecord& record : records)
        if (!record.isDeleted && record.isActive && record.id > 0 && !record.name.trimmed().isEmpty())
            active.append(record);
    QList<BinarySettingsExchangeRecord> candidates;
    // Either the record's flag or its name is enough to make it a candidate.
    for (const BinarySettingsExchangeRecord& record : active)
        if (record.isBinaryTrade || binary::isBinaryExchangeName(record.name))
            candidates.append(record);
    // With no binary exchange among the active ones, all of them are offered as binary. They also
    // stay in the market list, so active A and B, neither of them binary, appear in both.
    if (candidates.isEmpty())
        candidates = active;
    QList<BinaryExchangeOption> binaryOptions;
    for (const BinarySettingsExchangeRecord& record : candidates)
        keepBinaryOption(binaryOptions, {record.id, record.name.trimmed()});
    // Adds an exchange that is known only through symbols loaded earlier. One that is already
    // listed keeps the name from its record.
    for (const binary::BinarySymbol& symbol : known) {
        const QString name = symbol.exchangeName.trimmed();
        if (symbol.exchangeId < 1 || name.isEmpty())
            continue;
        const bool present = std::any_of(binaryOptions.begin(), binaryOptions.end(),
                                         [&](const BinaryExchangeOption& o) { return o.id == symbol.exchangeId; });
        if (!present)
            binaryOptions.append({symbol.exchangeId, name});
    }
    std::stable_sort(binaryOptions.begin(), binaryOptions.end(),
                     [](const BinaryExchangeOption& a, const BinaryExchangeOption& b) {
                         // Exchanges that are binary by name come first, and those let in by flag,
                         // fallback or symbol follow. Within each group the name decides.
                         const bool aBinary = binary::isBinaryExchangeName(a.name);
                         const bool bBinary = binary::isBinaryExchangeName(b.name);
                         if (aBinary != bBinary)
                             return aBinary;
                         return binarySettingsNameLess(a, b);
                     });
    QList<BinaryExchangeOption> market;
    for (const BinarySettingsExchangeRecord& record : active)
        if (!record.isBinaryTrade && !binary::isBinaryExchangeName(record.name))
            market.append({record.id, record.name.trimmed()});
    std::stable_sort(market.begin(), market.end(), binarySettingsNameLess);
    return {binaryOptions, market};
}

QList<qint64> BinarySettingsBloc::binaryExchangeIds(const QList<BinaryExchangeOption>& exchanges) {
    QList<qint64> named;
    QList<qint64> others;
    // With a binary-named exchange 7 and another exchange 3 the result is 7 alone; without 7 it is
    // 3. An empty result is possible, and the symbol load turns it into a failure.
    for (const BinaryExchangeOption& option : exchanges) {
        if (option.id < 1)
            continue;
        (binary::isBinaryExchangeName(option.name) ? named : others).append(option.id);
    }
    return named.isEmpty() ? others : named;
}

BinarySettingsBloc::BinarySettingsBloc(BinarySettingsSources sources, QObject* parent)
    : Bloc(BinarySettingsState{}, parent), m_sources(std::move(sources)) {
    on<LoadBinaryPriceSteersEvent>(
        [this](LoadBinaryPriceSteersEvent, Emitter<BinarySettingsState> emit) -> QCoro::Task<> {
            // The steers read earlier stay in the state during the load and after a failed one;
            // only a successful read replaces them.
            emit.update([](BinarySettingsState s) {
                s.priceSteerStatus = LoadStatus::loading;
                s.errorMessage.reset();
                s.successMessage.reset();
                return s;
            });
            auto reading = m_sources.priceSteers();
            const Result<QList<binary::BinaryPriceSteer>> steers = co_await reading;
            emit.update([&](BinarySettingsState s) {
                if (steers.isFailure()) {
                    s.priceSteerStatus = LoadStatus::failure;
                    const QString message = steers.failure().message();
                    s.errorMessage = message.isEmpty() ? QStringLiteral("Failed to load price settles.") : message;
                    s.successMessage.reset();
                } else {
                    s.priceSteerStatus = LoadStatus::loaded;
                    s.priceSteers = steers.value();
                    s.errorMessage.reset();
                }
                return s;
            });
        });
    on<LoadBinaryExchangesEvent>([this](LoadBinaryExchangesEvent, Emitter<BinarySettingsState> emit) -> QCoro::Task<> {
        if (state().isBinaryExchangesLoading)
            co_return;
        // Set before the first wait, so a second event arriving during the reads finds the flag
        // and leaves. Each way out that still sends a state has to clear it again.
        emit.update([](BinarySettingsState s) {
            s.isBinaryExchangesLoading = true;
            return s;
        });
        QList<BinarySettingsExchangeRecord> records;
        std::optional<QString> failure;
        // The bound ends the loop after 20 pages of 100 records even if the server keeps sending
        // full pages.
        for (int page = 1; page <= kMaxExchangePages; ++page) {
            auto reading = m_sources.exchangePage(page, kExchangePageSize);
            const Result<BinarySettingsExchangePage> read = co_await reading;
            if (!emit.isActive())
                co_return;
            if (read.isFailure()) {
                const QString message = read.failure().message();
                failure = message.isEmpty() ? QStringLiteral("Failed to load binary exchanges.") : message;
                break;
            }
            records += read.value().records;
            // A page that isn't full is the last one. When a total is given, 200 records with a
            // total of 200 stop after page 2; without it a third, empty page is needed to find the
            // end.
            if (read.value().records.size() < kExchangePageSize ||
                (read.value().totalCount && records.size() >= *read.value().totalCount))
                break;
        }
        // The failure is reported only if nothing was read. When page 3 fails, the 200 records of
        // the first two pages are still used and no error is shown.
        if (failure && records.isEmpty()) {
            emit.update([&](BinarySettingsState s) {
                s.isBinaryExchangesLoading = false;
                s.errorMessage = failure;
                s.successMessage.reset();
                return s;
            });
            co_return;
        }
        const auto [binaryOptions, market] = exchangeOptions(records, state().binarySymbols);
        emit.update([&](BinarySettingsState s) {
            s.isBinaryExchangesLoading = false;
            s.binaryExchanges = binaryOptions;
            s.marketExchanges = market;
            s.errorMessage.reset();
            return s;
        });
        // Must come after the update above, because the symbol load picks its ids from the stored
        // binaryExchanges.
        if (emit.isActive())
            add(LoadBinarySymbolsEvent{});
    });
    on<LoadBinarySymbolsEvent>([this](LoadBinarySymbolsEvent, Emitter<BinarySettingsState> emit) -> QCoro::Task<> {
        if (state().isBinarySymbolsLoading)
            co_return;
        emit.update([](BinarySettingsState s) {
            s.isBinarySymbolsLoading = true;
            s.binarySymbolsStatus = LoadStatus::loading;
            return s;
        });
        const QList<qint64> ids = binaryExchangeIds(state().binaryExchanges);
        std::optional<QString> failure;
        // Set before the loop, which then ends at once, so this case takes the same way out as a
        // failed read.
        if (ids.isEmpty())
            failure = QStringLiteral("Binary exchange is not available. Reload exchanges and try again.");
        // QHash keeps no order, so the ids are also listed as they are first seen.
        QList<qint64> order;
        QHash<qint64, binary::BinarySymbol> kept;
        for (qint64 id : ids) {
            if (failure)
                break;
            // Starts again for each exchange, since the message about a list cut short speaks of
            // one exchange.
            qsizetype ofExchange = 0;
            for (int page = 1; page <= kMaxSymbolPages; ++page) {
                auto reading = m_sources.symbolPage(QString::number(id), page, kSymbolPageSize);
                const Result<BinarySettingsSymbolPage> read = co_await reading;
                if (!emit.isActive())
                    co_return;
                if (read.isFailure()) {
                    failure = withoutExceptionPrefix(read.failure().message());
                    break;
                }
                const BinarySettingsSymbolPage& symbols = read.value();
                ofExchange += symbols.records.size();
                // A record met again keeps its first place but takes the later content: ids 5, 9,
                // 5 give 5, 9, with 5 as last read.
                for (const auto& [recordId, setting] : symbols.records) {
                    if (!kept.contains(recordId))
                        order.append(recordId);
                    kept.insert(recordId, binary::symbolSettingToBinarySymbol(setting));
                }
                if (symbols.records.isEmpty())
                    break;
                // Three signs of the end, each used only when the one before is missing: the
                // server's next-page flag, its total, then a page that isn't full. With a total of
                // 250, page 3 ends it, as 300 is past 250. A true flag goes on even after a short
                // page.
                if (symbols.hasNextPage) {
                    if (!*symbols.hasNextPage)
                        break;
                } else if (symbols.totalCount) {
                    if (page * kSymbolPageSize >= *symbols.totalCount)
                        break;
                } else if (symbols.records.size() < kSymbolPageSize) {
                    break;
                }
                // Still going on at the bound: no list shows the symbols read as all of them.
                if (page == kMaxSymbolPages)
                    failure = cutShortText(u"The exchange has", ofExchange, u"symbols");
            }
        }
        if (failure) {
            // Nothing read in this run is stored, not even from exchanges already finished; the
            // symbols of an earlier load stay.
            emit.update([&](BinarySettingsState s) {
                s.isBinarySymbolsLoading = false;
                s.binarySymbolsStatus = LoadStatus::failure;
                s.errorMessage = failure;
                s.successMessage.reset();
                return s;
            });
            co_return;
        }
        QList<binary::BinarySymbol> symbols;
        for (qint64 recordId : order)
            symbols.append(kept.value(recordId));
        std::stable_sort(symbols.begin(), symbols.end(),
                         [](const binary::BinarySymbol& a, const binary::BinarySymbol& b) {
                             return a.symbol.toLower() < b.symbol.toLower();
                         });
        QStringList names;
        QSet<QString> seen;
        for (const binary::BinarySymbol& symbol : symbols) {
            const QString name = symbol.symbol.trimmed();
            // Blank names are left out and repeats are dropped by exact match, so two names that
            // differ in case both stay.
            if (name.isEmpty() || seen.contains(name))
                continue;
            seen.insert(name);
            names.append(name);
        }
        // Sorted again because the symbols were ordered by their untrimmed text, where " Zeta"
        // comes before "alpha".
        std::stable_sort(names.begin(), names.end(),
                         [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
        emit.update([&](BinarySettingsState s) {
            s.isBinarySymbolsLoading = false;
            s.binarySymbolsStatus = LoadStatus::loaded;
            s.binarySymbols = symbols;
            s.binarySymbolNames = names;
            s.errorMessage.reset();
            return s;
        });
    });
}

} // namespace brakenvale::operations
