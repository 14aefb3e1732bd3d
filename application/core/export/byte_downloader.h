#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace brakenvale {

// A reply as bytes: every status comes back as a value (0 for a transport failure).
struct ByteReply {
    int status = 0;
    QByteArray body{};
    bool cancelled = false; // stopped by its watch's cancel: the body is whatever had arrived
};

// The stop of one download, shared by whoever may press Cancel and the download that runs. A
// cancel before the download starts stops it as it starts; a second cancel does nothing.
class ByteDownloadCancel {
public:
    void cancel() {
        if (m_cancelled)
            return;
        m_cancelled = true;
        if (std::function<void()> stop = std::move(m_stop))
            stop();
    }
    bool cancelled() const { return m_cancelled; }
    // The download's own stop (an abort of its reply), run at once when already cancelled.
    void onCancel(std::function<void()> stop) {
        if (m_cancelled) {
            if (stop)
                stop();
            return;
        }
        m_stop = std::move(stop);
    }

private:
    bool m_cancelled = false;
    std::function<void()> m_stop;
};

// What a download tells while it runs, and how it is stopped.
struct ByteDownloadWatch {
    // Bytes received and the total (-1 while the total is not known); (0, -1) as it starts.
    std::function<void(qint64 received, qint64 total)> progress{};
    std::shared_ptr<ByteDownloadCancel> cancel{};
};

// A GET of a full URL whose body is read as bytes, with the request layer's headers and
// token handling. Never throws.
class ByteDownloader {
public:
    virtual ~ByteDownloader() = default;
    virtual QCoro::Task<ByteReply> getBytes(QString url) = 0;
    // The same with its progress told and a cancel that stops it; a downloader that cannot tell
    // nor stop one runs it whole (a cancel pressed meanwhile still marks the reply cancelled).
    virtual QCoro::Task<ByteReply> getBytes(QString url, ByteDownloadWatch watch) {
        ByteReply reply = co_await getBytes(std::move(url));
        reply.cancelled = watch.cancel && watch.cancel->cancelled();
        co_return reply;
    }
};

} // namespace brakenvale
