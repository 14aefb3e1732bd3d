#pragma once

#include "features/surveillance/domain/live_surveillance_alert.h"

#include <QObject>

namespace brakenvale::surveillance {

// The broadcast stream of live surveillance alerts: a listener hears only the alerts that arrive
// after it connected; nothing is buffered or replayed.
class SurveillanceAlertStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void alertReceived(const brakenvale::surveillance::LiveSurveillanceAlert& alert);
};

} // namespace brakenvale::surveillance
