#pragma once

#include "core/errors/result.h"
#include "core/platform/method_channel.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace brakenvale {

// One window of the process as the multi-window facility lists it: its id and its launch
// arguments (JSON text; empty for the main window).
struct WindowListing {
    qint64 id = 0;
    QString arguments{};

    bool operator==(const WindowListing&) const = default;
};

// The multi-window facility as one engine sees it: the host makes one per engine and registers
// it in that engine's registry. It creates further top-level windows of this process (each
// with an engine of its own, reading the launch arguments it was created with), lists them,
// shows and hides them, and carries calls between engines.
//
// Calls between engines are queued: a call never runs the target's handler inside `invoke`,
// and the answer reaches the caller from the event loop, so no handler is ever re-entered by a
// call it makes itself. A target engine without a handler answers an error whose code is
// "CHANNEL_UNREGISTERED". Time limits are the caller's (see withTimeout). Failures come back as
// values. Lives on the UI thread.
class MultiWindow {
public:
    static constexpr auto kUnregistered = "CHANNEL_UNREGISTERED";

    virtual ~MultiWindow() = default;

    virtual QCoro::Task<Result<QList<WindowListing>>> windows() = 0;
    // A new window whose engine starts with `arguments`; its id.
    virtual QCoro::Task<Result<qint64>> createWindow(QString arguments) = 0;
    virtual QCoro::Task<Result<Unit>> show(qint64 id) = 0;
    virtual QCoro::Task<Result<Unit>> hide(qint64 id) = 0;
    // The id of this engine's own window.
    virtual QCoro::Task<Result<qint64>> ownWindowId() = 0;
    // Installs (or, empty, removes) this engine's handler of calls from other engines.
    virtual void setCallHandler(MethodHandler handler) = 0;
    // Calls a method in the engine of window `id`.
    virtual QCoro::Task<MethodResult> invoke(qint64 id, QString method, QVariant arguments = {}) = 0;
};

// A failed call's text as callers log it: "<code>: <message>".
inline QString methodFailureText(const MethodResult& result) {
    if (result.isNotImplemented())
        return QString::fromLatin1(MultiWindow::kUnregistered) + QStringLiteral(": no handler");
    return result.errorCode() + QStringLiteral(": ") + result.errorMessage();
}

} // namespace brakenvale
