/*
 * Keeps one WebSocket connection going from the service's thread while the socket is worked by a
 * WsWorker on a thread of its own. Commands cross as queued calls, and the worker's signals come
 * back as reports that drive m_state. m_attempt numbers the attempts: opening or ending one raises
 * it, so a coroutine that wakes up holding an older number stops. m_closes holds the closes not
 * yet answered, and while it has entries the socket's other reports are ignored. Messages sent
 * while down wait in m_queue and m_pendingSymbols until flush() runs on "open".
 */
#include "core/ws_service/ws_service.h"

#include "core/ws_service/ws_completion.h"
#include "core/ws_service/ws_logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

#include <exception>

namespace brakenvale {

namespace {

bool hasChannels(const QJsonObject& message) {
    const QJsonValue channels = message.value(QLatin1String("channels"));
    return channels.isArray() && !channels.toArray().isEmpty();
}

// A message with a non-empty channels list does not count even if it has symbols, because merging
// it down to its symbols would lose the channels. An empty list carries nothing and does not
// matter.
bool isSymbolMessage(const QJsonObject& message, QLatin1String action) {
    return message.value(QLatin1String("action")).toString() == action &&
           message.value(QLatin1String("symbols")).isArray() && !hasChannels(message);
}

QString symbolText(const QJsonValue& value) {
    // Going through QVariant turns a numeric symbol such as 123 into "123"; QJsonValue::toString()
    // alone would give an empty string for it.
    return value.toVariant().toString().trimmed();
}

QString frameLogText(const WsFrame& frame) {
    if (frame.isObject())
        return compactJson(frame.object);
    if (frame.isList())
        return QString::fromUtf8(QJsonDocument(frame.list).toJson(QJsonDocument::Compact));
    return frame.text;
}

void registerFrameType() {
    // Static locals run each registration once, however many services are built.
    static const int id = qRegisterMetaType<WsFrame>();
    static const int batchId = qRegisterMetaType<WsFrameBatch>();
    Q_UNUSED(id);
    Q_UNUSED(batchId);
}

// Log lines of the coroutines, kept out of their bodies.
void logWsConnecting(const QString& name, const QUrl& url) {
    qCInfo(lcWs).noquote() << "🔌 WS connecting (" + name + "):" << url.toDisplayString();
}

void logWsConnectFailed(const QString& name, const QString& error) {
    qCInfo(lcWs).noquote() << "❌ connect failed (" + name + "):" << error;
}

void logWsBootstrapFailed(const QString& name) {
    qCWarning(lcWs).noquote() << "WS worker bootstrap failed: the worker did not publish its command port (" << name
                              << ")";
}

} // namespace

QString compactJson(const QJsonObject& message) {
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// Takes the first key, in the caller's order, whose value is neither absent nor null. With the
// keys "event" and "type", {"event": null, "type": "ping"} gives "ping"; an empty string counts as
// found and ends the search.
QString firstWordOf(const QJsonObject& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return value.toVariant().toString();
    }
    return {};
}

bool isPingOrPong(const QString& word) {
    const QString lower = word.trimmed().toLower();
    return lower == QLatin1String("ping") || lower == QLatin1String("pong");
}

bool isSymbolSubscription(const QJsonObject& message) { return isSymbolMessage(message, QLatin1String("subscribe")); }

bool isSymbolUnsubscription(const QJsonObject& message) {
    return isSymbolMessage(message, QLatin1String("unsubscribe"));
}

// Splits the symbols into messages of at most 50: 120 symbols give three messages of 50, 50 and
// 20, and an empty list gives none.
QList<QJsonObject> symbolMessages(const QString& action, const QStringList& symbols) {
    QList<QJsonObject> out;
    for (qsizetype start = 0; start < symbols.size(); start += kWsSymbolsPerMessage) {
        out.append(QJsonObject{{QStringLiteral("action"), action},
                               {QStringLiteral("symbols"),
                                QJsonArray::fromStringList(symbols.mid(start, kWsSymbolsPerMessage))}});
    }
    return out;
}

// Starts no thread and opens nothing; the worker is created by the first connect() that needs it.
WSService::WSService(QString name, UrlSource url, HeaderProvider headers, Options options, QObject* parent)
    : QObject(parent), m_urlSource(std::move(url)), m_name(std::move(name)), m_headers(std::move(headers)),
      m_timings(options.timings), m_random(std::move(options.random)) {
    registerFrameType();
}

// Blocks until the worker thread has ended, because a QThread must not be deleted while it still
// runs.
WSService::~WSService() {
    // Whoever still waits resumes from the event loop and finds the service gone.
    endAttempt(State::disposed, QStringLiteral("disposed"));
    for (const auto& closed : std::exchange(m_closes, {}))
        closed->complete();
    if (const auto start = std::exchange(m_workerStart, nullptr))
        start->fail(QStringLiteral("disposed"));
    if (!m_thread)
        return;
    m_thread->disconnect(this);
    if (m_thread->isRunning() && m_worker)
        QMetaObject::invokeMethod(m_worker, [worker = m_worker.data()] { worker->shutdown(); }, Qt::QueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker.data(); // when the finished thread did not get to it
    delete m_thread;
}

// Runs a command on the worker's thread, in the order of posting, which connect() relies on when
// it closes the old socket before opening a new one. Without a ready worker, or once disposed, the
// command is dropped silently, so a last command has to be posted before the state becomes
// disposed.
void WSService::postToWorker(std::function<void(WsWorker*)> command) {
    if (!workerReady() || m_state == State::disposed)
        return;
    WsWorker* worker = m_worker.data();
    QMetaObject::invokeMethod(worker, [worker, command = std::move(command)] { command(worker); }, Qt::QueuedConnection);
}

// Answers whether a ready worker exists, creating one if needed. A caller that arrives during a
// start joins that start instead of making a second thread, and takes its answer from
// workerReady() afterwards, not from the outcome of the wait.
QCoro::Task<bool> WSService::startWorker() {
    if (m_state == State::disposed)
        co_return false;
    if (workerReady())
        co_return true;
    // The service may be destroyed while this coroutine is suspended, so self is checked after a
    // wait before a member is touched.
    QPointer<WSService> self(this);
    if (m_workerStart) {
        // The local copy keeps the completion alive through the wait, since m_workerStart is reset
        // as soon as the start is over.
        const std::shared_ptr<WsCompletion> running = m_workerStart;
        QCoro::Task<WsCompletion::Outcome> waiting = running->wait(m_timings.workerStart);
        co_await waiting;
        co_return self && workerReady();
    }

    const auto start = std::make_shared<WsCompletion>();
    // Set before the first suspension, so that a second caller finds this start and joins it.
    m_workerStart = start;
    QThread* thread = new QThread;
    m_thread = thread;
    thread->setObjectName(QStringLiteral("ws_%1_worker").arg(m_name));
    // Created without a parent, because moveToThread() refuses an object that has one.
    auto* worker = new WsWorker(m_name, m_timings);
    worker->moveToThread(thread);
    m_worker = worker;
    m_framePool = worker->framePool();
    // The worker is deleted here on the UI thread once its thread has finished, never by the
    // thread itself: a command posted while the thread ends then reaches a live object whose
    // thread is gone (and goes with it), not one the worker thread is freeing.
    QObject::connect(thread, &QThread::finished, this, [this, thread] {
        // A late "finished" from a thread that has already been replaced must not tear down its
        // successor.
        if (thread == m_thread)
            onWorkerExited();
    });
    QObject::connect(worker, &WsWorker::ready, this, [this, start] {
        if (m_workerStart != start)
            return;
        // Cleared before completing, so that whoever wakes up finds no start in progress.
        m_workerStart.reset();
        start->complete();
    });
    // The worker lives in another thread, so these signals are delivered queued and the slots run
    // on the service's thread. They are connected before the thread starts, so no report is
    // missed.
    QObject::connect(worker, &WsWorker::opened, this, &WSService::onOpened);
    QObject::connect(worker, &WsWorker::framesReceived, this, &WSService::onFrames);
    QObject::connect(worker, &WsWorker::closed, this, &WSService::onClosed);
    QObject::connect(worker, &WsWorker::lost, this, &WSService::onLost);
    QObject::connect(worker, &WsWorker::connectFailed, this, &WSService::onConnectFailed);
    thread->start();
    QMetaObject::invokeMethod(worker, &WsWorker::start, Qt::QueuedConnection);

    QCoro::Task<WsCompletion::Outcome> waiting = start->wait(m_timings.workerStart);
    const WsCompletion::Outcome outcome = co_await waiting;
    if (!self)
        co_return false;
    // The start may have been ended or replaced during the wait, so the worker is torn down only
    // if this start is still the current one. The thread may still be running, hence the false.
    if (outcome == WsCompletion::Outcome::timedOut && m_workerStart == start) {
        logWsBootstrapFailed(m_name);
        tearDownWorker(false);
    }
    co_return workerReady();
}

// A worker whose thread has finished is deleted once the thread has ended; one whose thread
// still runs is told nothing more and deleted here when its thread has ended.
void WSService::tearDownWorker(bool threadFinished) {
    WsWorker* worker = m_worker.data();
    if (worker)
        worker->disconnect(this);
    m_worker = nullptr;
    if (QThread* thread = std::exchange(m_thread, nullptr)) {
        thread->disconnect(this);
        if (threadFinished) {
            // After "finished" the thread still runs its last deferred deletions (the worker's
            // socket): let it end before the worker goes.
            thread->wait();
            delete worker;
            thread->deleteLater();
        } else {
            QPointer<WsWorker> leftover(worker);
            // The thread object is the receiver, so this cleanup does not depend on the service
            // still existing. Queued delivery runs it in the thread that owns the QThread object;
            // inside the ending thread, wait() could not wait for itself.
            QObject::connect(
                thread, &QThread::finished, thread,
                [thread, leftover] {
                    thread->wait();
                    delete leftover.data();
                    thread->deleteLater();
                },
                Qt::QueuedConnection);
            thread->quit();
        }
    } else {
        delete worker;
    }
    // Nobody answers these any more.
    for (const auto& closed : std::exchange(m_closes, {}))
        closed->complete();
    if (const auto start = std::exchange(m_workerStart, nullptr))
        start->fail(QStringLiteral("the worker is gone"));
}

// Handles a worker thread that ended without dispose() or the destructor, which cut this
// connection first. The teardown runs even when no reconnect follows, so that the next connect()
// builds a new worker.
void WSService::onWorkerExited() {
    qCWarning(lcWs).noquote() << "WS worker exited (" << m_name << "); it is started again at the next connect";
    tearDownWorker(true);
    if (m_state == State::disposed || m_state == State::closedByRequest)
        return;
    endAttempt(State::idle, QStringLiteral("worker exited"));
    scheduleReconnect();
}

// Ends the current attempt without "open". Raising the number makes its coroutine stale: connect()
// holding 7 finds 8 after its wait and returns without scheduling a reconnect of its own. The
// state is set before the completion fails, so a waiter that wakes up already sees the new one.
void WSService::endAttempt(State next, const QString& reason) {
    ++m_attempt;
    m_state = next;
    if (const auto completion = std::exchange(m_connectCompletion, nullptr))
        completion->fail(reason);
}

void WSService::failAttempt(const QString& error) {
    endAttempt(State::idle, error);
    scheduleReconnect();
}

// Posts a close and records it in m_closes at once, so that reports of the old socket already on
// their way are ignored from here on. onClosed() takes the oldest entry, which relies on one
// "closed" report per posted close. The result is null when there is no worker to ask.
std::shared_ptr<WsCompletion> WSService::postClose() {
    if (!workerReady() || m_state == State::disposed)
        return {};
    auto closed = std::make_shared<WsCompletion>();
    m_closes.append(closed);
    postToWorker([](WsWorker* worker) { worker->closeSocket(); });
    return closed;
}

QCoro::Task<> WSService::closeSocket() {
    const std::shared_ptr<WsCompletion> closed = postClose();
    if (!closed)
        co_return;
    // A time-out is ignored: the close stays outstanding, so the old socket's reports are
    // still dropped when they come.
    QCoro::Task<WsCompletion::Outcome> waiting = closed->wait(m_timings.closeWait);
    co_await waiting;
}

// Makes one attempt to reach "open" and leaves any retry to scheduleReconnect(). The steps are:
// close the old socket, have a worker, build the headers, post the connect, then wait for the
// report.
QCoro::Task<> WSService::connect() {
    QPointer<WSService> self(this);
    // Meet the attempt in flight. When it ends without "open", go on with a new attempt,
    // unless a disconnect without permission to reconnect ended it.
    while (attemptInFlight() && m_connectCompletion) {
        const quint64 running = m_attempt;
        const std::shared_ptr<WsCompletion> completion = m_connectCompletion;
        QCoro::Task<WsCompletion::Outcome> waiting = completion->wait(m_timings.connectWait);
        const WsCompletion::Outcome outcome = co_await waiting;
        if (!self)
            co_return;
        // Several callers may time out on the same attempt. The first one raises m_attempt, so the
        // others neither close nor end it a second time.
        if (outcome == WsCompletion::Outcome::timedOut && running == m_attempt && attemptInFlight()) {
            postClose();
            endAttempt(State::idle, QStringLiteral("WS connect wait timed out"));
        }
        if (m_state == State::closedByRequest)
            co_return;
    }
    if (m_state == State::disposed || m_state == State::open)
        co_return;

    // This number is the coroutine's claim on the attempt. If m_attempt differs after a wait,
    // someone else has ended the attempt and set the state, and nothing here may change it any
    // more.
    const quint64 attempt = ++m_attempt;
    m_state = State::starting;
    const auto completion = std::make_shared<WsCompletion>();
    // Stored before the first wait, so that another connect() can wait for this attempt instead of
    // starting its own.
    m_connectCompletion = completion;

    QString error;
    bool timedOut = false;
    try {
        if (workerReady()) {
            // The old socket is always closed before a new one is opened.
            QCoro::Task<> closing = closeSocket();
            co_await closing;
            if (!self || m_attempt != attempt)
                co_return;
        }
        QCoro::Task<bool> starting = startWorker();
        const bool started = co_await starting;
        if (!self || m_attempt != attempt)
            co_return;
        if (!started) {
            error = QStringLiteral("the worker did not start");
        } else {
            QCoro::Task<WsHeaders> building = m_headers();
            const WsHeaders headers = co_await building;
            // Headers that arrive for an ended attempt are never posted: they may belong to
            // another session than the one now signed in.
            if (!self || m_attempt != attempt)
                co_return;
            // Asked for anew at each attempt, so a changed address takes effect at the next
            // connect; without a source the URL is empty.
            const QUrl url = m_urlSource ? m_urlSource() : QUrl();
            logWsConnecting(m_name, url);
            // Set before the command is posted, because onOpened() and onConnectFailed() accept a
            // report only in this state.
            m_state = State::connecting;
            postToWorker([url, headers](WsWorker* worker) { worker->connectTo(url, headers); });
            QCoro::Task<WsCompletion::Outcome> waiting = completion->wait(m_timings.connectWait);
            co_await waiting;
            // "open", a failure report, a disconnect or dispose ended the attempt and did what
            // follows; only the time-out is left to this step.
            if (!self || m_attempt != attempt)
                co_return;
            timedOut = true;
            error = QStringLiteral("WS connect wait timed out");
        }
    } catch (const std::exception& e) {
        // An exception, for instance from the header provider, fails the attempt with its text as
        // the reason; if the attempt has ended meanwhile, it is dropped.
        if (!self || m_attempt != attempt)
            co_return;
        error = QString::fromUtf8(e.what());
    }
    logWsConnectFailed(m_name, error);
    // After a time-out the worker may still be busy with the socket, so it is told to close it.
    // The other failures that get here happen before connectTo() is posted.
    if (timedOut)
        postClose();
    failAttempt(error);
}

// Posts the message at once when connected. While down, plain symbol subscribes are merged without
// duplicates, so {A, B} and then {B, C} leave A, B and C pending, and other messages are queued as
// text.
void WSService::send(const QJsonObject& message) {
    const QString text = compactJson(message);
    if (isConnected()) {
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
            // The set decides whether the symbol is pending, so the linear search of the list runs
            // only when there is something to remove. The unsubscribe itself is still queued
            // below.
            if (m_pendingSymbolSet.remove(symbol))
                m_pendingSymbols.removeOne(symbol);
        }
    }
    // At the limit the oldest message makes room for the new one. Merged symbols are held apart
    // and do not count towards it.
    if (m_queue.size() >= kWsQueueLimit)
        m_queue.removeFirst();
    qCDebug(lcWs).noquote() << "📦 queued WS msg (" + m_name + "):" << text;
    m_queue.append(text);
}

// The list keeps the order of arrival and the set finds duplicates quickly. Both must change
// together, or a symbol would be skipped or sent twice.
void WSService::addPendingSymbols(const QJsonArray& symbols) {
    for (const QJsonValue& value : symbols) {
        const QString symbol = symbolText(value);
        if (symbol.isEmpty() || m_pendingSymbolSet.contains(symbol))
            continue;
        m_pendingSymbolSet.insert(symbol);
        m_pendingSymbols.append(symbol);
    }
}

// Blanks and duplicates go before the split, so they take no places in the messages: " A", "A" and
// "" leave just "A".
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

// Runs once per connection, on its "open".
void WSService::flush() {
    if (!isConnected() || !workerReady())
        return;
    const QStringList queue = std::exchange(m_queue, {});
    QStringList kept;
    for (const QString& text : queue) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (isSymbolSubscription(message))
            addPendingSymbols(message.value(QLatin1String("symbols")).toArray());
        else
            kept.append(text);
    }
    // List and set are emptied together. A symbol left in the set would be skipped by
    // addPendingSymbols() the next time the connection is down, and its subscribe would be lost.
    const QStringList symbols = std::exchange(m_pendingSymbols, {});
    m_pendingSymbolSet.clear();
    // Queued texts go out before the merged subscribes. If a symbol was unsubscribed and then
    // subscribed again while down, the server must see the two in that order.
    for (const QString& text : kept)
        postToWorker([text](WsWorker* worker) { worker->sendText(text); });
    for (const QJsonObject& message : symbolMessages(QStringLiteral("subscribe"), symbols)) {
        const QString text = compactJson(message);
        postToWorker([text](WsWorker* worker) { worker->sendText(text); });
    }
}

