#pragma once

#include "core/widgets/common/connectivity_state_source.h"

#include <QPointer>
#include <QWidget>

namespace brakenvale {

class BvButton;

// The content of the no-internet bottom sheet: a panel that explains the problem and offers a
// retry. The retry asks the connectivity source to check again and stays disabled while the
// check runs.
class NoInternetSheetBody : public QWidget {
    Q_OBJECT

public:
    explicit NoInternetSheetBody(ConnectivityStateSource& connectivity, QWidget* parent = nullptr);

    BvButton* retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyChecking(bool checking);
    void applyTheme();

    QPointer<ConnectivityStateSource> m_connectivity;
    BvButton* m_retry = nullptr;
    bool m_checking = false;
    QPointer<QObject> m_themeController;
};

} // namespace brakenvale
