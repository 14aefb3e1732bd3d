#include "core/ws_service/ws_worker.h"

#include "core/network/network_wire.h"
#include "core/ws_service/ws_logging.h"

#include <QThread>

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
    // The socket is a child and goes with the worker, telling nothing more.
    releaseDecoder();
}

void WsWorker::start() {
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
    // Nothing of this socket reports any more; it closes with 1000 and is aborted when the
    // peer does not answer within the tear-down limit.
    if (wire::Socket* socket = std::exchange(m_socket, nullptr))
        socket->release(wire::SocketCloseCode::normal, m_timings.teardown);
}

void WsWorker::connectTo(const QUrl& url, const WsHeaders& headers) {
    const quint64 generation = ++m_generation;
    tearDown();

    const wire::Functions* network = wire::networkFunctions();
    if (!network) {
        failAttempt(generation, wire::networkModuleFailure());
        return;
    }
    wire::SocketCallbacks callbacks;
    // The opening request is written once the TCP (and TLS) connection stands: that ends the
    // connection limit; the handshake limit runs on.
    callbacks.bytesWritten = [this, generation] {
        if (generation == m_generation)
            m_connectionTimer->stop();
    };
    callbacks.connected = [this, generation] {
        if (generation != m_generation)
            return;
        m_handshakeTimer->stop();
        m_connectionTimer->stop();
        m_open = true;
        m_pongPending = false;
        m_pingTimer->start(m_timings.ping);
        Q_EMIT opened();
    };
    callbacks.textMessage = [this, generation](const QString& text) { handleText(generation, text); };
    callbacks.binaryMessage = [this, generation](const QByteArray& data) {
        // Malformed UTF-8 becomes replacement characters.
        handleText(generation, QString::fromUtf8(data));
    };
    callbacks.pong = [this] { m_pongPending = false; };
    callbacks.error = [this, generation] {
        const QString error = m_socket->errorString();
        if (m_open) {
            qCWarning(lcWs).noquote() << "worker stream error (" << m_name << "):" << error;
            loseSocket(generation);
        } else {
            failAttempt(generation, error);
        }
    };
    callbacks.disconnected = [this, generation] {
        if (m_open) {
            loseSocket(generation);
            return;
        }
        const QString reason = m_socket->closeReason();
        failAttempt(generation, reason.isEmpty() ? QStringLiteral("socket closed during handshake") : reason);
    };
    m_socket = network->socket.make(this, std::move(callbacks));
    QObject::connect(m_handshakeTimer, &QTimer::timeout, this, [this, generation] {
        failAttempt(generation, QStringLiteral("opening handshake timed out"));
    });
    QObject::connect(m_connectionTimer, &QTimer::timeout, this, [this, generation] {
        failAttempt(generation, QStringLiteral("connection timed out"));
    });
    m_handshakeTimer->start(m_timings.handshake);
    m_connectionTimer->start(std::min(m_timings.connection, m_timings.handshake));
    m_socket->open(url, headers);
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
    if (m_socket->sendText(text) < 0)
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
