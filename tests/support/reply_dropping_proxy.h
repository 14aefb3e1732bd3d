#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

namespace brakenvale::test {

// A loopback HTTP proxy in front of a server (the sandbox) that passes every request and its
// answer through, except the answers a test asks it to lose, cut or hold back: such a request
// reaches the server and is carried out, and as soon as the server answers, the proxy closes the
// client's connection without a byte of the answer (lost), after the answer's head and half its
// body (cut), or never passes the answer on and leaves the connection open until the client gives
// up on it (held back past the client's time-out), as a failing network does.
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
    // The answers to such requests stop after their head and half their body.
    void cutAnswers(const QString& method, const QString& pathPrefix, int times = 1);
    // The answers to such requests never come: the client's connection stays open and silent.
    void holdAnswers(const QString& method, const QString& pathPrefix, int times = 1);
    // Such requests reach the server and are carried out, and once the server answers, the client
    // is given the proxy's own reply of `status` with `body` in its place, as a gateway that gave
    // up on the server answers (an empty body, a line of text, an HTML page).
    void gatewayAnswers(const QString& method, const QString& pathPrefix, int status, const QByteArray& contentType,
                        const QByteArray& body, int times = 1);
    // The next `times` such requests never reach the server: the client's connection is closed
    // once the proxy has read them.
    void loseRequests(const QString& method, const QString& pathPrefix, int times = 1);
    // The next `times` such requests and their answers pass untouched; asked before the calls
    // above, it lets the first of a run of requests through and loses, cuts or holds a later one.
    void passRequests(const QString& method, const QString& pathPrefix, int times = 1);
    // Every request and answer from now on passes, whatever was asked above.
    void clearDrops() { m_drops.clear(); }

    // "METHOD /path" of every request that passed through, in order.
    const QStringList& requests() const { return m_requests; }
    int requestsTo(const QString& method, const QString& pathPrefix) const;
    void clearRequests() { m_requests.clear(); }

    // What becomes of a request or of its answer.
    enum class Fate { passed, requestLost, answerLost, answerCut, answerHeld, answerReplaced };

private:
    struct Link;
    struct Drop {
        QString method;
        QString pathPrefix;
        int remaining;
        Fate fate;
        QByteArray replacement{}; // the whole reply given in the server's place
    };

    void accept();
    void readClient(Link& link);
    const Drop* take(const QString& method, const QString& path);

    quint16 m_upstreamPort;
    QTcpServer m_listener;
    QList<Drop> m_drops;
    QStringList m_requests;
    QList<Link*> m_links;
};

} // namespace brakenvale::test
