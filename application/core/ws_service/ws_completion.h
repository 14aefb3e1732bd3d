#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace brakenvale {

// A one-shot completion on the UI thread that several coroutines may await with a time limit.
// It is completed or failed once; later calls do nothing.
class WsCompletion : public QObject {
    Q_OBJECT
public:
    enum class Outcome { completed, failed, timedOut };

    explicit WsCompletion(QObject* parent = nullptr) : QObject(parent) {}

    bool isPending() const { return !m_done; }
    void complete();
    void fail(const QString& error);
    const QString& error() const { return m_error; }

    // Resumes when the completion ends or `limit` passes. The caller keeps the object alive
    // (a QPointer guard) across the wait.
    QCoro::Task<Outcome> wait(std::chrono::milliseconds limit);

Q_SIGNALS:
    void ended(bool ok);

private:
    bool m_done = false;
    bool m_ok = false;
    QString m_error;
};

} // namespace brakenvale