// Keeps at most one timer running: a further failure while it waits neither raises m_attempts nor
// changes the delay.
void WSService::scheduleReconnect() {
    if (m_state == State::disposed || m_state == State::closedByRequest || m_reconnectTimer)
        return;
    ++m_attempts;
    // With the default timings the third failure in a row waits 8000 ms plus a jitter of 0 to 2000
    // ms.
    const auto delay = backoffDelay(m_timings.backoff, m_attempts, m_random);
    qCInfo(lcWs).noquote() << "🔄 Reconnecting (" + m_name + ") in" << delay.count() << "ms...";
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        // The timer is inside its own signal, so it is deleted later. The pointer is cleared
        // before connect(), or a failure of that attempt could not schedule the next one.
        m_reconnectTimer->deleteLater();
        m_reconnectTimer = nullptr;
        if (m_state != State::disposed && m_state != State::closedByRequest)
            connect();
    });
    m_reconnectTimer->start(delay);
    Q_EMIT reconnectScheduled(delay);
}

void WSService::cancelReconnect() {
    if (!m_reconnectTimer)
        return;
    m_reconnectTimer->stop();
    m_reconnectTimer->deleteLater();
    m_reconnectTimer = nullptr;
}

// Ends the attempt first and then waits for the close, so reports arriving meanwhile find no
// attempt to act on. Without allowReconnect the state stays closedByRequest, which blocks
// automatic reconnects; an explicit connect() still works.
QCoro::Task<> WSService::disconnect(bool allowReconnect) {
    if (m_state == State::disposed)
        co_return;
    // An earlier request to stay closed outlasts a later disconnect(true).
    const bool byRequest = !allowReconnect || m_state == State::closedByRequest;
    endAttempt(byRequest ? State::closedByRequest : State::closing, QStringLiteral("disconnected"));
    QPointer<WSService> self(this);
    QCoro::Task<> closing = closeSocket();
    co_await closing;
    if (!self)
        co_return;
    // A connect() made during the wait has already moved the state on, and that must not be
    // overwritten with idle.
    if (m_state == State::closing)
        m_state = State::idle;
}

