#include "core/ws_service/ws_service.h"

#include "core/ws_service/ws_completion.h"
#include "core/ws_service/ws_logging.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

#include <exception>

namespace brakenvale {

namespace {

QString compact(const QJsonObject& message) {
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

bool hasChannels(const QJsonObject& message) {
    const QJsonValue channels = message.value(QLatin1String("channels"));
    return channels.isArray() && !channels.toArray().isEmpty();
}

bool isSymbolMessage(const QJsonObject& message, QLatin1String action) {
    return message.value(QLatin1String("action")).toString() == action &&
           message.value(QLatin1String("symbols")).isArray() && !hasChannels(message);
}

QString symbolText(const QJsonValue& value) {
    return value.toVariant().toString().trimmed();
}

// The frame's "event" (else "type", else "action"), lower-cased.
QString controlWord(const QJsonObject& object) {
    for (const char* key : {"event", "type", "action"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return value.toVariant().toString().toLower();
    }
    return {};
}

void registerFrameType() {
    static const int id = qRegisterMetaType<WsFrame>();
    Q_UNUSED(id);
}

} // namespace

bool isSymbolSubscription(const QJsonObject& message) { return isSymbolMessage(message, QLatin1String("subscribe")); }

bool isSymbolUnsubscription(const QJsonObject& message) {
    return isSymbolMessage(message, QLatin1String("unsubscribe"));
}

QList<QJsonObject> symbolMessages(const QString& action, const QStringList& symbols) {
    QList<QJsonObject> out;
    for (qsizetype start = 0; start < symbols.size(); start += kWsSymbolsPerMessage) {
        out.append(QJsonObject{{QStringLiteral("action"), action},
                               {QStringLiteral("symbols"),
                                QJsonArray::fromStringList(symbols.mid(start, kWsSymbolsPerMessage))}});
    }
    return out;
}

WSService::WSService(QString name, UrlSource url, HeaderProvider headers, Options options, QObject* parent)
    : QObject(parent), m_urlSource(std::move(url)), m_name(std::move(name)), m_headers(std::move(headers)),
      m_timings(options.timings), m_random(std::move(options.random)) {
    registerFrameType();
}

WSService::~WSService() {
    m_disposed = true;
    if (!m_thread)
        return;
    if (m_worker) {
        m_worker->disconnect(this);
        QMetaObject::invokeMethod(m_worker, [worker = m_worker.data()] { worker->shutdown(); }, Qt::QueuedConnection);
    }
    m_thread->disconnect(this);
    m_thread->quit();
    m_thread->wait();
    delete m_worker.data();
    delete m_thread;
}

void WSService::postToWorker(std::function<void(WsWorker*)> command) {
    if (!m_worker || !m_workerReady)
        return;
    WsWorker* worker = m_worker.data();
    QMetaObject::invokeMethod(worker, [worker, command = std::move(command)] { command(worker); }, Qt::QueuedConnection);
}

QCoro::Task<bool> WSService::startWorker() {
    if (m_disposed || m_workerReady)
        co_return bool(m_workerReady);
    QPointer<WSService> self(this);
    if (m_workerStart) {
        QPointer<WsCompletion> start = m_workerStart;
        co_await start->wait(m_timings.workerStart);
        co_return self && m_workerReady;
    }

    QPointer<WsCompletion> start = new WsCompletion(this);
    m_workerStart = start;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("ws_%1_worker").arg(m_name));
    auto* worker = new WsWorker(m_name, m_timings);
    worker->moveToThread(m_thread);
    m_worker = worker;
    QObject::connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(m_thread, &QThread::finished, this, &WSService::onWorkerExited);
    QObject::connect(worker, &WsWorker::ready, this, [this] {
        m_workerReady = true;
        if (m_workerStart)
            m_workerStart->complete();
    });
    QObject::connect(worker, &WsWorker::opened, this, &WSService::onOpened);
    QObject::connect(worker, &WsWorker::frameReceived, this, &WSService::onFrame);
    QObject::connect(worker, &WsWorker::closed, this, &WSService::onClosed);
    QObject::connect(worker, &WsWorker::lost, this, &WSService::onLost);
    QObject::connect(worker, &WsWorker::connectFailed, this, &WSService::onConnectFailed);
    m_thread->start();
    QMetaObject::invokeMethod(worker, &WsWorker::start, Qt::QueuedConnection);

    const auto outcome = co_await start->wait(m_timings.workerStart);
    if (!self)
        co_return false;
    if (outcome != WsCompletion::Outcome::completed || !m_workerReady) {
        qCWarning(lcWs).noquote() << "WS worker bootstrap failed: the worker did not publish its command port ("
                                  << m_name << ")";
        tearDownWorker();
        if (start)
            start->fail(QStringLiteral("worker start timed out"));
    }
    if (start)
        start->deleteLater();
    m_workerStart = nullptr;
    co_return bool(m_workerReady);
}

void WSService::tearDownWorker() {
    m_workerReady = false;
    if (m_worker)
        m_worker->disconnect(this);
    if (m_thread) {
        m_thread->disconnect(this);
        QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        m_thread->quit();
        m_thread = nullptr;
    }
    m_worker = nullptr;
}

void WSService::onWorkerExited() {
    qCWarning(lcWs).noquote() << "WS worker exited (" << m_name << "); it is started again at the next connect";
    tearDownWorker();
    m_connected = false;
    m_connecting = false;
    m_flushed = false;
    if (!m_disposed && !m_closedByRequest)
        scheduleReconnect();
}

void WSService::dropConnectCompletion() {
    if (m_connectCompletion) {
        m_connectCompletion->fail(QStringLiteral("dropped"));
        m_connectCompletion->deleteLater();
    }
    m_connectCompletion = nullptr;
    m_connectPosted = false;
}

QCoro::Task<> WSService::connect() {
    if (m_disposed)
        co_return;
    if (m_connected && !m_workerReady)
        m_connected = false;
    if (m_connected)
        co_return;
    QPointer<WSService> self(this);

    if (m_connecting && m_connectCompletion) {
        QPointer<WsCompletion> running = m_connectCompletion;
        const auto outcome = co_await running->wait(m_timings.connectWait);
        if (!self)
            co_return;
        if (outcome == WsCompletion::Outcome::timedOut)
            postToWorker([](WsWorker* worker) { worker->closeSocket(); });
        if (outcome != WsCompletion::Outcome::completed) {
            m_connecting = false;
            if (running && running->isPending())
                running->fail(QStringLiteral("WS connect wait timed out"));
            if (running && m_connectCompletion == running)
                dropConnectCompletion();
        }
        if (m_connected || m_disposed)
            co_return;
    }

    m_closedByRequest = false;
    m_connecting = true;
    // Created before the first wait so that a second caller meets this attempt instead of
    // starting one that would supersede it.
    dropConnectCompletion();
    QPointer<WsCompletion> completion = new WsCompletion(this);
    m_connectCompletion = completion;

    auto outcome = WsCompletion::Outcome::failed;
    QString error;
    try {
        if (m_workerReady) {
            co_await disconnect(true);
            if (!self)
                co_return;
            m_closedByRequest = false;
        }
        const bool started = co_await startWorker();
        if (!self)
            co_return;
        if (m_disposed || !started) {
            m_connecting = false;
            if (m_connectCompletion == completion)
                dropConnectCompletion();
            if (!m_disposed && !m_closedByRequest)
                scheduleReconnect();
            co_return;
        }
        const WsHeaders headers = co_await m_headers();
        if (!self)
            co_return;
        const QUrl url = m_urlSource ? m_urlSource() : QUrl();
        qCInfo(lcWs).noquote() << "🔌 WS connecting (" + m_name + "):" << url.toDisplayString();
        if (completion && completion->isPending() && !m_disposed) {
            m_connectPosted = true;
            postToWorker([url, headers](WsWorker* worker) { worker->connectTo(url, headers); });
            outcome = co_await completion->wait(m_timings.connectWait);
            if (!self)
                co_return;
            error = outcome == WsCompletion::Outcome::timedOut ? QStringLiteral("WS connect wait timed out")
                                                                : (completion ? completion->error() : QString());
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        error = QString::fromUtf8(e.what());
    }
    if (outcome == WsCompletion::Outcome::completed)
        co_return;

    qCInfo(lcWs).noquote() << "❌ connect failed (" + m_name + "):" << error;
    if (outcome == WsCompletion::Outcome::timedOut)
        postToWorker([](WsWorker* worker) { worker->closeSocket(); });
    if (completion && m_connectCompletion == completion)
        dropConnectCompletion();
    m_connected = false;
    m_connecting = false;
    if (!m_disposed && !m_closedByRequest)
        scheduleReconnect();
}

void WSService::send(const QJsonObject& message) {
    const QString text = compact(message);
    if (m_connected && !m_workerReady)
        m_connected = false;
    if (m_connected) {
        qCDebug(lcWs).noquote() << "📤 WS send (" + m_name + "):" << text;
        postToWorker([text](WsWorker* worker) { worker->sendText(text); });
        return;
    }
    if (isSymbolSubscription(message)) {
        const qsizetype before = m_pendingSymbols.size();
        addPendingSymbols(message.value(QLatin1String("symbols")).toArray());
        if (m_pendingSymbols.size() > before)
            qCDebug(lcWs).noquote() << "📦 queued WS subscribe (" << m_pendingSymbols.size() << " symbols, " << m_name
                                    << ")";
        return;
    }
    if (isSymbolUnsubscription(message)) {
        // A subscribe merged while down must not be replayed after its own unsubscribe.
        for (const QJsonValue& value : message.value(QLatin1String("symbols")).toArray()) {
            const QString symbol = symbolText(value);
            if (m_pendingSymbolSet.remove(symbol))
                m_pendingSymbols.removeOne(symbol);
        }
    }
    if (m_queue.size() >= kWsQueueLimit)
        m_queue.removeFirst();
    qCDebug(lcWs).noquote() << "📦 queued WS msg (" + m_name + "):" << text;
    m_queue.append(text);
}

void WSService::addPendingSymbols(const QJsonArray& symbols) {
    for (const QJsonValue& value : symbols) {
        const QString symbol = symbolText(value);
        if (symbol.isEmpty() || m_pendingSymbolSet.contains(symbol))
            continue;
        m_pendingSymbolSet.insert(symbol);
        m_pendingSymbols.append(symbol);
    }
}

void WSService::subscribeToTickers(const QStringList& symbols) {
    QStringList unique;
    QSet<QString> seen;
    for (const QString& entry : symbols) {
        const QString symbol = entry.trimmed();
        if (symbol.isEmpty() || seen.contains(symbol))
            continue;
        seen.insert(symbol);
        unique.append(symbol);
    }
    for (const QJsonObject& message : symbolMessages(QStringLiteral("subscribe"), unique))
        send(message);
}

void WSService::flush() {
    if (!m_connected || !m_workerReady || m_flushed)
        return;
    m_flushed = true;
    const QStringList queue = std::exchange(m_queue, {});
    QStringList kept;
    for (const QString& text : queue) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (isSymbolSubscription(message))
            addPendingSymbols(message.value(QLatin1String("symbols")).toArray());
        else
            kept.append(text);
    }
    const QStringList symbols = std::exchange(m_pendingSymbols, {});
    m_pendingSymbolSet.clear();
    for (const QString& text : kept)
        postToWorker([text](WsWorker* worker) { worker->sendText(text); });
    for (const QJsonObject& message : symbolMessages(QStringLiteral("subscribe"), symbols)) {
        const QString text = compact(message);
        postToWorker([text](WsWorker* worker) { worker->sendText(text); });
    }
}

void WSService::scheduleReconnect() {
    if (m_disposed || m_closedByRequest || m_reconnectTimer)
        return;
    ++m_attempts;
    const auto delay = backoffDelay(m_timings.backoff, m_attempts, m_random);
    qCInfo(lcWs).noquote() << "🔄 Reconnecting (" + m_name + ") in" << delay.count() << "ms...";
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        m_reconnectTimer->deleteLater();
        m_reconnectTimer = nullptr;
        if (!m_disposed && !m_closedByRequest)
            connect();
    });
    m_reconnectTimer->start(delay);
    Q_EMIT reconnectScheduled(delay);
}

