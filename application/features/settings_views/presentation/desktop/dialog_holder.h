#pragma once

#include <QObject>

#include <optional>
#include <utility>

namespace brakenvale::settings_views {

// The signal of a dialog holder: a template cannot carry its own.
class DialogHolderSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// The engine's one dialog over `Data`: its data and whether it is open. Data given while it is
// open is shown in place; the dialog's closing forgets the data.
template <class Data>
class DialogHolder : public DialogHolderSignals {
public:
    using DialogHolderSignals::DialogHolderSignals;
    const std::optional<Data>& data() const { return m_data; }
    bool isOpen() const { return m_open; }

protected:
    // Holds `data` and says so; true when the dialog was closed, so that the caller opens it now.
    bool hold(Data data) {
        m_data = std::move(data);
        Q_EMIT changed();
        if (m_open)
            return false;
        m_open = true;
        return true;
    }

    std::optional<Data> m_data;
    bool m_open = false;
};

} // namespace brakenvale::settings_views
