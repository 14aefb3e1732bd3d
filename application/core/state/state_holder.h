#pragma once

#include <QObject>

namespace brakenvale {

// Signal-carrying base of every Cubit and Bloc (templates cannot declare signals).
class StateHolder : public QObject {
    Q_OBJECT
public:
    explicit StateHolder(QObject* parent = nullptr) : QObject(parent) {}

    bool isClosed() const { return m_closed; }

    // Closes the holder: further events are ignored and nothing more is emitted.
    void close();

Q_SIGNALS:
    // A new state, different from the previous one, is current.
    void stateChanged();
    void closed();

private:
    bool m_closed = false;
};

} // namespace brakenvale
