#pragma once

#include "core/ws_service/ws_frame.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>

namespace brakenvale {

// Turns the text of received frames into WsFrames; one per worker, used on the worker's thread
// only (it keeps a parser and buffers that are reused from frame to frame).
//
// On the price stream (Mode::priceTicks) an object that passes the tick test (isPriceTick)
// becomes a tick frame; every other frame (a ping, a pong, an acknowledgement, a heartbeat)
// stays an object for the connection's own handling.
// Such frames are read by an on-demand parser straight into a WsTick (the feed's own forms, with
// or without a book, by a scan of their characters, without the parser); whatever that reader is
// not sure of (another shape, a duplicated key, a symbol that is not a text, invalid JSON) goes
// through the general decoder, the tick test and readWsTick, so both ways give the same frame.
class WsFrameReader {
public:
    enum class Mode { frames, priceTicks };

    explicit WsFrameReader(Mode mode = Mode::frames);
    ~WsFrameReader();
    WsFrameReader(const WsFrameReader&) = delete;
    WsFrameReader& operator=(const WsFrameReader&) = delete;

    WsFrame read(const QString& text);
    // The same, read into `frame`, which must be a default frame (one of a batch made for them)
    // or one reset by WsFrame::resetKeepingRoom: a tick is written where it is handed on from,
    // not moved there.
    void readInto(QStringView text, WsFrame& frame);
    // The same from the frame's UTF-8 bytes (malformed ones read as replacement characters).
    void readInto(QByteArrayView utf8, WsFrame& frame);

    // From here on a symbol's ticks after its first share a copy of its text made for this batch,
    // not the text every batch shares. A batch handed to another thread whole thus carries
    // texts that only that thread touches, instead of one whose count of users both threads
    // write, once per tick each. Without batches every tick of a symbol shares one text.
    void startBatch();

    // How many frames the on-demand reader settled by itself, and how many of those it read
    // straight from their characters, with no parser (read by tests and benchmarks).
    quint64 fastReads() const { return m_fastReads; }
    quint64 plainReads() const { return m_plainReads; }

private:
    struct Impl;
    Mode m_mode;
    std::unique_ptr<Impl> d;
    quint64 m_fastReads = 0;
    quint64 m_plainReads = 0;
};

} // namespace brakenvale
