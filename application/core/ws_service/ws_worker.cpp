#include "core/ws_service/ws_worker.h"

#include "core/ws_service/ws_logging.h"

#include <QNetworkRequest>
#include <QThread>
#include <QWebSocket>

namespace brakenvale {

namespace {

// A batch is handed over at the latest when it holds this many frames, so that a socket that
// never pauses still reports steadily.
constexpr qsizetype kWsBatchLimit = 4096;
// Texts go to the decoding thread in smaller batches, so that it starts on the first frames of a
// long read while this thread still takes the rest off the socket.
constexpr qsizetype kWsTextBatchLimit = 512;

bool readsPriceTicks(const QString& name) {
    return name == QLatin1String("market");
}

WsFrameReader::Mode frameReaderMode(const QString& name) {
    return readsPriceTicks(name) ? WsFrameReader::Mode::priceTicks : WsFrameReader::Mode::frames;
}

} // namespace

WsWorker::WsWorker(QString name, WsTimings timings)
    : m_name(std::move(name)), m_timings(timings), m_reader(frameReaderMode(m_name)),
      m_framePool(readsPriceTicks(m_name) ? std::make_shared<WsFrameBatchPool>() : nullptr),
      m_handshakeTimer(new QTimer(this)), m_connectionTimer(new QTimer(this)), m_pingTimer(new QTimer(this)) {
    m_handshakeTimer->setSingleShot(true);
    m_connectionTimer->setSingleShot(true);
    QObject::connect(m_pingTimer, &QTimer::timeout, this, &WsWorker::sendPing);
}

WsWorker::~WsWorker() {
    // The socket is a child and goes with the worker; it must not report into a dying object.
    if (m_socket)
        m_socket->disconnect(this);
    releaseDecoder();
}

void WsWorker::start() {
    m_network = WsNetworkSettings::fromProcessEnvironment();
    if (readsPriceTicks(m_name) && !m_decoder) {
        // Delivered on the decoding threads, one batch at a time in the order posted: the signal is
        // queued to the service's thread.
        m_decoder = std::make_unique<WsFrameDecoder>(
            m_name, WsFrameReader::Mode::priceTicks, [this](WsFrameBatch frames) { Q_EMIT framesReceived(frames); },
            m_framePool, WsFrameDecoder::kMaxThreads);
    }
    // The worker itself is deleted on the UI thread once its thread has ended; what holds timers
    // (its own, a socket still closing, Qt's timers inside a socket) goes here, on the thread
    // that started them, as the last thing the thread does before its final deferred deletions.
    QObject::connect(QThread::currentThread(), &QThread::finished, this, &WsWorker::releaseOnThreadEnd,
                     Qt::DirectConnection);
    Q_EMIT ready();
}

// Ends the decoding thread; what it had not read yet is dropped, as the socket's frames are.
void WsWorker::releaseDecoder() {
    m_decoder.reset();
    m_texts = WsTextBatch();
    m_staged = WsTextBatch::Staged();
}

void WsWorker::releaseOnThreadEnd() {
    releaseDecoder();
    ++m_generation;
    m_open = false;
    m_socket = nullptr;
    m_handshakeTimer = nullptr;
    m_connectionTimer = nullptr;
    m_pingTimer = nullptr;
    const QObjectList owned = children();
    for (QObject* child : owned) {
        child->disconnect(this);
        delete child;
    }
}

void WsWorker::tearDown() {
    flushFrames();
    // Every frame of this socket reaches the service before the report that follows.
    if (m_decoder)
        m_decoder->drain();
    m_handshakeTimer->stop();
    m_connectionTimer->stop();
    m_pingTimer->stop();
    m_handshakeTimer->disconnect(this);
    m_connectionTimer->disconnect(this);
    m_open = false;
    m_pongPending = false;
    QWebSocket* socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    // Nothing of this socket reports any more; it closes with 1000 and is aborted when the
    // peer does not answer within the tear-down limit.
    socket->disconnect(this);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(m_timings.teardown, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->close(QWebSocketProtocol::CloseCodeNormal);
}

void WsWorker::connectTo(const QUrl& url, const WsHeaders& headers) {
    const quint64 generation = ++m_generation;
    tearDown();

    QNetworkRequest request(url);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());

    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    m_network.applyTo(*socket, url);
    // The opening request is written once the TCP (and TLS) connection stands: that ends the
    // connection limit; the handshake limit runs on.
    QObject::connect(socket, &QWebSocket::bytesWritten, this, [this, generation] {
        if (generation == m_generation)
            m_connectionTimer->stop();
    });
    QObject::connect(socket, &QWebSocket::connected, this, [this, generation] {
        if (generation != m_generation)
            return;
        m_handshakeTimer->stop();
        m_connectionTimer->stop();
        m_open = true;
        m_pongPending = false;
        m_pingTimer->start(m_timings.ping);
        Q_EMIT opened();
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, generation](const QString& text) { handleText(generation, text); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [this, generation](const QByteArray& data) {
        // Malformed UTF-8 becomes replacement characters.
        handleText(generation, QString::fromUtf8(data));
    });
    QObject::connect(socket, &QWebSocket::pong, this, [this] { m_pongPending = false; });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, generation, socket](QAbstractSocket::SocketError) {
        const QString error = socket->errorString();
        if (m_open) {
            qCWarning(lcWs).noquote() << "worker stream error (" << m_name << "):" << error;
            loseSocket(generation);
        } else {
            failAttempt(generation, error);
        }
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, generation, socket] {
        if (m_open)
            loseSocket(generation);
        else
            failAttempt(generation, socket->closeReason().isEmpty() ? QStringLiteral("socket closed during handshake")
                                                                    : socket->closeReason());
    });
    QObject::connect(m_handshakeTimer, &QTimer::timeout, this, [this, generation] {
        failAttempt(generation, QStringLiteral("opening handshake timed out"));
    });
    QObject::connect(m_connectionTimer, &QTimer::timeout, this, [this, generation] {
        failAttempt(generation, QStringLiteral("connection timed out"));
    });
    m_handshakeTimer->start(m_timings.handshake);
    m_connectionTimer->start(std::min(m_timings.connection, m_timings.handshake));
    socket->open(request);
}