QCoro::Task<> WSService::disconnect(bool allowReconnect) {
    if (!allowReconnect)
        m_closedByRequest = true;
    m_connected = false;
    m_flushed = false;
    if (!m_workerReady)
        co_return;
    QPointer<WSService> self(this);
    QPointer<WsCompletion> completion = new WsCompletion(this);
    m_closeCompletions.append(completion);
    postToWorker([](WsWorker* worker) { worker->closeSocket(); });
    co_await completion->wait(m_timings.closeWait);
    if (!self)
        co_return;
    m_closeCompletions.removeAll(completion);
    if (completion)
        completion->deleteLater();
}

QCoro::Task<> WSService::reconnectWithFreshAuth() {
    if (m_disposed)
        co_return;
    if (m_reconnectTimer) {
        m_reconnectTimer->deleteLater();
        m_reconnectTimer = nullptr;
    }
    m_attempts = 0;
    m_closedByRequest = false;
    QPointer<WSService> self(this);
    co_await disconnect(true);
    if (!self)
        co_return;
    co_await connect();
}

QCoro::Task<> WSService::dispose() {
    if (m_disposed)
        co_return;
    m_disposed = true;
    m_streamClosed = true;
    if (m_reconnectTimer) {
        m_reconnectTimer->deleteLater();
        m_reconnectTimer = nullptr;
    }
    dropConnectCompletion();
    m_connected = false;
    m_connecting = false;
    const bool running = m_thread && m_thread->isRunning();
    if (m_workerReady) {
        postToWorker([](WsWorker* worker) {
            worker->shutdown();
            QThread::currentThread()->quit();
        });
    } else if (m_thread) {
        m_thread->quit();
    }
    m_workerReady = false;
    if (m_worker)
        m_worker->disconnect(this);
    if (!m_thread)
        co_return;
    // The thread object stays until the destructor, so the wait below always has its sender.
    m_thread->disconnect(this);
    if (running)
        co_await qCoro(m_thread, &QThread::finished, m_timings.teardown * 2);
}

