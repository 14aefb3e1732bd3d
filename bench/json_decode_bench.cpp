// Decoding a 20 MB reply body: how long the UI thread is held with the background path versus
// decoding in place, and what each decoder costs.
//
// BM_DecodeBackgroundUiThread/0 is the reply's raw bytes handed over as the request layer does
// it; /1 the same body as a text inside a QJsonValue (the way the request layer called it before:
// the value holds a copy of the text and hands out another). BM_DecodeInPlace is the decoder
// used on every path (the fast DOM parser turned into Qt values); BM_DecodeInPlaceQJsonDocument
// is QJsonDocument alone (the decoder before). Anchor in the same run: BM_SimdjsonDomParse, the
// DOM parser alone on the same bytes.
#include "core/utils/api_isolate_parser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonValue>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <time.h>

namespace {

using brakenvale::ApiIsolateParser;

qint64 threadCpuNanos() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

const QString& body20MB() {
    static const QString body = [] {
        QString text = QStringLiteral("{\"success\":true,\"data\":{\"records\":[");
        text.reserve(20 * 1024 * 1024 + 256);
        for (int i = 0; text.size() < 20 * 1024 * 1024; ++i) {
            text += QStringLiteral("{\"id\":%1,\"symbol\":\"SYM%1\",\"qty\":%2,\"price\":%3.25,\"side\":\"BUY\"},")
                        .arg(i)
                        .arg(i % 500)
                        .arg(1000 + i % 97);
        }
        text.chop(1);
        text += QStringLiteral("]}}");
        return text;
    }();
    return body;
}

const QByteArray& bytes20MB() {
    static const QByteArray bytes = body20MB().toUtf8();
    return bytes;
}

void BM_DecodeInPlace(benchmark::State& state) {
    const QByteArray& body = bytes20MB();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QJsonValue value = ApiIsolateParser::decodeInPlace(body);
        benchmark::DoNotOptimize(value);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["body_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_DecodeInPlace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same records with a real zero in each ("pnl":0.0): a real zero may be a number that
// underflowed, so the decoder also looks through the text for one (none here). Argument: the
// body's size in MB.
void BM_DecodeInPlaceWithRealZeros(benchmark::State& state) {
    const qsizetype size = qsizetype(state.range(0)) * 1024 * 1024;
    QByteArray body("{\"success\":true,\"data\":{\"records\":[");
    body.reserve(size + 256);
    for (int i = 0; body.size() < size; ++i)
        body += QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"symbol":"SYM)" + QByteArray::number(i) +
                R"(","qty":)" + QByteArray::number(i % 500) + R"(,"price":)" + QByteArray::number(1000 + i % 97) +
                R"(.25,"pnl":0.0,"side":"BUY"},)";
    body.chop(1);
    body += "]}}";
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QJsonValue value = ApiIsolateParser::decodeInPlace(body);
        benchmark::DoNotOptimize(value);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["body_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_DecodeInPlaceWithRealZeros)
    ->Arg(1)
    ->Arg(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_DecodeInPlaceQJsonDocument(benchmark::State& state) {
    const QString& body = body20MB();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QJsonValue value = ApiIsolateParser::decodeWithQJsonDocument(body);
        benchmark::DoNotOptimize(value);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_DecodeInPlaceQJsonDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SimdjsonDomParse(benchmark::State& state) {
    const QByteArray& body = bytes20MB();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        simdjson::dom::element root;
        if (parser.parse(body.constData(), size_t(body.size())).get(root)) {
            state.SkipWithError("the body did not parse");
            return;
        }
        benchmark::DoNotOptimize(root);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_SimdjsonDomParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The reported time is what the UI thread spends inside the call up to the hand-over to the
// worker (the rest of the call runs on the worker while the UI thread keeps serving events);
// ui_cpu_ms is the UI thread's CPU time in the same span (not inflated when the machine is busy
// and the thread waits for a core); ui_cpu_total_ms is the UI thread's CPU time from the call until
// the value is in hand, with whatever the event loop did for the decoding meanwhile (the wake-up,
// the resumption, releasing the previous decode's wait); wall_ms is the whole decode. Each
// iteration hands over a body written before the previous decode ran, so it is no longer in the
// caches (cold memory).
void BM_DecodeBackgroundUiThread(benchmark::State& state) {
    const bool asText = state.range(0) == 1;
    double wallMs = 0;
    double uiCpuMs = 0;
    double uiCpuTotalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = asText ? QString(body20MB().constData(), body20MB().size()) : QString();
        const QByteArray bytes = asText ? QByteArray() : QByteArray(bytes20MB().constData(), bytes20MB().size());
        // Decoding something else in between evicts the body from the caches.
        benchmark::DoNotOptimize(ApiIsolateParser::decodeInPlace(QByteArray(4 * 1024 * 1024, ' ') + "[1]"));
        state.ResumeTiming();
        QEventLoop loop;
        QElapsedTimer wall;
        qint64 uiNanos = 0;
        bool done = false;
        QJsonValue decoded; // released after the measurement
        auto run = [&]() -> QCoro::Task<> {
            QElapsedTimer clock;
            const qint64 cpuBefore = threadCpuNanos();
            clock.start();
            auto task = asText ? ApiIsolateParser::decodeResponseBody(QJsonValue(text))
                               : ApiIsolateParser::decodeResponseBody(bytes);
            uiNanos = clock.nsecsElapsed();
            uiCpuMs += static_cast<double>(threadCpuNanos() - cpuBefore) / 1e6;
            decoded = co_await task;
            uiCpuTotalMs += static_cast<double>(threadCpuNanos() - cpuBefore) / 1e6;
            done = true;
            loop.quit();
        };
        wall.start();
        auto running = run();
        if (!done)
            loop.exec();
        wallMs += static_cast<double>(wall.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(decoded);
        state.SetIterationTime(static_cast<double>(uiNanos) / 1e9);
    }
    state.counters["wall_ms"] = wallMs / static_cast<double>(state.iterations());
    state.counters["ui_cpu_ms"] = uiCpuMs / static_cast<double>(state.iterations());
    state.counters["ui_cpu_total_ms"] = uiCpuTotalMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DecodeBackgroundUiThread)
    ->ArgName("text")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
