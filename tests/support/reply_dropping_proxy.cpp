/*
 * Relays HTTP between a client and a server on the loopback, and spoils chosen answers on the way.
 * Accepting a client pairs it with its own upstream socket in a link that lives until the proxy is
 * destroyed. The client side cuts the byte stream into whole requests, logs each one and looks up
 * its fate among the queued rules; the upstream side acts on that fate once answer bytes arrive. A
 * rule therefore counts only if it is queued before its request has been read whole.
 */
#include "tests/support/reply_dropping_proxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include <utility>

namespace brakenvale::test {

struct ReplyDroppingProxy::Link {
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    QByteArray fromClient; // bytes of the request being read
    QByteArray toUpstream; // held until the upstream connection is up
    // Never set back to passed: every other fate stored here ends the upstream connection at its
    // answer.
    Fate answer = Fate::passed;
    QByteArray heldAnswer;  // a cut answer's bytes until its head is whole
    QByteArray replacement; // what a replaced answer's client is given
};

ReplyDroppingProxy::ReplyDroppingProxy(quint16 upstreamPort, QObject* parent)
    : QObject(parent), m_upstreamPort(upstreamPort) {
    connect(&m_listener, &QTcpServer::newConnection, this, &ReplyDroppingProxy::accept);
}

ReplyDroppingProxy::~ReplyDroppingProxy() {
    for (Link* link : m_links) {
        // Both sockets are aborted before the link is deleted, because abort() can emit
        // disconnected at once and the handlers still read the link.
        if (link->client)
            link->client->abort();
        if (link->upstream)
            link->upstream->abort();
        delete link;
    }
}

bool ReplyDroppingProxy::start() {
    // Port 0 lets the system pick a free port, so baseUrl() has a usable port only after this has
    // succeeded.
    return m_listener.listen(QHostAddress::LocalHost, 0);
}

QUrl ReplyDroppingProxy::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_listener.serverPort()));
}

void ReplyDroppingProxy::dropAnswers(const QString& method, const QString& pathPrefix, int times) {
    m_drops.append(Drop{method, pathPrefix, times, Fate::answerLost});
}

void ReplyDroppingProxy::cutAnswers(const QString& method, const QString& pathPrefix, int times) {
    m_drops.append(Drop{method, pathPrefix, times, Fate::answerCut});
}

void ReplyDroppingProxy::holdAnswers(const QString& method, const QString& pathPrefix, int times) {
    m_drops.append(Drop{method, pathPrefix, times, Fate::answerHeld});
}

void ReplyDroppingProxy::gatewayAnswers(const QString& method, const QString& pathPrefix, int status,
                                        const QByteArray& contentType, const QByteArray& body, int times) {
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " Gateway\r\n";
    if (!contentType.isEmpty())
        reply += "Content-Type: " + contentType + "\r\n";
    // The length counts the body's bytes: "busy" gives "Content-Length: 4". "Connection: close"
    // agrees with the proxy closing the client once the reply is written.
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    m_drops.append(Drop{method, pathPrefix, times, Fate::answerReplaced, reply});
}

void ReplyDroppingProxy::passRequests(const QString& method, const QString& pathPrefix, int times) {
    m_drops.append(Drop{method, pathPrefix, times, Fate::passed});
}

void ReplyDroppingProxy::loseRequests(const QString& method, const QString& pathPrefix, int times) {
    m_drops.append(Drop{method, pathPrefix, times, Fate::requestLost});
}

int ReplyDroppingProxy::requestsTo(const QString& method, const QString& pathPrefix) const {
    int count = 0;
    for (const QString& line : m_requests)
        if (line.startsWith(method + u' ' + pathPrefix))
            ++count;
    return count;
}

// The first rule in queue order that matches and has uses left wins, and loses one use. With a
// pass rule and then a drop rule, each for one GET of "/a", the first GET passes, the second loses
// its answer and the third finds no rule. Spent rules stay in the list and are skipped. The
// pointer returned leads into the list, so use it before the rules change.
const ReplyDroppingProxy::Drop* ReplyDroppingProxy::take(const QString& method, const QString& path) {
    for (Drop& drop : m_drops) {
        if (drop.remaining > 0 && drop.method == method && path.startsWith(drop.pathPrefix)) {
            --drop.remaining;
            return &drop;
        }
    }
    return nullptr;
}

