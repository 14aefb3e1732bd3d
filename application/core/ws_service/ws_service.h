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

class QThread;
class QTimer;

namespace brakenvale {

class WsCompletion;

// One live WebSocket connection of the application ("market", "stream" or "surveillance").
// The socket lives in a worker of its own thread (WsWorker); this side runs on the UI thread,
// keeps the connection flags, queues what is written while down, and reconnects with back-off.
// Failures never reach callers: they show as isConnected() staying false.
//
// Constructed with the routine that gives the socket URL and the routine that builds the request
// headers; both are asked again at every connect, so an environment change or a refreshed token
// takes effect at the next connect. One instance per connection per engine, shared by the
// supervised connection and the direct users.
class WSService : public QObject {
    Q_OBJECT
public:
    using UrlSource = std::function<QUrl()>;
    using HeaderProvider = std::function<QCoro::Task<WsHeaders>()>;

    using Options = WsServiceOptions;

    WSService(QString name, UrlSource url, HeaderProvider headers, Options options = Options(), QObject* parent = nullptr);
    ~WSService() override;

    const QString& name() const { return m_name; }

    // Opens the socket; completes when the attempt ended. Never fails: a failed attempt
    // schedules a reconnect.
    QCoro::Task<> connect();
    // Posts at once when connected; otherwise symbol subscriptions merge into the pending
    // symbols and everything else is queued (at most 2000, oldest dropped).
    void send(const QJsonObject& message);
    // {"action":"subscribe","symbols":[...]} in batches of at most 50, trimmed and de-duplicated.
    void subscribeToTickers(const QStringList& symbols);
    // Closes the socket; without allowReconnect nothing reconnects until the next connect.
    QCoro::Task<> disconnect(bool allowReconnect = false);
    // Resets the back-off and reconnects with freshly built headers.
    QCoro::Task<> reconnectWithFreshAuth();
    // Ends the service for good; completes when the worker is gone.
    QCoro::Task<> dispose();

    bool isConnected() const { return m_connected; }
    bool isDisposed() const { return m_disposed; }
    // The single connected callback of the direct users; called first on every "open".
    void setOnConnected(std::function<void()> callback) { m_onConnected = std::move(callback); }
    // Listeners called after it on every "open"; never removed.
    void addConnectedListener(std::function<void()> listener) { m_listeners.append(std::move(listener)); }

    // Read by diagnostics and tests.
    qint64 reconnectAttempts() const { return m_attempts; }
    bool reconnectPending() const { return m_reconnectTimer != nullptr; }
    const QStringList& pendingQueue() const { return m_queue; }
    const QStringList& pendingSymbols() const { return m_pendingSymbols; }

Q_SIGNALS:
    // The broadcast message stream: every frame received, decoded by the worker.
    void frameReceived(const brakenvale::WsFrame& frame);
    void reconnectScheduled(std::chrono::milliseconds delay);

private:
    QCoro::Task<bool> startWorker();
    void tearDownWorker();
    void postToWorker(std::function<void(WsWorker*)> command);
    void dropConnectCompletion();
    void flush();
    void scheduleReconnect();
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
    bool m_workerReady = false; // the worker answered: commands can be posted
    QPointer<WsCompletion> m_workerStart;

    bool m_streamClosed = false;
    bool m_disposed = false;
    bool m_connecting = false;
    bool m_connected = false;
    qint64 m_attempts = 0;
    bool m_flushed = false;
    bool m_closedByRequest = false;
    QPointer<WsCompletion> m_connectCompletion;
    bool m_connectPosted = false;
    QList<QPointer<WsCompletion>> m_closeCompletions;
    QTimer* m_reconnectTimer = nullptr;

    QStringList m_queue;
    QStringList m_pendingSymbols; // insertion order
    QSet<QString> m_pendingSymbolSet;

    std::function<void()> m_onConnected;
    QList<std::function<void()>> m_listeners;
};

// A symbol subscription: "action" is "subscribe", "symbols" is a list, and there is no non-empty
// "channels" list (a channel subscription is an ordinary message).
bool isSymbolSubscription(const QJsonObject& message);
// The same shape with "action" "unsubscribe".
bool isSymbolUnsubscription(const QJsonObject& message);
// One message per consecutive slice of at most 50 symbols: {"action": action, "symbols": [...]}.
QList<QJsonObject> symbolMessages(const QString& action, const QStringList& symbols);

} // namespace brakenvale
