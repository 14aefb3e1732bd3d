#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

namespace brakenvale::test {

// A loopback HTTP proxy in front of a server (the sandbox) that passes every request and its
// answer through, except the answers a test asks it to lose: such a request reaches the server
// and is carried out, and as soon as the server answers, the proxy closes the client's
// connection without a byte of the answer (as a dropped network does), after part of it (a
// connection cut mid-answer), or holds the answer back for good (a link that stalls until the
// client gives up).
class ReplyDroppingProxy : public QObject {
    Q_OBJECT
public:
    explicit ReplyDroppingProxy(quint16 upstreamPort, QObject* parent = nullptr);
    ~ReplyDroppingProxy() override;

    bool start();
    QUrl baseUrl() const;

    // The answers to the next `times` requests of `method` whose path starts with `pathPrefix`
    // are lost.
    void dropAnswers(const QString& method, const QString& pathPrefix, int times = 1);
    // The first bytes of such an answer arrive, then the connection is closed.
    void cutAnswers(const QString& method, const QString& pathPrefix, int times = 1);
    // Such an answer is never passed on, and the connection stays open until the client closes it.
    void holdAnswers(const QString& method, const QString& pathPrefix, int times = 1);
    // The next `times` such requests never reach the server: the client's connection is closed
    // once the proxy has read them.
    void loseRequests(const QString& method, const QString& pathPrefix, int times = 1);

    // "METHOD /path" of every request that passed through, in order.
    const QStringList& requests() const { return m_requests; }
    int requestsTo(const QString& method, const QString& pathPrefix) const;
    void clearRequests() { m_requests.clear(); }

private:
    struct Link;
    // What becomes of a request or its answer.
    enum class Loss { none, request, answer, answerCut, answerHeld };
    struct Drop {
        QString method;
        QString pathPrefix;
        int remaining;
        Loss loss;
    };

    void accept();
    void readClient(Link& link);
    // The loss asked for the next request of `method` to `path` (none when no drop matches).
    Loss take(const QString& method, const QString& path);

    quint16 m_upstreamPort;
    QTcpServer m_listener;
    QList<Drop> m_drops;
    QStringList m_requests;
    QList<Link*> m_links;
};

} // namespace brakenvale::test
