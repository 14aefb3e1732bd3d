#include "core/network/http_network.h"

#include "core/network/network_wire.h"

namespace brakenvale {

HttpCall::~HttpCall() = default;

void HttpCallRelease::operator()(HttpCall* call) const {
    call->deleteLater();
}

namespace {

const wire::HttpFunctions* moduleFunctions(QString& failure) {
    const wire::Functions* functions = wire::networkFunctions();
    if (!functions)
        failure = wire::networkModuleFailure();
    return functions ? &functions->http : nullptr;
}

} // namespace

HttpNetwork::HttpNetwork(QObject* parent) : HttpNetwork(&moduleFunctions, parent) {}

HttpNetwork::HttpNetwork(Load load, QObject* parent) : QObject(parent), m_load(std::move(load)) {}

HttpNetwork::~HttpNetwork() = default;

wire::HttpAccess* HttpNetwork::access() {
    if (m_access || !m_failure.isEmpty())
        return m_access.get();
    QString failure;
    const wire::HttpFunctions* functions = m_load(failure);
    if (!functions || !functions->makeAccess) {
        m_failure = functions ? QStringLiteral("it makes no HTTP access") : failure;
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("no reason was given");
        return nullptr;
    }
    m_access.reset(functions->makeAccess());
    return m_access.get();
}

QObject* HttpNetwork::manager() {
    wire::HttpAccess* made = access();
    return made ? made->manager() : nullptr;
}

HttpCallHandle HttpNetwork::start(wire::HttpRequest request) {
    wire::HttpAccess* made = access();
    if (!made)
        return nullptr;
    HttpCallHandle call(new HttpCall);
    HttpCall* const self = call.get();
    wire::HttpEvents events;
    events.readyRead = [self] { Q_EMIT self->readyRead(); };
    events.headReceived = [self] { Q_EMIT self->headReceived(); };
    events.downloadProgress = [self](qint64 received, qint64 total) { Q_EMIT self->downloadProgress(received, total); };
    events.uploadProgress = [self](qint64 sent, qint64 total) { Q_EMIT self->uploadProgress(sent, total); };
    events.finished = [self] { Q_EMIT self->done(); };
    // Told from inside the access's own destruction: the waiting caller hears of it on a later
    // turn, when whatever held the access is no longer half destroyed.
    events.gone = [self] {
        self->m_gone = true;
        QMetaObject::invokeMethod(
            self, [self] { Q_EMIT self->done(); }, Qt::QueuedConnection);
    };
    call->m_exchange.reset(made->send(std::move(request), std::move(events)));
    return call;
}

QString httpUnavailableText(const QString& failure) {
    return QStringLiteral("Could not load the network module: ") + failure;
}

} // namespace brakenvale