void WsWorker::handleText(quint64 generation, const QString& text) {
    if (generation != m_generation)
        return;
    qsizetype waiting = 0;
    if (m_decoder) {
        m_texts.appendStaged(text, m_staged);
        waiting = m_texts.size() + m_staged.ends.size();
    } else {
        m_batch.append(m_reader.read(text));
        waiting = m_batch.size();
    }
    if (waiting >= (m_decoder ? kWsTextBatchLimit : kWsBatchLimit)) {
        flushFrames();
        return;
    }
    // The socket hands over every frame of one read before this runs.
    if (!m_flushPosted) {
        m_flushPosted = true;
        QMetaObject::invokeMethod(this, &WsWorker::flushFrames, Qt::QueuedConnection);
    }
}

void WsWorker::flushFrames() {
    m_flushPosted = false;
    if (m_decoder)
        m_texts.takeStaged(m_staged);
    if (m_decoder && !m_texts.isEmpty()) {
        // The next batch starts with at least the room this one took: a steady stream fills it
        // without growing it step by step.
        const qsizetype bytes = m_texts.bytes.size();
        const qsizetype frames = m_texts.size();
        m_decoder->post(std::exchange(m_texts, m_decoder->emptyBatch()));
        m_texts.bytes.reserve(bytes);
        m_texts.ends.reserve(frames);
    }
    if (m_batch.isEmpty())
        return;
    Q_EMIT framesReceived(std::exchange(m_batch, WsFrameBatch()));
}

void WsWorker::failAttempt(quint64 generation, const QString& error) {
    if (generation != m_generation || m_open)
        return;
    qCInfo(lcWs).noquote() << "worker connect failure (" << m_name << "):" << error;
    tearDown();
    Q_EMIT connectFailed(error);
}

void WsWorker::loseSocket(quint64 generation) {
    if (generation != m_generation || !m_open)
        return;
    tearDown();
    Q_EMIT lost();
}

void WsWorker::sendPing() {
    if (!m_socket || !m_open)
        return;
    if (m_pongPending) {
        // The previous ping was never answered: the socket is dead even if TCP has not noticed.
        qCInfo(lcWs).noquote() << "worker ping unanswered (" << m_name << ")";
        loseSocket(m_generation);
        return;
    }
    m_pongPending = true;
    m_socket->ping();
}

void WsWorker::sendText(const QString& text) {
    if (!m_socket || !m_open) {
        qCInfo(lcWs).noquote() << "worker send error (" << m_name << "): no open socket, message lost";
        return;
    }
    if (m_socket->sendTextMessage(text) < 0)
        qCInfo(lcWs).noquote() << "worker send error (" << m_name << "):" << m_socket->errorString();
}

void WsWorker::closeSocket() {
    ++m_generation;
    tearDown();
    Q_EMIT closed();
}

void WsWorker::shutdown() {
    ++m_generation;
    tearDown();
    Q_EMIT finished();
}

} // namespace brakenvale
