#pragma once

#include "core/network/http_wire.h"

#include <QObject>

#include <functional>
#include <memory>

namespace brakenvale {

class HttpCall;
class HttpNetwork;

// A call goes once control is back in the event loop: its end is told from inside the reply's
// own signal, where the caller that awaited it resumes and lets it go.
struct HttpCallRelease {
    void operator()(HttpCall* call) const;
};
using HttpCallHandle = std::unique_ptr<HttpCall, HttpCallRelease>;

// One request in flight over an HttpNetwork, its events as signals (on the thread that started
// it). `done` comes once: when the reply has finished, or on a later turn when the network went
// before it did (then `gone()` holds and nothing of an answer is there).
class HttpCall : public QObject {
    Q_OBJECT
public:
    ~HttpCall() override;

    // What has arrived so far; null once gone.
    QIODevice* body() const { return m_exchange->body(); }
    bool isFinished() const { return m_exchange->isFinished(); }
    bool isRunning() const { return m_exchange->isRunning(); }
    bool gone() const { return m_gone; }
    void abort() { m_exchange->abort(); }
    wire::HttpHead head() const { return m_exchange->head(); }
    wire::HttpError error() const { return m_exchange->error(); }
    QString errorString() const { return m_exchange->errorString(); }

Q_SIGNALS:
    void readyRead();
    void headReceived();
    void downloadProgress(qint64 received, qint64 total);
    void uploadProgress(qint64 sent, qint64 total);
    void done();

private:
    friend class HttpNetwork;
    HttpCall() = default;

    std::unique_ptr<wire::HttpExchange> m_exchange;
    bool m_gone = false;
};

// One engine's HTTP access: the network module's access manager, made at the first request (the
// engines are built at start, before the module may be loaded). Destroying it ends its calls.
class HttpNetwork : public QObject {
public:
    // Where the access comes from: the module's functions, or null with the reason in `failure`.
    using Load = std::function<const wire::HttpFunctions*(QString& failure)>;

    // Over the network module, loaded at the first request.
    explicit HttpNetwork(QObject* parent = nullptr);
    explicit HttpNetwork(Load load, QObject* parent = nullptr);
    ~HttpNetwork() override;

    // The call, or null when the network module cannot be loaded (`failure()` says why; it is
    // not asked for again).
    HttpCallHandle start(wire::HttpRequest request);
    QString failure() const { return m_failure; }

    // The access's own manager (a QNetworkAccessManager), made if it is not yet; null when the
    // module cannot be loaded. For tests that look at the replies in flight.
    QObject* manager();

private:
    wire::HttpAccess* access();

    Load m_load;
    std::unique_ptr<wire::HttpAccess> m_access;
    QString m_failure;
};

// The text a request that could not be sent gives: the network module's failure.
QString httpUnavailableText(const QString& failure);

} // namespace brakenvale
