#pragma once

#include <QObject>

namespace brakenvale::chart {

// The signal of a value notifier: a template cannot carry its own.
class ValueNotifierSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// One value that listeners follow: `changed` is emitted when a set value differs from the one
// held, and only then.
template <class Value>
class ValueNotifier : public ValueNotifierSignals {
public:
    using ValueNotifierSignals::ValueNotifierSignals;
    const Value& value() const { return m_value; }
    void setValue(const Value& value) {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT changed();
    }

private:
    Value m_value{};
};

} // namespace brakenvale::chart
