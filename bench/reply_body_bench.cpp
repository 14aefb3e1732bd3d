// A broker-sized reply through the request layer's transport: a local server on a thread of its
// own answers with a JSON body of N MB (a super administrator's user tree is about 59 MB), and
// the UI thread sends the request and awaits the decoded value. Reports the longest UI-thread
// stall (on the wall and on the thread's own clock) from the send to the value in hand.
#include "bench/ui_stall_probe.h"
#include "core/network/api_transport.h"
#include "core/utils/let_go_off_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <functional>
#include <limits>
#include <memory>

namespace {

using namespace brakenvale;
using brakenvale::bench::UiStallProbe;

QByteArray jsonBody(qsizetype megabytes) {
    QByteArray text = "{\"success\":true,\"data\":{\"records\":[";
    const qsizetype size = megabytes * 1024 * 1024;
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "{\"id\":\"" + n + "\",\"user_name\":\"user" + n + "\",\"name\":\"Name " + n +
                "\",\"status\":\"active\",\"role\":\"CLIENT\",\"pl_share_pct\":10},";
    }
    text.chop(1);
    text += "]}}";
    return text;
}

// Answers every request on a connection with the same body, on a thread of its own so that the
// UI thread pays only for the client's side.
class BodyServer {
public:
    // `beforeBody`, when given, is posted to the UI thread just before each body is written, and
    // the body follows once that thread is busy with it.
    explicit BodyServer(QByteArray body, std::function<void()> beforeBody = {})
        : m_body(std::move(body)), m_beforeBody(std::move(beforeBody)) {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                m_server = new QTcpServer;
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { accept(); });
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~BodyServer() {
        QMetaObject::invokeMethod(
            &m_home, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/tree").arg(m_port); }

private:
    void accept() {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                *request += socket->readAll();
                while (request->contains("\r\n\r\n")) {
                    request->remove(0, request->indexOf("\r\n\r\n") + 4);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(m_body.size()) + "\r\n\r\n");
                    if (m_beforeBody) {
                        QMetaObject::invokeMethod(qApp, m_beforeBody, Qt::QueuedConnection);
                        QThread::msleep(20);
                    }
                    socket->write(m_body);
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QByteArray m_body;
    std::function<void()> m_beforeBody;
    QThread m_thread;
    QObject m_home;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
};

// From the send to the decoded value in hand (the time), with the longest stall. With a busy turn
// (the second argument), the UI thread is held for 300 ms as the body goes out, so that the body
// comes in while it is busy and Qt hands it over at once; that turn is left out of the stall.
void BM_ReplyBodyThroughTransport(benchmark::State& state) {
    UiStallProbe probe;
    std::function<void()> busyTurn;
    if (state.range(1))
        busyTurn = [&probe] {
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 300) {
            }
            probe.begin();
        };
    BodyServer server(jsonBody(state.range(0)), busyTurn);
    HttpNetwork network;
    const ApiTransport transport(network, NetworkConfig{});
    bool answered = true;
    for (auto _ : state) {
        probe.begin();
        bool done = false;
        auto run = [](const ApiTransport& via, QString url, bool& flag, bool& ok) -> QCoro::Task<> {
            ApiTransport::Attempt attempt;
            attempt.method = QStringLiteral("GET");
            attempt.url = std::move(url);
            attempt.transferTimeout = std::chrono::minutes(2);
            TransportOutcome outcome = co_await via.send(std::move(attempt));
            ok = ok && outcome.answered() && outcome.response.data.isObject();
            // What the caller does with the value is not the transport's: it goes on a worker.
            letGoOffThread(std::move(outcome.response.data));
            flag = true;
        }(transport, server.url(), done, answered);
        UiStallProbe::pumpUntil([&] { return done; }, std::numeric_limits<int>::max());
        probe.end();
    }
    if (!answered)
        brakenvale::bench::failBench(state, "the body did not come back decoded");
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
}
BENCHMARK(BM_ReplyBodyThroughTransport)
    ->Args({8, 0})
    ->Args({59, 0})
    ->Args({59, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return brakenvale::bench::benchExitCode();
}
