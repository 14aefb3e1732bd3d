#pragma once

#include "core/platform/multi_window.h"

#include <QObject>
#include <QPointer>

namespace brakenvale::host {

class WindowHub;

// The window hub as one engine's multi-window facility: registered by the hub in the engine of
// window `ownId` (0 for the main window). Creating a window is queued like every call, so the
// new engine never starts inside the caller's frame. Lives on the UI thread.
class HubWindowFacility final : public QObject, public MultiWindow {
    Q_OBJECT
public:
    HubWindowFacility(WindowHub& hub, qint64 ownId);
    ~HubWindowFacility() override;

    QCoro::Task<Result<QList<WindowListing>>> windows() override;
    QCoro::Task<Result<qint64>> createWindow(QString arguments) override;
    QCoro::Task<Result<Unit>> show(qint64 id) override;
    QCoro::Task<Result<Unit>> hide(qint64 id) override;
    QCoro::Task<Result<qint64>> ownWindowId() override;
    void setCallHandler(MethodHandler handler) override;
    QCoro::Task<MethodResult> invoke(qint64 id, QString method, QVariant arguments) override;

private:
    QPointer<WindowHub> m_hub;
    qint64 m_ownId;
};

} // namespace brakenvale::host
