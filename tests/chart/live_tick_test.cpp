// Live ticks against full computations: the shared lists keep every copy as it was made, and each
// of the busy chart's five indicators, carried tick by tick, gives what a fresh build gives.
#include "chart/indicators/channel_indicators.h"
#include "chart/indicators/ichimoku_indicators.h"
#include "chart/indicators/oscillator_indicators.h"
#include "chart/models/entry_list.h"
#include "chart/ta/ta_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace brakenvale::chart {
namespace {

Candle liveRandomCandle(std::mt19937& random, Epoch epoch, double around) {
    std::uniform_real_distribution<double> move(-1.5, 1.5);
    std::uniform_real_distribution<double> reach(0.0, 1.0);
    const double open = around + move(random);
    const double close = around + move(random);
    return Candle(epoch, std::max(open, close) + reach(random), std::min(open, close) - reach(random), open, close,
                  epoch);
}

void expectSameTicks(const std::vector<Tick>& actual, const std::vector<Tick>& expected, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i].epoch, expected[i].epoch) << what << " index " << i;
        ASSERT_EQ(std::isnan(actual[i].quote), std::isnan(expected[i].quote)) << what << " index " << i;
        if (!std::isnan(expected[i].quote)) {
            ASSERT_NEAR(actual[i].quote, expected[i].quote, 1e-9 * std::max(1.0, std::abs(expected[i].quote)))
                << what << " index " << i;
        }
    }
}

// Copies made along a random history of appends, replaced last entries and cut tails: each keeps
// exactly what it held when made, whatever the lists made from it (or from its ancestors) do later,
// on branches that grow past one another's leaves too.
TEST(EntryList, EveryCopyKeepsItsEntriesThroughLaterChangesOfOthers) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        std::vector<Tick> start;
        for (int i = 0; i < static_cast<int>(seed) * 37; ++i)
            start.emplace_back(i, i * 0.5);
        std::vector<std::pair<TickList, std::vector<Tick>>> versions{{TickList(start), start}};
        for (int step = 0; step < 6000; ++step) {
            // Mostly the newest version (a live history), sometimes an older one (a branch).
            std::uniform_int_distribution<std::size_t> older(0, versions.size() - 1);
            const std::size_t from = random() % 400 == 0 ? older(random) : versions.size() - 1;
            const TickList base = versions[from].first;
            std::vector<Tick> model = versions[from].second;
            const Tick tick(step * 7 + 1'000'000, static_cast<double>(random() % 1000));
            TickList next;
            const unsigned roll = random() % 200;
            if (roll < 120) {
                next = base.appended(tick);
                model.push_back(tick);
            } else if (roll < 170) {
                next = base.withLastReplaced(tick);
                if (model.empty())
                    model.push_back(tick);
                else
                    model.back() = tick;
            } else {
                // A recomputed tail: mostly the last few entries, now and then sixty or more.
                const std::size_t depth = roll == 199 ? random() % 40 + 60 : random() % 4;
                const std::size_t cut = model.size() - std::min(model.size(), depth);
                std::vector<Tick> tail(random() % 4, tick);
                next = base.withTailFrom(cut, tail);
                model.resize(cut);
                model.insert(model.end(), tail.begin(), tail.end());
            }
            versions.emplace_back(next, model);
        }
        for (std::size_t v = 0; v < versions.size(); ++v) {
            const auto& [list, model] = versions[v];
            ASSERT_EQ(list.size(), model.size()) << "seed " << seed << " version " << v;
            for (std::size_t i = 0; i < model.size(); ++i)
                ASSERT_TRUE(list[i].isSame(model[i])) << "seed " << seed << " version " << v << " index " << i;
            ASSERT_TRUE(list.toVector().size() == model.size());
        }
        // The history spans many leaves, so the branches cross leaf and spine boundaries.
        std::size_t longest = 0;
        for (const auto& version : versions)
            longest = std::max(longest, version.first.size());
        EXPECT_GT(longest, 500u);
        const TickList& last = versions.back().first;
        // A list handed on shares its storage; a changed one does not.
        EXPECT_TRUE(TickList(last).sharesStorageWith(last));
        EXPECT_FALSE(last.appended(Tick(0, 0)).sharesStorageWith(last));
    }
}

