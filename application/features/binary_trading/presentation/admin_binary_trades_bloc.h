#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/binary_trading/domain/admin_binary_trades_repository.h"
#include "features/binary_trading/domain/binary_repository.h"

#include <QDate>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {
class ServiceRegistry;
} // namespace brakenvale

namespace brakenvale::binary {

// A list of completed binary trades over a date range, paged 20 at a time.
struct CompletedBinaryTradesState {
    LoadStatus phase = LoadStatus::initial;
    QList<BinaryTrade> trades{};
    qint64 totalRecords = 0;
    qint64 pageNumber = 1;
    qint64 pageSize = 20;
    bool hasNextPage = false;
    bool isLoading = false;
    bool isLoadingMore = false;
    QString status = QStringLiteral("completed");
    QDate startDate{};
    QDate endDate{};
    QList<SymbolFilterOption> symbolChoices{}; // administrators only
    std::optional<QString> errorMessage{};     // a failed further page, or the error phase's message
    bool operator==(const CompletedBinaryTradesState&) const = default;
};

struct LoadCompletedBinaryTrades {};
struct ResetCompletedBinaryTradesFilters {};
struct LoadMoreCompletedBinaryTrades {};

// The administrators' list (every user's trades, with symbol choices from the binary catalogue)
// and the masters' list (the signed-in user's trades) share this holder. A reset raises the
// request counter, so a page started before it is dropped when it arrives.
class CompletedBinaryTradesBloc : public Bloc<CompletedBinaryTradesState, LoadCompletedBinaryTrades,
                                              ResetCompletedBinaryTradesFilters, LoadMoreCompletedBinaryTrades> {
public:
    using PageReader = std::function<QCoro::Task<Result<BinaryPage<BinaryTrade>>>(QDate from, QDate to, int page)>;
    struct Dependencies {
        PageReader readPage{};
        // Administrators: the binary symbols for the symbol choices; none for masters.
        std::shared_ptr<GetBinarySymbols> getSymbols{};
        std::function<QDate()> today = [] { return QDate::currentDate(); };
    };

    explicit CompletedBinaryTradesBloc(Dependencies deps, QObject* parent = nullptr);

    static QList<SymbolFilterOption> symbolOptionsFromCatalog(const QList<BinarySymbol>& symbols);

private:
    using Emit = Emitter<CompletedBinaryTradesState>;
    QCoro::Task<> fetchPage(QDate start, QDate end, bool reset, Emit emit);
    QCoro::Task<QList<SymbolFilterOption>> loadSymbolOptions(Emit emit);

    Dependencies m_deps;
    int m_requestCounter = 0;
};

class AdminBinaryTradesBloc final : public CompletedBinaryTradesBloc {
public:
    using CompletedBinaryTradesBloc::CompletedBinaryTradesBloc;
};

class MasterBinaryTradesBloc final : public CompletedBinaryTradesBloc {
public:
    using CompletedBinaryTradesBloc::CompletedBinaryTradesBloc;
};

// The administrators' use case over the registered AdminBinaryTradesRepository and the two lists'
// state holders (factories).
void registerAdminBinaryTradeServices(ServiceRegistry& sl);

} // namespace brakenvale::binary
