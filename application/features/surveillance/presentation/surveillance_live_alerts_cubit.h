#pragma once

#include "core/state/cubit.h"
#include "core/utils/search_debouncer.h"
#include "features/surveillance/domain/live_surveillance_alert.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace brakenvale::surveillance {

class SurveillanceAlertStream;

struct SurveillanceLiveAlertsState {
    QList<LiveSurveillanceAlert> alerts{}; // newest first
    std::optional<LiveSurveillanceAlert> latestToast{};
    bool panelOpen = false;
    bool isSurveillanceSection = false;

    int unreadCount() const;
    bool shouldShowOverlay() const;
    bool operator==(const SurveillanceLiveAlertsState&) const = default;
};

// The key under which live alerts are the same alert: the "dedupKey", else "<id>:<alertType>".
QString surveillanceLiveAlertKey(const LiveSurveillanceAlert& alert);

// The live alerts behind the toasts and the panel of the surveillance pages: every alert of the
// stream joins the list (one row per key, the newest on top); inside the section it shows as a
// toast for 6 seconds. Nothing is reported to the server. One per engine, started at sign-in and
// stopped (emptied) at sign-out.
class SurveillanceLiveAlertsCubit : public Cubit<SurveillanceLiveAlertsState> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kToastDuration{6000};

    explicit SurveillanceLiveAlertsCubit(SurveillanceAlertStream* stream,
                                         std::unique_ptr<DebounceTimer> toastTimer = makeQtDebounceTimer(),
                                         QObject* parent = nullptr);
    ~SurveillanceLiveAlertsCubit() override;

    void start();
    void stop();
    // Cancels the subscription and the toast timer, then closes.
    void shutDown();

    void onAlert(const LiveSurveillanceAlert& alert);
    void dismissToast();
    void togglePanel();
    void markAllRead();
    void closePanel();
    void removeAlert(const LiveSurveillanceAlert& alert);
    void clearAll();
    void setSurveillanceSection(bool value);

private:
    QPointer<SurveillanceAlertStream> m_stream;
    std::unique_ptr<DebounceTimer> m_toastTimer;
    QMetaObject::Connection m_subscription;
};

} // namespace brakenvale::surveillance