TEST(TaValues, CopiesKeepTheirValuesThroughRandomWritesAndCuts) {
    std::mt19937 random(11);
    std::vector<std::pair<ta::TaValues, std::vector<double>>> versions{{ta::TaValues(), {}}};
    for (int step = 0; step < 6000; ++step) {
        const std::size_t from = random() % 400 == 0 ? random() % versions.size() : versions.size() - 1;
        ta::TaValues values = versions[from].first;
        std::vector<double> model = versions[from].second;
        const double value = static_cast<double>(step);
        const std::size_t size = model.size();
        const unsigned roll = random() % 100;
        if (roll < 60 || size == 0) {
            values.set(size, value); // the next value of a forward pass
            model.push_back(value);
        } else if (roll < 80) {
            // A live tick: the newest values again.
            const std::size_t at = size - 1 - std::min<std::size_t>(size - 1, random() % 3);
            values.set(at, value);
            model[at] = value;
        } else if (roll < 90) {
            // Deep in the history.
            const std::size_t at = random() % size;
            values.markNotComputed(at);
            model[at] = ta::kNotComputed;
        } else if (roll < 99 || random() % 5 != 0) {
            const std::size_t cut = size - std::min<std::size_t>(size, random() % 4);
            values.truncate(cut);
            model.resize(cut);
        } else {
            const std::size_t cut = size - std::min<std::size_t>(size, random() % 40 + 60);
            values.truncate(cut);
            model.resize(cut);
        }
        versions.emplace_back(values, model);
    }
    for (std::size_t v = 0; v < versions.size(); ++v) {
        const auto& [values, model] = versions[v];
        ASSERT_EQ(values.size(), model.size()) << "version " << v;
        for (std::size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(values.at(i), model[i]) << "version " << v << " index " << i;
        EXPECT_EQ(values.at(model.size()), ta::kNotComputed);
    }
    std::size_t longest = 0;
    for (const auto& version : versions)
        longest = std::max(longest, version.first.size());
    EXPECT_GT(longest, 400u);
}

// Every line of a series, in a fixed order: the composites' parts and their extra lines.
std::vector<const AbstractSingleIndicatorSeries*> liveLinesOf(const Series& series) {
    std::vector<const AbstractSingleIndicatorSeries*> lines;
    if (const auto* macd = dynamic_cast<const MACDSeries*>(&series))
        return {macd->macdSeries().get(), macd->signalMACDSeries().get(), macd->macdHistogramSeries().get()};
    if (const auto* composite = dynamic_cast<const CompositeIndicatorSeries*>(&series))
        for (const auto& part : composite->parts())
            lines.push_back(part.get());
    if (const auto* adx = dynamic_cast<const ADXSeries*>(&series))
        lines.push_back(adx->histogramSeries().get());
    if (const auto* single = dynamic_cast<const AbstractSingleIndicatorSeries*>(&series))
        lines.push_back(single);
    return lines;
}

std::vector<std::vector<Tick>> liveValuesOf(const Series& series) {
    std::vector<std::vector<Tick>> out;
    for (const auto* line : liveLinesOf(series))
        out.push_back(line->entries() ? line->entries()->toVector() : std::vector<Tick>());
    return out;
}

// Every line of `carried` against a fresh build of `config` over `input`.
void expectSameAsFreshBuild(const Series& carried, const IndicatorConfig& config, const IndicatorInput& input,
                            const std::string& what) {
    auto fresh = config.getSeries(input).value();
    fresh->didUpdate(nullptr);
    const auto carriedValues = liveValuesOf(carried);
    const auto expected = liveValuesOf(*fresh);
    ASSERT_EQ(carriedValues.size(), expected.size()) << what;
    for (std::size_t line = 0; line < expected.size(); ++line)
        expectSameTicks(carriedValues[line], expected[line], what + " line " + std::to_string(line));
}

struct LiveKind {
    const char* name;
    std::function<std::shared_ptr<const IndicatorConfig>()> make;
    std::size_t lines;
};

// Each of the five, carried over random ticks (the last candle changed, unchanged, one or two new
// candles), against a fresh build over the same candles after every tick: each build from its own
// configuration taking the previous results over, and each the successor of the previous series
// (its chain moved over). The first build's lines keep their values: later ticks never reach into
// a predecessor, and a predecessor whose chain moved on hands nothing on any more.
TEST(LiveTicks, EachIndicatorCarriedTickByTickEqualsAFullComputation) {
    const LiveKind kinds[] = {
        {"bollinger", [] { return std::make_shared<BollingerBandsIndicatorConfig>(); }, 3},
        {"ichimoku", [] { return std::make_shared<IchimokuCloudIndicatorConfig>(); }, 5},
        {"rsi", [] { return std::make_shared<RSIIndicatorConfig>(); }, 1},
        {"macd", [] { return std::make_shared<MACDIndicatorConfig>(); }, 3},
        {"adx", [] { return std::make_shared<ADXIndicatorConfig>(); }, 4},
    };
    constexpr Epoch minute = 60'000;
    for (const LiveKind& kind : kinds) {
        for (const auto& [startCount, successor] :
             std::vector<std::pair<std::size_t, bool>>{{1, false}, {70, false}, {300, false}, {1, true}, {300, true}}) {
            const std::string what = std::string(kind.name) + " from " + std::to_string(startCount) +
                                     (successor ? " as successors" : " from the configuration");
            std::mt19937 random(static_cast<unsigned>(startCount) * 31 + 7);
            std::vector<Candle> candles;
            double around = 100;
            for (std::size_t i = 0; i < startCount; ++i) {
                candles.push_back(liveRandomCandle(random, static_cast<Epoch>(i) * minute, around));
                around = candles.back().close;
            }
            CandleList list(candles);
            const auto config = kind.make();
            std::shared_ptr<Series> previous = config->getSeries(IndicatorInput{list, minute}).value();
            previous->didUpdate(nullptr);
            const std::shared_ptr<Series> first = previous;
            const auto firstValues = liveValuesOf(*first);
            ASSERT_EQ(firstValues.size(), kind.lines) << what;
            for (int step = 0; step < 120; ++step) {
                const Candle& last = list.back();
                bool unchanged = false;
                switch (random() % 7) {
                case 0:
                case 1:
                case 2: { // the forming candle moves
                    Candle moved = liveRandomCandle(random, last.epoch, around);
                    list = list.withLastReplaced(moved);
                    break;
                }
                case 3: // the same candles again
                    list = list.withLastReplaced(last);
                    unchanged = true;
                    break;
                case 4:
                    list = list.appended(liveRandomCandle(random, last.epoch + minute, last.close));
                    break;
                case 5: { // the history is read again with an earlier candle otherwise: no line continues
                    std::vector<Candle> reread = list.toVector();
                    Candle& earlier = reread[reread.size() / 2];
                    earlier = Candle(earlier.epoch, earlier.high + 1, earlier.low, earlier.open, earlier.close + 0.5,
                                     earlier.epoch);
                    list = CandleList(reread);
                    break;
                }
                default: // a candle closes and the next opens between two builds
                    list = list.withLastReplaced(liveRandomCandle(random, last.epoch, around))
                               .appended(liveRandomCandle(random, last.epoch + minute, last.close));
                }
                around = list.back().close;
                std::vector<const ta::CachedIndicator*> chains;
                for (const auto* line : liveLinesOf(*previous))
                    chains.push_back(line->resultIndicator().get());
                auto next = successor ? config->getSuccessorSeries(IndicatorInput{list, minute}, *previous).value()
                                      : config->getSeries(IndicatorInput{list, minute}).value();
                next->didUpdate(previous.get());
                const auto nextLines = liveLinesOf(*next);
                const auto previousLines = liveLinesOf(*previous);
                for (std::size_t line = 0; line < nextLines.size(); ++line) {
                    EXPECT_EQ(nextLines[line]->resultIndicator().get() == chains[line], successor)
                        << what << " step " << step << " line " << line;
                    EXPECT_EQ(previousLines[line]->resultIndicator() == nullptr, successor)
                        << what << " step " << step << " line " << line;
                }
                expectSameAsFreshBuild(*next, *config, IndicatorInput{list, minute},
                                       what + " step " + std::to_string(step));
                if (unchanged) {
                    // Nothing to show anew: every line hands its previous list on.
                    for (std::size_t line = 0; line < nextLines.size(); ++line)
                        EXPECT_TRUE(nextLines[line]->entries()->sharesStorageWith(*previousLines[line]->entries()))
                            << what << " step " << step << " line " << line;
                }
                previous = std::move(next);
            }
            const auto firstAfter = liveValuesOf(*first);
            for (std::size_t line = 0; line < firstValues.size(); ++line) {
                ASSERT_EQ(firstAfter[line].size(), firstValues[line].size()) << what;
                for (std::size_t i = 0; i < firstValues[line].size(); ++i)
                    ASSERT_TRUE(firstAfter[line][i].isSame(firstValues[line][i])) << what << " line " << line;
            }
        }
    }
}

// Each of the five, as successors, through a table of live ticks in turn (twice over, so each also
// lands on a bar just opened): after each, every line equals a fresh build over the same candles.
// The lines of a series ask once whether their input continues the previous one; the re-read
// history is where a shared answer that went stale would keep values it must recompute.
TEST(LiveTicks, EachIndicatorThroughATableOfTicksEqualsAFullComputation) {
    constexpr Epoch minute = 60'000;
    const auto highest = [](const CandleList& list) {
        double high = list[0].high;
        for (std::size_t i = 1; i < list.size(); ++i)
            high = std::max(high, list[i].high);
        return high;
    };
    const auto lowest = [](const CandleList& list) {
        double low = list[0].low;
        for (std::size_t i = 1; i < list.size(); ++i)
            low = std::min(low, list[i].low);
        return low;
    };
    struct TableTick {
        const char* name;
        std::function<CandleList(const CandleList&)> apply;
        bool repeated = false;
    };
    const TableTick ticks[] = {
        {"a new high",
         [&](const CandleList& list) {
             const Candle& c = list.back();
             const double high = highest(list) + 2;
             return list.withLastReplaced(Candle(c.epoch, high, c.low, c.open, high - 0.1, c.epoch));
         }},
        {"a new low",
         [&](const CandleList& list) {
             const Candle& c = list.back();
             const double low = lowest(list) - 2;
             return list.withLastReplaced(Candle(c.epoch, c.high, low, c.open, low + 0.1, c.epoch));
         }},
        {"a repeated price", [](const CandleList& list) { return list.withLastReplaced(list.back()); }, true},
        {"a new bar",
         [](const CandleList& list) {
             const Candle& c = list.back();
             return list.appended(
                 Candle(c.epoch + minute, c.close + 0.3, c.close - 0.3, c.close, c.close + 0.1, c.epoch + minute));
         }},
        {"the history read again with an earlier candle otherwise",
         [](const CandleList& list) {
             std::vector<Candle> reread = list.toVector();
             Candle& earlier = reread[reread.size() - 20];
             earlier = Candle(earlier.epoch, earlier.high + 3, earlier.low - 3, earlier.open, earlier.close + 1,
                              earlier.epoch);
             return CandleList(reread);
         }},
    };
    const std::pair<const char*, std::function<std::shared_ptr<const IndicatorConfig>()>> kinds[] = {
        {"bollinger", [] { return std::make_shared<BollingerBandsIndicatorConfig>(); }},
        // Its deviation keeps a mean of its own: the middle line is no simple average.
        {"bollinger about an exponential middle",
         [] {
             auto config = std::make_shared<BollingerBandsIndicatorConfig>();
             config->movingAverageType = MovingAverageType::exponential;
             return config;
         }},
        {"ichimoku", [] { return std::make_shared<IchimokuCloudIndicatorConfig>(); }},
        {"rsi", [] { return std::make_shared<RSIIndicatorConfig>(); }},
        {"macd", [] { return std::make_shared<MACDIndicatorConfig>(); }},
        {"adx", [] { return std::make_shared<ADXIndicatorConfig>(); }},
    };
    for (const auto& [kindName, make] : kinds) {
        std::mt19937 random(5);
        std::vector<Candle> candles;
        double around = 100;
        for (int i = 0; i < 200; ++i) {
            candles.push_back(liveRandomCandle(random, i * minute, around));
            around = candles.back().close;
        }
        CandleList list(candles);
        const auto config = make();
        std::shared_ptr<Series> previous = config->getSeries(IndicatorInput{list, minute}).value();
        previous->didUpdate(nullptr);
        for (int round = 0; round < 2; ++round) {
            for (const TableTick& tick : ticks) {
                const std::string what = std::string(kindName) + ", round " + std::to_string(round) + ", " + tick.name;
                list = tick.apply(list);
                auto next = config->getSuccessorSeries(IndicatorInput{list, minute}, *previous).value();
                next->didUpdate(previous.get());
                expectSameAsFreshBuild(*next, *config, IndicatorInput{list, minute}, what);
                if (tick.repeated) {
                    const auto nextLines = liveLinesOf(*next);
                    const auto previousLines = liveLinesOf(*previous);
                    for (std::size_t line = 0; line < nextLines.size(); ++line)
                        EXPECT_TRUE(nextLines[line]->entries()->sharesStorageWith(*previousLines[line]->entries()))
                            << what << ", line " << line;
                }
                previous = std::move(next);
            }
        }
    }
}

} // namespace
} // namespace brakenvale::chart