void WSService::onOpened() {
    m_connected = true;
    m_connecting = false;
    m_attempts = 0;
    m_flushed = false;
    if (m_connectCompletion) {
        m_connectCompletion->complete();
        m_connectCompletion->deleteLater();
        m_connectCompletion = nullptr;
        m_connectPosted = false;
    }
    qCInfo(lcWs).noquote() << "✅ WS connected (" + m_name + ")";
    flush();
    QPointer<WSService> self(this);
    if (m_onConnected)
        m_onConnected();
    const auto listeners = m_listeners;
    for (const auto& listener : listeners) {
        if (!self)
            return;
        try {
            listener();
        } catch (const std::exception& e) {
            qCWarning(lcWs).noquote() << "WS onConnected listener error:" << e.what();
        }
    }
}

void WSService::onFrame(const WsFrame& frame) {
    if (m_name == QLatin1String("stream")) {
        const QString word = frame.isObject() ? controlWord(frame.object) : QString();
        if (word == QLatin1String("ping") || word == QLatin1String("pong"))
            qCDebug(lcWs).noquote() << word;
        else
            qCDebug(lcWs).noquote() << "📥 WS recv (stream /ws/v1/stream):"
                                    << (frame.isObject()  ? QString::fromUtf8(QJsonDocument(frame.object).toJson(QJsonDocument::Compact))
                                        : frame.isList() ? QString::fromUtf8(QJsonDocument(frame.list).toJson(QJsonDocument::Compact))
                                                         : frame.text);
    }
    if (!m_streamClosed)
        Q_EMIT frameReceived(frame);
}

