/*
 * Makes a certificate authority and a server certificate with the openssl tool, serves HTTPS with
 * them on loopback and asks the same address twice. The first request fails because the layer does
 * not know the authority; once the authority's certificate is in the configuration and the layer
 * is rebuilt, the same server is answered for. Where openssl is not found the test is skipped.
 */
#include "tests/core/request/request_test_support.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QStandardPaths>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// A certificate authority and a server certificate for 127.0.0.1, made for this test run.
struct TestPki {
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey key;
    QString error;
};

// Runs openssl three times, each step using the files of those before: the authority, the server's
// signing request, then the certificate signed by the authority. The files go with the temporary
// directory on return, so they are read into the result first. What a failed step wrote to its
// error output is gathered in `error`.
TestPki makePki() {
    TestPki pki;
    QTemporaryDir dir;
    const auto run = [&](const QStringList& arguments) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
            pki.error += QString::fromUtf8(openssl.readAllStandardError());
    };
    // The -nodes option leaves the private keys without a passphrase, so openssl does not stop to
    // ask for one and the key file can be read back without it.
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The -x509 option makes this certificate sign itself; the CA:TRUE and keyCertSign extensions
    // are what allow it to sign the server's.
    run(QStringList{"req", "-x509"} + ec +
        QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Brakenvale Test CA", "-addext",
                    "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    run(QStringList{"req"} + ec + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
    QFile ext(dir.filePath("ext.cnf"));
    ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    ext.close();
    run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
         "server.pem", "-days", "2", "-extfile", "ext.cnf"});
    const auto read = [&](const char* name) {
        QFile file(dir.filePath(QLatin1String(name)));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    pki.ca = QSslCertificate(read("ca.pem"));
    pki.server = QSslCertificate(read("server.pem"));
    // QSslKey has to be told the algorithm, which must match the "ec" keys made above; with
    // another one the key would come out null.
    pki.key = QSslKey(read("server.key"), QSsl::Ec);
    return pki;
}

// A one-route HTTPS server on loopback: every request gets a small JSON answer.
class TlsServer : public QTcpServer {
public:
    explicit TlsServer(TestPki pki) : m_pki(std::move(pki)) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        // The socket takes over the accepted descriptor before anything else, and the certificate
        // and key are in place before the handshake starts on the last line.
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_pki.server);
        socket->setPrivateKey(m_pki.key);
        connect(socket, &QSslSocket::readyRead, socket, [socket] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            // Content-Length counts the 11 bytes of {"ok":true}, so the two have to change
            // together.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                          "Connection: close\r\n\r\n{\"ok\":true}");
            // The connection closes only after the pending reply has been written out.
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    TestPki m_pki;
};

class TlsTest : public RequestLayerFixture {};

TEST_F(TlsTest, TheServerIsTrustedOnlyThroughTheConfiguredAuthority) {
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    const TestPki pki = makePki();
    ASSERT_TRUE(pki.error.isEmpty()) << pki.error.toStdString();
    ASSERT_FALSE(pki.ca.isNull());
    TlsServer tls(pki);
    ASSERT_TRUE(tls.listen(QHostAddress::LocalHost));
    // The port is the one the system picked in listen(), so the address can only be put together
    // after it.
    const QString target = QStringLiteral("https://127.0.0.1:%1/api/v1/health").arg(tls.serverPort());

    LogCapture log(QStringLiteral("API"));
    const auto untrusted = runTask(api().getApi(target));
    // Status 0 stands for a request that got no HTTP reply, as here, where the handshake failed.
    EXPECT_EQ(untrusted->statusCode, 0);
    EXPECT_EQ(untrusted->data.toObject().value("error").toString(),
              QStringLiteral("Secure connection could not be established."));
    EXPECT_TRUE(log.containsText(QStringLiteral("→ tls handshake (")));

    config.extraCaCertificates = pki.ca.toPem();
    // The server and the address stay as they were, so only the added authority can account for
    // the different outcome.
    build();
    const auto trusted = runTask(api().getApi(target));
    EXPECT_EQ(trusted->statusCode, 200);
    EXPECT_TRUE(trusted->data.toObject().value("ok").toBool());
}

} // namespace
} // namespace brakenvale::test
