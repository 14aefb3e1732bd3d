// Decoding a 20 MB reply body: how long the UI thread is held with the background path versus
// decoding in place.
#include "core/utils/api_isolate_parser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonValue>

#include <benchmark/benchmark.h>


namespace {

using brakenvale::ApiIsolateParser;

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

void BM_DecodeInPlace(benchmark::State& state) {
    const QString& body = body20MB();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QJsonValue value = ApiIsolateParser::decodeInPlace(body);
        benchmark::DoNotOptimize(value);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["body_chars"] = static_cast<double>(body.size());
}
BENCHMARK(BM_DecodeInPlace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The reported time is what the UI thread spends inside the call up to the hand-over to the
// worker (the rest of the call runs on the worker while the UI thread keeps serving events);
// wall_ms is the whole decode.
void BM_DecodeBackgroundUiThread(benchmark::State& state) {
    const QString& body = body20MB();
    double wallMs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer wall;
        qint64 uiNanos = 0;
        bool done = false;
        QJsonValue decoded; // released after the measurement
        auto run = [&]() -> QCoro::Task<> {
            QElapsedTimer clock;
            clock.start();
            auto task = ApiIsolateParser::decodeResponseBody(QJsonValue(body));
            uiNanos = clock.nsecsElapsed();
            decoded = co_await task;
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
}
BENCHMARK(BM_DecodeBackgroundUiThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
