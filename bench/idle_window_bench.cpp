// The window at rest, as bench/idle_probe.sh measures the client: signed in with the demo
// account, the market watch open and its symbols ticking (the sandbox, on a thread of its own,
// ticks every subscribed symbol every 500 ms), nothing touched. Beside it, a bare QTableView in a
// window of the same size fed four rows of prices on the same 500 ms clock. Each reports the
// CPU the process spends per second of the wall clock (the sandbox's thread left out), and the
// window its ratio to the bare table. Each fails when its work did not run while measured: the
// bare table's clock never fed it, or no live quote reached the quote table, or the ticker
// strip never moved (a window that rests because nothing ticks measures nothing).
//
// With BRAKENVALE_BENCH_EVENTS set, each bench also prints, after its measured windows, the
// paint events per second of each widget (class and object name) and the timer events per
// second of each timer's owner: what wakes the window and what it draws. The count is left out
// of the CPU figure's runs, since watching every event costs time of its own.
#include "bench/bench_program.h"

#include <QEventLoop>
#include <QMap>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

#include <sys/resource.h>

namespace {

using namespace brakenvale;
using namespace brakenvale::bench;

constexpr int kWindowMs = 3000;
constexpr int kSettleMs = 5000;

SeededSandbox& standardSandbox() {
    static SeededSandbox sandbox;
    return sandbox;
}

qint64 processCpuNs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto ns = [](const timeval& t) { return qint64(t.tv_sec) * 1'000'000'000 + qint64(t.tv_usec) * 1000; };
    return ns(use.ru_utime) + ns(use.ru_stime);
}

// The event loop turned for `ms` of the wall clock, as the program's own loop runs.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The CPU the process spends per second over one window, the sandbox's thread left out.
double cpuMsPerSecond(const SeededSandbox& sandbox) {
    const qint64 cpu0 = processCpuNs() - sandbox.threadCpuNs();
    QElapsedTimer wall;
    wall.start();
    runFor(kWindowMs);
    const qint64 cpu1 = processCpuNs() - sandbox.threadCpuNs();
    return double(cpu1 - cpu0) / 1e6 / (double(wall.nsecsElapsed()) / 1e9);
}

// Paint and timer events by receiver while installed, for BRAKENVALE_BENCH_EVENTS.
class EventCount : public QObject {
public:
    EventCount() {
        QCoreApplication::instance()->installEventFilter(this);
        m_wall.start();
    }
    ~EventCount() override {
        const double seconds = double(m_wall.elapsed()) / 1000;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            std::fprintf(stderr, "events/s %7.1f %s\n", it.value() / seconds, qPrintable(it.key()));
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_counts[QStringLiteral("paint ") + nameOf(receiver)];
        else if (event->type() == QEvent::Timer)
            ++m_counts[QStringLiteral("timer ") + nameOf(receiver) + intervalOf(receiver) +
                       (receiver->parent() ? QStringLiteral(" of ") + nameOf(receiver->parent()) : QString())];
        return false;
    }

private:
    // A QTimer's interval, which tells the timers without a name or an owner apart.
    static QString intervalOf(const QObject* object) {
        const auto* timer = qobject_cast<const QTimer*>(object);
        return timer ? QStringLiteral(" every %1 ms").arg(timer->interval()) : QString();
    }
    static QString nameOf(const QObject* object) {
        return QString::fromLatin1(object->metaObject()->className()) + QLatin1Char('(') + object->objectName() +
               QLatin1Char(')');
    }
    QElapsedTimer m_wall;
    QMap<QString, int> m_counts;
};

// The paint events one widget receives while it is installed.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCount() override {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

// One more window with the events counted, apart from the measured ones (when asked for).
void countEvents() {
    if (!qEnvironmentVariableIsSet("BRAKENVALE_BENCH_EVENTS"))
        return;
    const EventCount count;
    runFor(kWindowMs);
}

double g_bareMsPerSecond = 0;

void BM_BareTableSameClock(benchmark::State& state) {
    SeededSandbox& sandbox = standardSandbox();
    QWidget window;
    auto* view = new QTableView(&window);
    QStandardItemModel model(4, 8);
    view->setModel(&model);
    window.resize(1440, 900);
    view->setGeometry(window.rect());
    window.show();
    int tick = 0;
    QTimer clock;
    clock.setInterval(500);
    QObject::connect(&clock, &QTimer::timeout, [&] {
        ++tick;
        for (int row = 0; row < 4; ++row)
            for (int column = 1; column < 4; ++column)
                model.setData(model.index(row, column), QString::number(70000.0 + tick * 0.05 + row + column, 'f', 2));
    });
    clock.start();
    runFor(1000);
    double measured = 0;
    const int ticksBefore = tick;
    for (auto _ : state)
        measured = cpuMsPerSecond(sandbox);
    if (tick == ticksBefore) {
        brakenvale::bench::failBench(state, "the bare table's clock never fed it");
        return;
    }
    countEvents();
    g_bareMsPerSecond = measured;
    state.counters["cpu_ms_per_s"] = measured;
}
BENCHMARK(BM_BareTableSameClock)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_IdleWindow(benchmark::State& state) {
    SeededSandbox& sandbox = standardSandbox();
    Program program(sandbox.env());
    QWidget* demo = nullptr;
    UiStallProbe::pumpUntil([&] { return (demo = visibleNamed<QWidget>(QStringLiteral("demo_login_button"))); });
    if (!demo) {
        brakenvale::bench::failBench(state, "no Demo Login button");
        return;
    }
    QTest::mouseClick(demo, Qt::LeftButton);
    UiStallProbe::pumpUntil([] { return visibleNamed<QWidget>(QStringLiteral("market_watch_page")) != nullptr; },
                            10'000'000);
    if (!visibleNamed<QWidget>(QStringLiteral("market_watch_page"))) {
        brakenvale::bench::failBench(state, "the market watch did not open");
        return;
    }
    runFor(kSettleMs);
    // The rows the quote table shows, beside the bare table's four, and the cells its live quotes
    // change while measured.
    int rows = 0;
    int changes = 0;
    QList<QMetaObject::Connection> watching;
    for (const QTableView* view :
         visibleNamed<QWidget>(QStringLiteral("market_watch_page"))->findChildren<QTableView*>())
        if (view->isVisible() && view->model()) {
            rows += view->model()->rowCount();
            watching << QObject::connect(view->model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
        }
    if (rows == 0) {
        brakenvale::bench::failBench(state, "the market watch shows no quote rows");
        return;
    }
    auto* strip = visibleNamed<QWidget>(QStringLiteral("MarketWatchTickerStrip"));
    if (!strip) {
        brakenvale::bench::failBench(state, "the window shows no ticker strip");
        return;
    }
    std::optional<PaintCount> stripPaints(std::in_place, strip);
    double measured = 0;
    for (auto _ : state)
        measured = cpuMsPerSecond(sandbox);
    for (const QMetaObject::Connection& c : watching)
        QObject::disconnect(c);
    const int stripFrames = stripPaints->paints;
    stripPaints.reset();
    if (changes == 0) {
        brakenvale::bench::failBench(state, "no live quote reached the quote table while measured");
        return;
    }
    if (stripFrames == 0) {
        brakenvale::bench::failBench(state, "the ticker strip never moved while measured");
        return;
    }
    countEvents();
    state.counters["cpu_ms_per_s"] = measured;
    state.counters["quote_rows"] = rows;
    if (g_bareMsPerSecond > 0)
        state.counters["times_bare_table"] = measured / g_bareMsPerSecond;
}
BENCHMARK(BM_IdleWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return brakenvale::bench::benchExitCode();
}
