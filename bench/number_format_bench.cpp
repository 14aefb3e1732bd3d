// What every live price pays before it is drawn: the price text with Indian grouping and the
// tick time as a display text.
#include "core/utils/date_formatter.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using brakenvale::DateFormatter;
using brakenvale::NumberFormatter;

// Prices across the magnitudes the books show, from paise to crores.
std::vector<double> prices(std::size_t count) {
    QRandomGenerator random(42);
    std::vector<double> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double magnitude = std::pow(10.0, random.bounded(-1, 8));
        out.push_back((random.generateDouble() * 9 + 1) * magnitude * (i % 7 == 0 ? -1 : 1));
    }
    return out;
}

template <class Format>
void runOverPrices(benchmark::State& state, Format format) {
    const std::vector<double> values = prices(1024);
    std::size_t i = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QString text = format(values[i++ & 1023]);
        bytes += text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(bytes);
}

void BM_FormatPrice(benchmark::State& state) {
    runOverPrices(state, [](double v) { return NumberFormatter::formatPrice(v); });
}
BENCHMARK(BM_FormatPrice);

void BM_FormatMarketWatchPrice(benchmark::State& state) {
    const QString symbol = QStringLiteral("NIFTY");
    runOverPrices(state, [&](double v) { return NumberFormatter::formatMarketWatchPrice(v, symbol); });
}
BENCHMARK(BM_FormatMarketWatchPrice);

void BM_FormatIndianDecimal4(benchmark::State& state) {
    runOverPrices(state, [](double v) { return NumberFormatter::formatIndianDecimal(v, 4); });
}
BENCHMARK(BM_FormatIndianDecimal4);

void BM_FormatCompactIndian(benchmark::State& state) {
    runOverPrices(state, [](double v) { return NumberFormatter::formatCompactIndian(v); });
}
BENCHMARK(BM_FormatCompactIndian);

// Baseline: Qt's own fixed-point text without grouping.
void BM_QStringNumberBaseline(benchmark::State& state) {
    runOverPrices(state, [](double v) { return QString::number(v, 'f', 2); });
}
BENCHMARK(BM_QStringNumberBaseline);

// The house's plain money text: the figure as a person reads it, rounded half away from zero.
void BM_RealToFixed(benchmark::State& state) {
    runOverPrices(state, [](double v) { return brakenvale::realToFixed(v); });
}
BENCHMARK(BM_RealToFixed);

// A tick time arrives as epoch milliseconds and is shown as "dd/MM/yyyy | hh:mm:ss a".
void BM_TickTimeParseAndFormat(benchmark::State& state) {
    qint64 millis = 1'718'000'000'000;
    for (auto _ : state) {
        const auto when = DateFormatter::parseApiDateTime(QVariant(millis += 250));
        const QString text = DateFormatter::formatToPipeDateTime(when->toLocalTime());
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickTimeParseAndFormat);

void BM_TickTimeFormatOnly(benchmark::State& state) {
    QDateTime when = QDateTime::fromMSecsSinceEpoch(1'718'000'000'000).toLocalTime();
    for (auto _ : state) {
        when = when.addMSecs(250);
        const QString text = DateFormatter::formatToDateTimeWithAmPm(when);
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickTimeFormatOnly);

void BM_TickTimeIsoParse(benchmark::State& state) {
    const QVariant iso(QStringLiteral("2024-06-10T09:15:30.123456Z"));
    for (auto _ : state) {
        const auto when = DateFormatter::parseApiDateTime(iso);
        benchmark::DoNotOptimize(when);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickTimeIsoParse);

} // namespace

BENCHMARK_MAIN();
