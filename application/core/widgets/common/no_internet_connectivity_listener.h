#pragma once

#include "core/widgets/common/connectivity_state_source.h"

#include <QPointer>
#include <QWidget>

namespace brakenvale {

enum class NoInternetPromptStyle { centeredDialog, bottomSheet };

// Wraps the application content and keeps the no-internet notice of its style in step with the
// connection: shown while offline, closed when back online, nothing while the first check is
// still running. It reacts to status changes only, after the frame in which they arrive.
class NoInternetConnectivityListener : public QWidget {
    Q_OBJECT

public:
    // `centeredDialog` and `bottomSheet` are the two notices; only the one of `style` is used.
    NoInternetConnectivityListener(QWidget* child, NoInternetPromptStyle style, ConnectivityStateSource& connectivity,
                                   NoInternetNotice* centeredDialog, NoInternetNotice* bottomSheet,
                                   QWidget* parent = nullptr);

private:
    void synchronise(const ConnectivityState& state);
    NoInternetNotice* notice() const;

    NoInternetPromptStyle m_style;
    NoInternetNotice* m_centeredDialog;
    NoInternetNotice* m_bottomSheet;
    ConnectivityStatus m_lastStatus;
};

} // namespace brakenvale
