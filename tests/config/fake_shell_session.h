/*
 * Lets a test script the shell's session and its lock and sign-out actions. One fake hands out
 * whatever view the test sets; the other counts calls and can keep a lock request waiting.
 */
#pragma once

#include "config/shell/shell_session.h"
#include "config/top_bar/session_actions.h"

#include <QCoroSignal>
#include <QObject>

namespace brakenvale::test {

class FakeShellSession : public ShellSession {
public:
    ShellSessionView current;
    ShellSessionView view() const override { return current; }
    void set(ShellSessionView next) {
        // Stored before the signal goes out, so a listener that calls view() gets the new state.
        // Writing `current` directly signals nothing.
        current = std::move(next);
        Q_EMIT changed();
    }
};

// Lock replies are held until `release` is called; sign-outs are counted.
class FakeSessionActions : public QObject, public SessionActions {
    Q_OBJECT

public:
    Result<QString> reply = QStringLiteral("Account locked successfully.");
    int lockCalls = 0;
    int signOuts = 0;
    bool holding = false;

    QCoro::Task<Result<QString>> lockMe() override {
        ++lockCalls;
        // Checked once per call. A release with no call waiting is not remembered, and one release
        // resumes all calls that wait.
        if (holding)
            co_await qCoro(this, &FakeSessionActions::released);
        // Copied only after the wait, so a test may still change `reply` while a call is held.
        co_return Result<QString>(reply);
    }
    void signOut() override { ++signOuts; }
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

} // namespace brakenvale::test
