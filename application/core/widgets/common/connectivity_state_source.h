#pragma once

#include <QMetaType>
#include <QObject>

class QWidget;

namespace brakenvale {

enum class ConnectivityStatus { unknown, online, offline };

struct ConnectivityState {
    ConnectivityStatus status = ConnectivityStatus::unknown;
    bool checking = false; // a requested recheck is running

    bool operator==(const ConnectivityState&) const = default;
};

// What the no-internet notices need of the connectivity state holder: its current state, a
// signal on every new state, and a way to ask for a recheck. The composition root adapts the
// application's connectivity holder to it; tests use a fake.
class ConnectivityStateSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual ConnectivityState state() const = 0;
    virtual void requestRecheck() = 0;

Q_SIGNALS:
    void stateChanged(const brakenvale::ConnectivityState& state);
};

// A blocking notice of a lost connection (the centred desktop dialog or the bottom sheet). Each
// keeps its own showing flag, so it is on screen at most once.
class NoInternetNotice {
public:
    virtual ~NoInternetNotice() = default;
    virtual bool isShowing() const = 0;
    // Shows the notice on the window of `context`; false when nothing was shown (already
    // showing, or no window to show it on).
    virtual bool show(QWidget* context) = 0;
    // Closes the notice when it is showing.
    virtual void dismiss() = 0;
};

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::ConnectivityState)
