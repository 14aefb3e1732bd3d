#pragma once

#include "core/ws_service/ws_frame.h"
#include "core/ws_service/ws_frame_decoder.h"
#include "core/ws_service/ws_frame_reader.h"
#include "core/ws_service/ws_options.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace brakenvale {

namespace wire {
class Socket;
}

using WsHeaders = QHash<QString, QString>;

// The socket side of one WSService. Lives in the service's own thread and owns its WebSocket (the
// network module's wire::Socket); the service reaches it only through queued calls of the command
// slots, and it answers only through its signals, each carrying plain values. Frames are decoded
// off the UI thread, so a busy stream costs the UI thread only the copy of a decoded value: the
// frames read since the last report go out together as one batch (one wake-up of the UI thread
// for all of them), always before any other report, so the order of what arrived on the socket
// is kept. The "market" connection reads price ticks straight into WsTick values
// (WsFrameReader::Mode::priceTicks) on two decoding threads of its own (WsFrameDecoder), so that
// this thread only takes frames off the socket; the others decode here.
//
// Every command (connectTo, closeSocket, shutdown) opens a new generation; an attempt reports
// (opened, lost, connectFailed) only while its generation is current, so a superseded socket
// never speaks and one that opens late is closed at once.
class WsWorker : public QObject {
    Q_OBJECT
public:
    WsWorker(QString name, WsTimings timings);
    ~WsWorker() override;

    // Commands; call only through queued invocation from the owning service. Each attempt of
    // connectTo goes through the proxy the process environment names then, verifies the server's
    // certificate and ends at the connection limit; without the network module it fails with
    // the module's reason.
    void start();
    void connectTo(const QUrl& url, const WsHeaders& headers);
    void sendText(const QString& text);
    void closeSocket();
    void shutdown();

    // Where the receiver of framesReceived gives each batch back once it is done with it, for
    // the decoding thread to read later frames into; none when this worker decodes on its own
    // thread. Made with the worker, so it may be read from any thread.
    const std::shared_ptr<WsFrameBatchPool>& framePool() const { return m_framePool; }

Q_SIGNALS:
    void ready();                       // first report after the thread started
    void opened();
    void framesReceived(const brakenvale::WsFrameBatch& frames);
    void closed();                      // answer to closeSocket
    void lost();
    void connectFailed(const QString& error);
    void finished();                    // after shutdown: the thread may end

private:
    void tearDown();
    void releaseOnThreadEnd();
    void handleText(quint64 generation, const QString& text);
    void failAttempt(quint64 generation, const QString& error);
    void loseSocket(quint64 generation);
    void sendPing();
    void flushFrames();
    void releaseDecoder();

    QString m_name;
    WsTimings m_timings;
    wire::Socket* m_socket = nullptr; // a child, until released
    bool m_open = false;
    bool m_pongPending = false;
    quint64 m_generation = 0;
    WsFrameReader m_reader;
    WsFrameBatch m_batch;
    // The price stream's: its texts since the last report wait in m_texts, not in m_batch.
    const std::shared_ptr<WsFrameBatchPool> m_framePool;
    std::unique_ptr<WsFrameDecoder> m_decoder;
    WsTextBatch m_texts;
    WsTextBatch::Staged m_staged{}; // the last texts of m_texts, not yet moved into it
    bool m_flushPosted = false;
    QTimer* m_handshakeTimer; // children, so that they move to the worker's thread with it
    QTimer* m_connectionTimer;
    QTimer* m_pingTimer;
};

} // namespace brakenvale