QCoro::Task<> WSService::reconnectWithFreshAuth() {
    if (m_state == State::disposed)
        co_return;
    cancelReconnect();
    // The next failure starts again from the shortest delay.
    m_attempts = 0;
    // Lifted before the disconnect, which would otherwise keep closedByRequest and make the check
    // after the wait return without connecting.
    if (m_state == State::closedByRequest)
        m_state = State::idle;
    QPointer<WSService> self(this);
    QCoro::Task<> closing = disconnect(true);
    co_await closing;
    // A disconnect without permission to reconnect (a sign-out) or dispose came meanwhile.
    if (!self || m_state == State::closedByRequest || m_state == State::disposed)
        co_return;
    QCoro::Task<> connecting = connect();
    co_await connecting;
}

// Ends the service for good without blocking its thread. It waits for the worker thread for at
// most twice the teardown time, 4000 ms by default, and leaves deleting the objects to the
// destructor.
QCoro::Task<> WSService::dispose() {
    if (m_state == State::disposed)
        co_return;
    QThread* thread = m_thread;
    const bool running = thread && thread->isRunning();
    if (workerReady()) {
        // Posted before the state becomes disposed, after which postToWorker() drops commands.
        // quit() sits in the same command so that the event loop ends only after shutdown() has
        // returned.
        postToWorker([](WsWorker* worker) {
            worker->shutdown();
            QThread::currentThread()->quit();
        });
    } else if (thread) {
        thread->quit();
    }
    // Every report of the worker that is still on its way is dropped in the disposed state.
    endAttempt(State::disposed, QStringLiteral("disposed"));
    cancelReconnect();
    for (const auto& closed : std::exchange(m_closes, {}))
        closed->complete();
    if (const auto start = std::exchange(m_workerStart, nullptr))
        start->fail(QStringLiteral("disposed"));
    if (!thread)
        co_return;
    // The thread object stays until the destructor, which waits for it.
    thread->disconnect(this);
    if (!running)
        co_return;
    const auto finished = std::make_shared<WsCompletion>();
    QObject::connect(thread, &QThread::finished, finished.get(), [done = finished.get()] { done->complete(); });
    // The thread may have finished before the connection above was made, and the signal would not
    // come again. Checking after connecting covers both orders.
    if (thread->isFinished())
        finished->complete();
    QCoro::Task<WsCompletion::Outcome> waiting = finished->wait(m_timings.teardown * 2);
    co_await waiting;
}

