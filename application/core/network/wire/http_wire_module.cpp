#include "core/network/wire/environment_proxy.h"
#include "core/network/wire/wire_parts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <algorithm>
#include <cstring>
#include <utility>

namespace brakenvale::wire {

namespace {

#define BV_SAME_ERROR(ours, qt) static_assert(int(HttpError::ours) == int(QNetworkReply::qt))
BV_SAME_ERROR(none, NoError);
BV_SAME_ERROR(connectionRefused, ConnectionRefusedError);
BV_SAME_ERROR(remoteHostClosed, RemoteHostClosedError);
BV_SAME_ERROR(hostNotFound, HostNotFoundError);
BV_SAME_ERROR(timeout, TimeoutError);
BV_SAME_ERROR(operationCanceled, OperationCanceledError);
BV_SAME_ERROR(sslHandshakeFailed, SslHandshakeFailedError);
BV_SAME_ERROR(temporaryNetworkFailure, TemporaryNetworkFailureError);
BV_SAME_ERROR(networkSessionFailed, NetworkSessionFailedError);
BV_SAME_ERROR(backgroundRequestNotAllowed, BackgroundRequestNotAllowedError);
BV_SAME_ERROR(tooManyRedirects, TooManyRedirectsError);
BV_SAME_ERROR(insecureRedirect, InsecureRedirectError);
BV_SAME_ERROR(unknownNetwork, UnknownNetworkError);
BV_SAME_ERROR(proxyConnectionRefused, ProxyConnectionRefusedError);
BV_SAME_ERROR(proxyConnectionClosed, ProxyConnectionClosedError);
BV_SAME_ERROR(proxyNotFound, ProxyNotFoundError);
BV_SAME_ERROR(proxyTimeout, ProxyTimeoutError);
BV_SAME_ERROR(proxyAuthenticationRequired, ProxyAuthenticationRequiredError);
BV_SAME_ERROR(unknownProxy, UnknownProxyError);
BV_SAME_ERROR(contentAccessDenied, ContentAccessDenied);
BV_SAME_ERROR(contentOperationNotPermitted, ContentOperationNotPermittedError);
BV_SAME_ERROR(contentNotFound, ContentNotFoundError);
BV_SAME_ERROR(authenticationRequired, AuthenticationRequiredError);
BV_SAME_ERROR(contentReSend, ContentReSendError);
BV_SAME_ERROR(contentConflict, ContentConflictError);
BV_SAME_ERROR(contentGone, ContentGoneError);
BV_SAME_ERROR(unknownContent, UnknownContentError);
BV_SAME_ERROR(protocolUnknown, ProtocolUnknownError);
BV_SAME_ERROR(protocolInvalidOperation, ProtocolInvalidOperationError);
BV_SAME_ERROR(protocolFailure, ProtocolFailure);
BV_SAME_ERROR(internalServer, InternalServerError);
BV_SAME_ERROR(operationNotImplemented, OperationNotImplementedError);
BV_SAME_ERROR(serviceUnavailable, ServiceUnavailableError);
BV_SAME_ERROR(unknownServer, UnknownServerError);
#undef BV_SAME_ERROR

// A request body that can be read once and never rewound. Qt's HTTP stack sends a request again
// on a fresh connection when the first closed without an answer, rewinding the body first; a
// request that acts must not be carried out twice, so its body refuses the rewind and the reply
// ends with ContentReSendError instead.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray bytes, QObject* parent) : QIODevice(parent), m_bytes(std::move(bytes)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_bytes.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* data, qint64 size) override {
        const qint64 n = std::min<qint64>(size, m_bytes.size() - m_read);
        if (n <= 0)
            return m_read >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

class Exchange final : public HttpExchange {
public:
    Exchange(QNetworkReply* reply, HttpEvents events) : m_reply(reply), m_events(std::move(events)) {
        const auto tell = [](const std::function<void()>& event) {
            if (event)
                event();
        };
        QObject::connect(reply, &QIODevice::readyRead, &m_context, [this, tell] { tell(m_events.readyRead); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context,
                         [this, tell] { tell(m_events.headReceived); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, &m_context, [this](qint64 done, qint64 total) {
            if (m_events.downloadProgress)
                m_events.downloadProgress(done, total);
        });
        QObject::connect(reply, &QNetworkReply::uploadProgress, &m_context, [this](qint64 done, qint64 total) {
            if (m_events.uploadProgress)
                m_events.uploadProgress(done, total);
        });
        QObject::connect(reply, &QNetworkReply::finished, &m_context, [this, tell] {
            m_finished = true;
            tell(m_events.finished);
        });
        QObject::connect(reply, &QObject::destroyed, &m_context, [this, tell] {
            if (!m_finished)
                tell(m_events.gone);
        });
    }

    ~Exchange() override {
        if (!m_reply)
            return;
        QNetworkReply* reply = m_reply.data();
        if (reply->isFinished())
            reply->deleteLater();
        else
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

    QIODevice* body() override { return m_reply.data(); }
    bool isFinished() const override { return !m_reply || m_reply->isFinished(); }
    bool isRunning() const override { return m_reply && m_reply->isRunning(); }
    void abort() override {
        if (m_reply)
            m_reply->abort();
    }
    HttpHead head() const override {
        HttpHead head;
        if (!m_reply)
            return head;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        head.statusValid = status.isValid();
        head.status = status.toInt();
        head.reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        head.redirectTarget = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        for (const auto& [name, value] : m_reply->rawHeaderPairs())
            head.headers.append({name, value});
        bool known = false;
        const qlonglong length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            head.contentLength = length;
        return head;
    }
    HttpError error() const override {
        return m_reply ? HttpError(int(m_reply->error())) : HttpError::operationCanceled;
    }
    QString errorString() const override { return m_reply ? m_reply->errorString() : QString(); }

private:
    QPointer<QNetworkReply> m_reply;
    HttpEvents m_events;
    bool m_finished = false;
    // The receiver of every connection to the reply: they end with the exchange.
    QObject m_context;
};

class Access final : public HttpAccess {
public:
    Access() {
        // Every request's proxy is answered at once (the manager takes the factory).
        m_manager.setProxyFactory(new EnvironmentProxyFactory);
    }

    HttpExchange* send(HttpRequest in, HttpEvents events) override {
        QNetworkRequest request{in.url};
        for (const auto& [name, value] : in.headers)
            request.setRawHeader(name, value);
        if (in.transferTimeoutMs)
            request.setTransferTimeout(*in.transferTimeoutMs);
        if (in.extraAuthoritiesPem)
            request.setSslConfiguration(verifying(*in.extraAuthoritiesPem));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = nullptr;
        switch (in.body) {
        case HttpRequest::Body::oneShot: {
            request.setHeader(QNetworkRequest::ContentLengthHeader, in.bodyBytes.size());
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            auto* body = new OneShotBody(std::move(in.bodyBytes), nullptr);
            reply = m_manager.sendCustomRequest(request, in.method, body);
            body->setParent(reply);
            break;
        }
        case HttpRequest::Body::bytes:
            reply = m_manager.sendCustomRequest(request, in.method, in.bodyBytes);
            break;
        case HttpRequest::Body::none:
            reply = m_manager.sendCustomRequest(request, in.method);
            break;
        }
        return new Exchange(reply, std::move(events));
    }

    QObject* manager() override { return &m_manager; }

private:
    // The system's configuration with the extra authorities added, peer verification on; made
    // again only when the authorities change.
    const QSslConfiguration& verifying(const QByteArray& pem) {
        if (!m_verifying || pem != m_verifyingPem) {
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            const QList<QSslCertificate> extra = QSslCertificate::fromData(pem, QSsl::Pem);
            if (!extra.isEmpty())
                configuration.addCaCertificates(extra);
            configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
            m_verifying = std::move(configuration);
            m_verifyingPem = pem;
        }
        return *m_verifying;
    }

    QNetworkAccessManager m_manager;
    std::optional<QSslConfiguration> m_verifying;
    QByteArray m_verifyingPem;
};

HttpAccess* makeAccess() {
    return new Access;
}

} // namespace

HttpFunctions httpFunctions() {
    return HttpFunctions{.makeAccess = &makeAccess};
}

} // namespace brakenvale::wire
