#pragma once

#include "core/ws_service/ws_frame.h"
#include "core/ws_service/ws_options.h"
#include "core/ws_service/ws_worker.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <memory>

class QThread;
class QTimer;

namespace brakenvale {

class WsCompletion;

// One live WebSocket connection of the application ("market", "stream" or "surveillance").
// The socket lives in a worker of its own thread (WsWorker); this side runs on the UI thread,
// keeps the connection state, queues what is written while down, and reconnects with back-off.
// Failures never reach callers: they show as isConnected() staying false.
//
// Constructed with the routine that gives the socket URL and the routine that builds the request
// headers; both are asked again at every connect, so an environment change or a refreshed token
// takes effect at the next connect. One instance per connection per engine, shared by the
// supervised connection and the direct users.
//
// Every connect attempt has an id. Whatever ends the attempt in flight (its "open" or failure, a
// disconnect, dispose, the worker's exit) moves the id on, and every step of an attempt that
// resumes after a wait checks that its id is still current: the headers of an ended attempt are
// never posted, and a late report of its socket is dropped while the close that ended it
// (answered in order by the worker) is still outstanding.
class WSService : public QObject {
    Q_OBJECT
public:
    using UrlSource = std::function<QUrl()>;
    using HeaderProvider = std::function<QCoro::Task<WsHeaders>()>;

    using Options = WsServiceOptions;

    enum class State {
        idle,            // no socket and no attempt (a reconnect may be pending)
        starting,        // an attempt starts the worker, closes the old socket, builds the headers
        connecting,      // the attempt's "connect" is posted; waiting for "open"
        open,            // connected
        closing,         // a disconnect that allows reconnecting waits for "closed"
        closedByRequest, // disconnected without permission to reconnect; only connect leaves it
        disposed,        // final
    };

    WSService(QString name, UrlSource url, HeaderProvider headers, Options options = Options(), QObject* parent = nullptr);
    ~WSService() override;

    const QString& name() const { return m_name; }

    // Opens the socket; completes when the attempt ended. Never fails: a failed attempt
    // schedules a reconnect. A call while an attempt is in flight waits for that attempt.
    QCoro::Task<> connect();
    // Posts at once when connected; otherwise symbol subscriptions merge into the pending
    // symbols and everything else is queued (at most 2000, oldest dropped).
    void send(const QJsonObject& message);
    // {"action":"subscribe","symbols":[...]} in batches of at most 50, trimmed and de-duplicated.
    void subscribeToTickers(const QStringList& symbols);
    // Closes the socket and ends the attempt in flight at once (its connect returns); without
    // allowReconnect nothing reconnects until the next connect.
    QCoro::Task<> disconnect(bool allowReconnect = false);
    // Resets the back-off and reconnects with freshly built headers.
    QCoro::Task<> reconnectWithFreshAuth();
    // Ends the service for good and closes the message stream; completes when the worker is gone.
    QCoro::Task<> dispose();

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::open; }
    bool isDisposed() const { return m_state == State::disposed; }
    // The single connected callback of the direct users; called first on every "open".
    void setOnConnected(std::function<void()> callback) { m_onConnected = std::move(callback); }
    // Listeners called after it on every "open"; never removed.
    void addConnectedListener(std::function<void()> listener) { m_listeners.append(std::move(listener)); }

    // Read by diagnostics and tests.
    qint64 reconnectAttempts() const { return m_attempts; }
    bool reconnectPending() const { return m_reconnectTimer != nullptr; }
    const QStringList& pendingQueue() const { return m_queue; }
    const QStringList& pendingSymbols() const { return m_pendingSymbols; }
    // The worker's thread while a worker runs (tests end it to see the service recover).
    QThread* workerThread() const { return m_thread; }

Q_SIGNALS:
    // The broadcast message stream: every frame received, decoded by the worker.
    void frameReceived(const brakenvale::WsFrame& frame);
    void reconnectScheduled(std::chrono::milliseconds delay);

private:
    bool workerReady() const { return m_worker && !m_workerStart; }
    bool attemptInFlight() const { return m_state == State::starting || m_state == State::connecting; }
    QCoro::Task<bool> startWorker();
    void tearDownWorker(bool threadFinished);
    void postToWorker(std::function<void(WsWorker*)> command);
    std::shared_ptr<WsCompletion> postClose();
    QCoro::Task<> closeSocket();
    void endAttempt(State next, const QString& reason);
    void failAttempt(const QString& error);
    void flush();
    void scheduleReconnect();
    void cancelReconnect();
    void addPendingSymbols(const QJsonArray& symbols);

    void onOpened();
    void onFrames(const WsFrameBatch& frames);
    void onFrame(const WsFrame& frame);
    void onClosed();
    void onLost();
    void onConnectFailed(const QString& error);
    void onWorkerExited();

    UrlSource m_urlSource;
    QString m_name;
    HeaderProvider m_headers;
    WsTimings m_timings;
    RandomSource m_random;

    QThread* m_thread = nullptr;
    QPointer<WsWorker> m_worker;
    std::shared_ptr<WsFrameBatchPool> m_framePool; // the worker's, where batches go back; or none
    std::shared_ptr<WsCompletion> m_workerStart; // while the worker has not reported ready

    State m_state = State::idle;
    quint64 m_attempt = 0;                              // the attempt in flight, or the last one
    std::shared_ptr<WsCompletion> m_connectCompletion; // of the attempt in flight
    // One per "close" posted, answered in order by "closed"; while any is outstanding, the
    // worker's reports belong to a socket that was closed after them.
    QList<std::shared_ptr<WsCompletion>> m_closes;
    qint64 m_attempts = 0;
    QTimer* m_reconnectTimer = nullptr;

    QStringList m_queue;
    QStringList m_pendingSymbols; // insertion order
    QSet<QString> m_pendingSymbolSet;

    std::function<void()> m_onConnected;
    QList<std::function<void()>> m_listeners;
};

// The compact JSON text of a message, as it is written to the socket and kept in queues.
QString compactJson(const QJsonObject& message);
// The value of the first of `keys` that `object` holds (not null), as text; empty when none.
QString firstWordOf(const QJsonObject& object, std::initializer_list<const char*> keys);
// "ping" or "pong", ignoring surrounding blanks and letter case.
bool isPingOrPong(const QString& word);

// A symbol subscription: "action" is "subscribe", "symbols" is a list, and there is no non-empty
// "channels" list (a channel subscription is an ordinary message).
bool isSymbolSubscription(const QJsonObject& message);
// The same shape with "action" "unsubscribe".
bool isSymbolUnsubscription(const QJsonObject& message);
// One message per consecutive slice of at most 50 symbols: {"action": action, "symbols": [...]}.
QList<QJsonObject> symbolMessages(const QString& action, const QStringList& symbols);

} // namespace brakenvale