void WSService::onOpened() {
    if (!m_closes.isEmpty())
        return; // a superseded socket: the close posted after its connect ends it
    if (m_state != State::connecting) {
        postClose(); // no attempt waits for this socket
        return;
    }
    // Raised on success too: the waiting connect() then sees that its attempt is over and does not
    // mistake the end of its wait for a time-out.
    ++m_attempt;
    m_state = State::open;
    m_attempts = 0;
    if (const auto completion = std::exchange(m_connectCompletion, nullptr))
        completion->complete();
    qCInfo(lcWs).noquote() << "✅ WS connected (" + m_name + ")";
    // Flushed before the callbacks run, so messages held back while down go out ahead of anything
    // a listener sends.
    flush();
    QPointer<WSService> self(this);
    if (m_onConnected)
        m_onConnected();
    // Iterates over a copy, so a listener may change m_listeners while the loop runs.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners) {
        if (!self)
            return;
        // An exception from one listener is logged and the remaining ones still run.
        try {
            listener();
        } catch (const std::exception& e) {
            qCWarning(lcWs).noquote() << "WS onConnected listener error:" << e.what();
        }
    }
}

void WSService::onFrames(const WsFrameBatch& frames) {
    QPointer<WSService> self(this);
    // Held here: a listener may end the service (and its worker) while the frames are delivered.
    const std::shared_ptr<WsFrameBatchPool> pool = m_framePool;
    // The state is checked again for each frame in onFrame(), so when a listener disconnects in
    // the middle of a batch, the rest of it is not delivered.
    for (const WsFrame& frame : frames) {
        if (!self)
            return;
        onFrame(frame);
    }
    // Its frames and their texts are freed or reused on the decoding thread, not here.
    if (pool)
        pool->giveBack(frames);
}

