#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

namespace brakenvale::test {

// Replies released by the test: while `held`, every pass() waits for release().
class ReleaseGate : public QObject {
    Q_OBJECT
public:
    bool held = false;
    void release() { Q_EMIT released(); }
    QCoro::Task<> pass() {
        if (held) {
            auto released = qCoro(this, &ReleaseGate::released);
            co_await released;
        }
    }
Q_SIGNALS:
    void released();
};

} // namespace brakenvale::test
