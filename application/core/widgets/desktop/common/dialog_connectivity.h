#pragma once

#include <QObject>

namespace brakenvale {

// What the no-internet dialog needs of the application's connectivity state: whether a
// requested check is running, a signal when that changes, and a request to check again. The
// composition root adapts the connectivity state holder to it.
class DialogConnectivity : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual bool isChecking() const = 0;
    virtual void requestRecheck() = 0;

Q_SIGNALS:
    void checkingChanged();
};

} // namespace brakenvale