void WSService::onFrame(const WsFrame& frame) {
    // Only the open socket speaks: frames of one that is being closed (or after dispose, when
    // the message stream is closed) are dropped.
    if (m_state != State::open || !m_closes.isEmpty())
        return;
    // For this service name the traffic is logged. A frame such as {"type": "PING"} appears as
    // just "ping", others in full.
    if (m_name == QLatin1String("stream")) {
        const QString word = frame.isObject() ? firstWordOf(frame.object, {"event", "type", "action"}) : QString();
        if (isPingOrPong(word))
            qCDebug(lcWs).noquote() << word.trimmed().toLower();
        else
            qCDebug(lcWs).noquote() << "📥 WS recv (stream /ws/v1/stream):" << frameLogText(frame);
    }
    Q_EMIT frameReceived(frame);
}

// Answers the oldest outstanding close, whether or not its waiter has timed out. A report with no
// close outstanding is ignored.
void WSService::onClosed() {
    if (!m_closes.isEmpty())
        m_closes.takeFirst()->complete();
}

// With a close outstanding, the loss belongs to a socket already given up. Otherwise an open or
// connecting service goes idle and schedules a reconnect; in other states there is nothing to end.
void WSService::onLost() {
    if (!m_closes.isEmpty())
        return;
    if (m_state == State::open) {
        qCInfo(lcWs).noquote() << "🔌 WS closed (" + m_name + ")";
        endAttempt(State::idle, QStringLiteral("socket_lost"));
        scheduleReconnect();
    } else if (m_state == State::connecting) {
        qCInfo(lcWs).noquote() << "🔌 WS closed (" + m_name + ")";
        failAttempt(QStringLiteral("socket_lost"));
    }
}

void WSService::onConnectFailed(const QString& error) {
    // A report that arrives after connect() has timed out is ignored, as that attempt has already
    // been failed and its retry scheduled.
    if (!m_closes.isEmpty() || m_state != State::connecting)
        return;
    qCInfo(lcWs).noquote() << "❌ WS connect failed (" + m_name + ")";
    failAttempt(error.isEmpty() ? QStringLiteral("connect_failed") : error);
}

} // namespace brakenvale
