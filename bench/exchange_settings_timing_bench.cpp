// The Market Timing load over many exchanges: the list, one slot request per exchange and the
// one state that carries the rows and every exchange's slots, with replies that answer at once,
// so that what is measured is the state holder's own UI-thread work.
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace brakenvale;
using namespace brakenvale::exchange_settings;

namespace {

// Wraps a value as a successful reply; the repository below builds its answers with it and with
// the failing counterpart. The bench adds a load event to the state holder, turns the event loop
// and checks that the state holds a row for each exchange. A second event then empties the table
// before the next round. The replies come from memory without suspending, so no network wait
// enters the figure.
template <class T>
ApiParser<T> benchOk(T value) {
    ApiParser<T> p;
    p.data = std::move(value);
    p.statusType = ApiResponseType::success;
    return p;
}

// T cannot be deduced from an argument here, so callers name it; data keeps its default value and
// only the status tells of the failure.
template <class T>
ApiParser<T> benchNone() {
    ApiParser<T> p;
    p.statusType = ApiResponseType::failure;
    return p;
}

// Holds the list once and hands out copies, so each round loads the same rows. Only the list and
// the slots succeed; the write, holiday and symbol requests answer with a failure.
class ManyExchanges final : public ExchangeSettingsRepository {
public:
    explicit ManyExchanges(int count) {
        list.success = true;
        for (int i = 1; i <= count; ++i) {
            ExchangeSettingApiRecord r;
            r.id = i;
            // Pads the number to three digits, so 7 gives EXCH007 and 103 gives EXCH103; the
            // largest size, 400, still fits.
            r.name = QStringLiteral("EXCH%1").arg(i, 3, 10, QLatin1Char('0'));
            r.isActive = true;
            r.sequence = i;
            r.openTime = QStringLiteral("09:15:00");
            r.closeTime = QStringLiteral("15:30:00");
            list.data.records.append(r);
        }
    }
    ExchangeSettingsListResponse list;

    QCoro::Task<ApiParser<ExchangeSettingsListResponse>> getExchangeSettings(int, int, QString) override {
        co_return benchOk(list);
    }
    QCoro::Task<ApiParser<QList<ExchangeSessionSlot>>> getExchangeSessionSlots(qint64 exchangeId) override {
        QList<ExchangeSessionSlot> slots;
        for (int i = 1; i <= 2; ++i) {
            ExchangeSessionSlot slot;
            // Ten ids are set aside per exchange, so slots of different exchanges never share one:
            // exchange 103 gets 1031 and 1032, exchange 104 gets 1041 and 1042.
            slot.id = exchangeId * 10 + i;
            slot.exchangeId = exchangeId;
            slot.sequence = i;
            slots.append(slot);
        }
        co_return benchOk(slots);
    }
    QCoro::Task<ApiParser<QString>> createExchange(ExchangeMarketScheduleInput, QString, int, QString) override {
        co_return benchNone<QString>();
    }
    QCoro::Task<ApiParser<ExchangeSettingApiRecord>> updateExchange(qint64, ExchangeMarketScheduleInput,
                                                                    QString) override {
        co_return benchNone<ExchangeSettingApiRecord>();
    }
    QCoro::Task<ApiParser<ExchangeSettingApiRecord>>
    updateExchangeMarketSchedule(qint64, ExchangeMarketScheduleInput) override {
        co_return benchNone<ExchangeSettingApiRecord>();
    }
    QCoro::Task<ApiParser<QString>> deleteExchange(qint64, QString) override { co_return benchNone<QString>(); }
    QCoro::Task<ApiParser<ExchangeSettingsBatchUpdateResponse>>
    batchUpdateExchangeSettings(QList<QJsonObject>) override {
        co_return benchNone<ExchangeSettingsBatchUpdateResponse>();
    }
    QCoro::Task<ApiParser<ExchangeSessionSlot>> createExchangeSessionSlot(qint64, ExchangeSessionSlotInput) override {
        co_return benchNone<ExchangeSessionSlot>();
    }
    QCoro::Task<ApiParser<ExchangeSessionSlot>> updateExchangeSessionSlot(ExchangeSessionSlotInput, qint64) override {
        co_return benchNone<ExchangeSessionSlot>();
    }
    QCoro::Task<ApiParser<QString>> deleteExchangeSessionSlot(qint64) override { co_return benchNone<QString>(); }
    QCoro::Task<ApiParser<QList<ExchangeHoliday>>> getExchangeHolidays(qint64, QString) override {
        co_return benchNone<QList<ExchangeHoliday>>();
    }
    QCoro::Task<ApiParser<QString>> createExchangeHoliday(qint64, QString, QDateTime, QDateTime) override {
        co_return benchNone<QString>();
    }
    QCoro::Task<ApiParser<QString>> updateExchangeHoliday(qint64, QString, QDateTime, QDateTime) override {
        co_return benchNone<QString>();
    }
    QCoro::Task<ApiParser<QString>> deleteExchangeHoliday(qint64) override { co_return benchNone<QString>(); }
    QCoro::Task<ApiParser<QString>> createAdminSymbol(AdminSymbolCreateInput) override {
        co_return benchNone<QString>();
    }
    QCoro::Task<ApiParser<QString>> deleteAdminSymbol(qint64, QString) override { co_return benchNone<QString>(); }
    QCoro::Task<ApiParser<PagedListResult<DefaultSymbol>>> getDefaultSymbols(QString, std::optional<qint64>, int,
                                                                             std::optional<bool>) override {
        co_return benchNone<PagedListResult<DefaultSymbol>>();
    }
    QCoro::Task<ApiParser<DefaultSymbolWatchlistBulkUpdateResult>>
    bulkUpdateDefaultSymbolWatchlist(QString, qint64, QList<DefaultSymbolBulkUpdateItem>) override {
        co_return benchNone<DefaultSymbolWatchlistBulkUpdateResult>();
    }
    QCoro::Task<ApiParser<DefaultSymbolWatchlistUpdateResult>> updateDefaultSymbolWatchlist(QString, qint64, int, bool,
                                                                                            qint64) override {
        co_return benchNone<DefaultSymbolWatchlistUpdateResult>();
    }
    // The callback is dropped, so no notice of a write starts a load beside the ones the bench
    // asks for.
    void watchWrites(QObject*, std::function<void()>) override {}
};

void BM_MarketTimingLoad(benchmark::State& state) {
    auto repository = std::make_shared<ManyExchanges>(int(state.range(0)));
    ExchangeSettingsBloc bloc(repository, nullptr);
    for (auto _ : state) {
        bloc.add(UpdateMarketTimingFiltersEvent{});
        QCoreApplication::processEvents();
        // One call to processEvents has to finish the whole load; any other row count marks the
        // run as failed instead of reporting the time of a partial load.
        if (bloc.state().marketTimings.size() != state.range(0))
            state.SkipWithError("the load did not finish");
        // Start the next round from an empty table, so every round replaces the rows.
        bloc.add(UpdateMarketTimingFiltersEvent{qint64(-1)});
        // This turn is timed as well, so a round's figure covers both the load and the emptying.
        // Exchange ids start at 1, so -1 matches none.
        QCoreApplication::processEvents();
    }
    state.SetComplexityN(state.range(0));
}
// Complexity fits the times at 4, 103 and 400 exchanges to a growth curve, which shows whether the
// cost per exchange stays level as the list grows.
BENCHMARK(BM_MarketTimingLoad)->Arg(4)->Arg(103)->Arg(400)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace

int main(int argc, char** argv) {
    // The bench turns the event loop but shows no widgets, so a QCoreApplication is enough.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