void ReplyDroppingProxy::accept() {
    while (QTcpSocket* client = m_listener.nextPendingConnection()) {
        auto* link = new Link;
        m_links.append(link);
        link->client = client;
        // The listener is the parent of the sockets it hands out; under the proxy they no longer
        // go when the listener does.
        client->setParent(this);
        auto* upstream = new QTcpSocket(this);
        link->upstream = upstream;
        connect(upstream, &QTcpSocket::connected, this, [link] {
            // Sends what was read from the client while this connection was still being made, and
            // empties the buffer so that it goes out once.
            if (link->upstream && !link->toUpstream.isEmpty())
                link->upstream->write(std::exchange(link->toUpstream, {}));
        });
        connect(upstream, &QTcpSocket::readyRead, this, [link] {
            const QByteArray answer = link->upstream->readAll();
            if (!link->client)
                return;
            switch (link->answer) {
            case Fate::passed:
            case Fate::requestLost:
                link->client->write(answer);
                return;
            case Fate::answerLost: // the request was carried out; its answer never arrives
                link->client->abort();
                link->upstream->abort();
                return;
            case Fate::answerHeld: // nor does this one, and the client is left waiting for it
                link->upstream->abort();
                return;
            case Fate::answerReplaced: // the request was carried out; a gateway's reply comes instead
                link->client->write(link->replacement);
                link->client->disconnectFromHost(); // once the bytes written are sent
                link->upstream->abort();
                return;
            case Fate::answerCut: {
                link->heldAnswer += answer;
                const qsizetype headEnd = link->heldAnswer.indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                // Half is taken of the body bytes received so far, not of the announced length.
                // With headEnd 96 and 141 bytes held, body is 41, and 100 + 20 = 120 bytes go to
                // the client.
                const qsizetype body = link->heldAnswer.size() - headEnd - 4;
                link->client->write(link->heldAnswer.left(headEnd + 4 + body / 2));
                link->client->disconnectFromHost(); // once the bytes written are sent
                link->upstream->abort();
                return;
            }
            }
        });
        connect(upstream, &QTcpSocket::disconnected, this, [link] {
            // Without the held case left out, the abort of the upstream above would close the
            // client that is meant to go on waiting.
            if (link->client && link->answer != Fate::answerHeld)
                link->client->disconnectFromHost();
        });
        connect(client, &QTcpSocket::readyRead, this, [this, link] { readClient(*link); });
        connect(client, &QTcpSocket::disconnected, this, [link] {
            if (link->upstream)
                link->upstream->disconnectFromHost();
        });
        upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
    }
}

void ReplyDroppingProxy::readClient(Link& link) {
    link.fromClient += link.client->readAll();
    // One read may bring part of a request or several at once, so whole ones are taken until the
    // rest is incomplete, which stays buffered for the next read.
    for (;;) {
        const qsizetype headEnd = link.fromClient.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = link.fromClient.left(headEnd);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-length:"))
                length = trimmed.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n": a head of 60 bytes with "Content-Length: 5" makes
        // 69. Without that header the length stays 0 and the request ends with its head.
        const qsizetype total = headEnd + 4 + length;
        if (link.fromClient.size() < total)
            return;
        const QByteArray request = link.fromClient.left(total);
        link.fromClient.remove(0, total);
        const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
        const QString method = QString::fromLatin1(first.value(0));
        const QString path = QString::fromLatin1(first.value(1));
        // Logged before the fate is known, so requestsTo() also counts requests that are then
        // lost.
        m_requests.append(method + u' ' + path);
        const Drop* drop = take(method, path);
        const Fate fate = drop ? drop->fate : Fate::passed;
        if (fate == Fate::requestLost) {
            link.client->abort();
            if (link.upstream)
                link.upstream->abort();
            return;
        }
        // Stored before the request is forwarded, so the answer's handler finds it. A fate other
        // than passed comes only from a rule, so drop is not null here.
        if (fate != Fate::passed) {
            link.answer = fate;
            link.replacement = drop->replacement;
        }
        if (link.upstream && link.upstream->state() == QAbstractSocket::ConnectedState)
            link.upstream->write(request);
        else
            link.toUpstream += request;
    }
}

} // namespace brakenvale::test
