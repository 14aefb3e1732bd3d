// The symbol drill-downs of the symbol-wise report: the trade log has no server list, so its
// holder answers the failure and asks nothing; rows it is given list with their distinct choices;
// a reset loads afresh; the open-position holder stays initial.
#include "features/pnl_reports/data/position_summary_remote_data_source.h"
#include "features/pnl_reports/presentation/symbol_drill_down_blocs.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// True for both loaded and failure. The initial state is excluded as well as loading, so a wait
// started right after add does not end before the bloc has taken up the event.
bool settled(const SymbolTradeListState& state) {
    return state.status != LoadStatus::initial && state.status != LoadStatus::loading;
}

// Only the four fields that feed the choice lists are filled; the rest keep their defaults, so
// rows compare by what the test gives them.
SymbolTradeLog tradeOf(const char* user, const char* exchange, const char* symbol, const char* type) {
    SymbolTradeLog row;
    row.userName = QLatin1String(user);
    row.exchange = QLatin1String(exchange);
    row.symbol = QLatin1String(symbol);
    row.orderType = QLatin1String(type);
    return row;
}

} // namespace

TEST(SymbolTradeListBloc, TheTradeLogIsNotAvailableAndAsksNothing) {
    // Counted inside the request callback, so any call that reached the network layer would show
    // up here.
    int requests = 0;
    auto source = std::make_shared<PositionSummaryRemoteDataSource>(
        [&requests](QString) -> QCoro::Task<ApiResponse> {
            ++requests;
            co_return ApiResponse{};
        },
        [](PositionSummaryGroup, const SymbolWisePLQuery&) { return QStringLiteral("/unused"); });
    // The lambda captures the shared pointer by value and so keeps the source alive for as long as
    // the bloc holds its loader.
    SymbolTradeListBloc bloc([source] { return source->getSymbolTradeLog(); });
    // Constructing the bloc starts nothing: loading needs an event.
    EXPECT_EQ(bloc.state(), SymbolTradeListState{});
    // The first pass loads and the second resets the filters, and both must end in the same
    // failure.
    for (int i = 0; i < 2; ++i) {
        i == 0 ? bloc.add(LoadSymbolTradeList{}) : bloc.add(ResetSymbolTradeListFilters{});
        ASSERT_TRUE(waitUntil([&] { return settled(bloc.state()); }));
        // The whole state is compared, so the rows and the choice lists must be empty as well.
        EXPECT_EQ(bloc.state(), (SymbolTradeListState{.status = LoadStatus::failure,
                                                      .errorMessage = "Symbol trade log not available."}));
    }
    EXPECT_EQ(requests, 0);
}

TEST(SymbolTradeListBloc, RowsListWithTheirDistinctChoicesAndAResetLoadsAfresh) {
    // Users, exchanges, symbols and order types each repeat, and "u2" comes before "u1", so the
    // expected lists tell first-seen order from sorted order.
    const QList<SymbolTradeLog> rows{tradeOf("u2", "MCX", "GOLD", "Market"), tradeOf("u1", "NSE", "NIFTY", "Limit"),
                                     tradeOf("u2", "MCX", "SILVER", "Market"), tradeOf("u1", "MCX", "GOLD", "Limit")};
    int loads = 0;
    // The list is const and co_return copies it, so each load answers the same four rows. The
    // captures are references, which holds because rows and loads are declared before the bloc.
    SymbolTradeListBloc bloc([&]() -> QCoro::Task<Result<QList<SymbolTradeLog>>> {
        ++loads;
        co_return rows;
    });
    bloc.add(LoadSymbolTradeList{});
    ASSERT_TRUE(waitUntil([&] { return settled(bloc.state()); }));
    // This points at the bloc's current state, so it is read before the next event is added.
    const SymbolTradeListState* loaded = &bloc.state();
    ASSERT_EQ(loaded->status, LoadStatus::loaded);
    EXPECT_EQ(loaded->rows, rows);
    EXPECT_EQ(loaded->userNames, (QStringList{"u2", "u1"}));
    EXPECT_EQ(loaded->exchanges, (QStringList{"MCX", "NSE"}));
    EXPECT_EQ(loaded->symbols, (QStringList{"GOLD", "NIFTY", "SILVER"}));
    EXPECT_EQ(loaded->orderTypes, (QStringList{"Market", "Limit"}));

    // The filter event goes first so that the reset has something to follow. The state is already
    // settled from the first load, so the wait also needs loads == 2 to hold out for the second.
    bloc.add(FilterSymbolTradeList{});
    bloc.add(ResetSymbolTradeListFilters{});
    ASSERT_TRUE(waitUntil([&] { return loads == 2 && settled(bloc.state()); }));
    // Full equality with a freshly built loaded state shows that nothing of the filter event is
    // left over.
    EXPECT_EQ(bloc.state(), SymbolTradeListBloc::loadedOf(rows));

    SymbolOpenPositionBloc positions;
    positions.add(LoadSymbolOpenPosition{});
    // Queued work gets a chance to run here; without it an unchanged state would say little.
    QCoreApplication::processEvents();
    EXPECT_EQ(positions.state(), SymbolOpenPositionState{});
}
