// A margin update of one exchange over the sandbox on loopback, as the administrator's "Apply"
// runs it: every symbol page read, then one exchange PUT and the symbol PUTs in chunks of 100,
// strictly in sequence. With 5,000 symbols that is 1 + 50 PUTs. Reported per update: the time,
// the PUTs sent, and the longest stretch the UI thread's event loop went without a turn (a 1 ms
// timer's longest gap), which must stay under a 16 ms frame; the sandbox answers from a thread of
// its own.
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/network/session_end.h"
#include "core/network/session_value_store.h"
#include "core/utils/env_file.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"
#include "features/trade_settings/data/trade_settings_repository_impl.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "sandbox/auth_refresh_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_routes.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trade_settings_routes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace brakenvale;
using namespace brakenvale::trade_settings;

// The task's result once the event loop has run it to its end.
template <class T>
std::optional<T> marginBenchAwait(QCoro::Task<T> task) {
    std::optional<T> out;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        out = co_await task;
        loop.quit();
    };
    auto running = run();
    if (!out)
        loop.exec();
    return out;
}

// The request layer over a fresh sandbox on loopback, signed in as the administrator. The sandbox
// runs on a thread of its own, so that the UI thread pays only for the client's work.
class MarginUpdateSandbox {
public:
    MarginUpdateSandbox() {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                m_server = new sandbox::SandboxServer;
                sandbox::registerAllRoutes(*m_server);
                sandbox::setCatalogueWizardExchanges(*m_server, true);
                m_server->start();
            },
            Qt::BlockingQueuedConnection);
        m_environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + m_server->baseUrl().toString()));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_store.set(SessionKeys::isLoggedIn, QStringLiteral("true"));
        m_store.set(SessionKeys::authToken,
                    sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("admin"))));
        m_store.set(SessionKeys::refreshToken, sandbox::sandboxRefreshTokenFor(QStringLiteral("admin")));
        m_store.set(SessionKeys::tokenExpiresAt, now.addSecs(3600).toString(Qt::ISODate));
        m_layer = std::make_unique<RequestLayer>(RequestLayer::Dependencies{m_store, m_environment, m_handover});
    }
    ~MarginUpdateSandbox() {
        m_layer.reset();
        QMetaObject::invokeMethod(
            &m_home, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    RequestLayer& layer() { return *m_layer; }
    // Read only between updates, while the sandbox is idle.
    sandbox::TradeSettingsDesk* desk() { return sandbox::tradeSettingsDesk(*m_server); }

private:
    QThread m_thread;
    QObject m_home;
    sandbox::SandboxServer* m_server = nullptr;
    MemorySessionValueStore m_store;
    ApiEnvironmentState m_environment;
    SessionEndHandover m_handover;
    std::unique_ptr<RequestLayer> m_layer;
};

void BM_ExchangeMarginUpdate(benchmark::State& state) {
    MarginUpdateSandbox sandbox;
    sandbox::TradeSettingsDesk* desk = sandbox.desk();
    desk->generatedSymbolCount = int(state.range(0));
    auto repository = std::make_shared<TradeSettingsRepositoryImpl>(
        std::make_shared<TradeSettingsRemoteDataSourceImpl>(sandbox.layer().apiType(), sandbox.layer().api()));
    UpdateTradeSettings update(repository);
    qint64 longestGapMs = 0;
    qsizetype puts = 0;
    bool failed = false;
    int round = 0;
    for (auto _ : state) {
        desk->symbolBulkRequests.clear();
        desk->exchangeBulkRequests.clear();
        TradeSettingsUpdatePayload payload;
        payload.marginType = QStringLiteral("PERCENTAGE");
        payload.marginPct = 10 + round++ % 20;
        QElapsedTimer sinceTurn;
        sinceTurn.start();
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, sinceTurn.restart()); });
        probe.start();
        UpdateTradeSettingsParams params{{202}, {}, payload};
        auto result = marginBenchAwait(update(std::move(params)));
        probe.stop();
        failed = failed || !result || result->isFailure();
        puts = desk->exchangeBulkRequests.size() + desk->symbolBulkRequests.size();
    }
    state.counters["puts"] = double(puts);
    state.counters["longestUiGapMs"] = double(longestGapMs);
    state.counters["failed"] = failed ? 1 : 0;
}
BENCHMARK(BM_ExchangeMarginUpdate)->Arg(500)->Arg(5'000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each request's log line would cost more than the request.
    QLoggingCategory::setFilterRules(QStringLiteral("API*=false\nsandbox*=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