void WSService::onClosed() {
    while (!m_closeCompletions.isEmpty()) {
        QPointer<WsCompletion> completion = m_closeCompletions.takeFirst();
        if (completion) {
            completion->complete();
            return;
        }
    }
}

void WSService::onLost() {
    m_connected = false;
    if (!m_connectCompletion || m_connectPosted)
        m_connecting = false; // else: a late report of the previous socket, not of the attempt starting now
    m_flushed = false;
    const bool waiting = m_connectCompletion && m_connectPosted;
    if (waiting) {
        m_connectCompletion->fail(QStringLiteral("socket_lost"));
        dropConnectCompletion();
    }
    qCInfo(lcWs).noquote() << "🔌 WS closed (" + m_name + ")";
    if (!m_disposed && !m_closedByRequest && !waiting)
        scheduleReconnect();
}

void WSService::onConnectFailed(const QString& error) {
    m_connected = false;
    if (!m_connectCompletion || m_connectPosted)
        m_connecting = false;
    if (m_connectCompletion && m_connectPosted) {
        m_connectCompletion->fail(error.isEmpty() ? QStringLiteral("connect_failed") : error);
        dropConnectCompletion();
    }
    qCInfo(lcWs).noquote() << "❌ WS connect failed (" + m_name + ")";
    if (!m_disposed && !m_closedByRequest)
        scheduleReconnect();
}

} // namespace brakenvale
