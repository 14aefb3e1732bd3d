#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace brakenvale {

class DialogConnectivity;
class CustomActionButton;

// The blocking notice shown while the network is down: a modal overlay with a barrier that
// neither a click nor Escape closes. Its Retry button asks `connectivity` to check again and
// shows "Checking..." while a check runs. One per window.
class NoInternetDesktopDialog : public QWidget {
    Q_OBJECT

public:
    // Completes when the dialog has closed; at once when one is already showing.
    static QCoro::Task<> show(QWidget* context, DialogConnectivity* connectivity);
    // Closes this window's no-internet dialog, and only it, when it is showing.
    static void dismiss(QWidget* context);
    static bool isShowing(QWidget* context);

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    NoInternetDesktopDialog(QWidget* window, DialogConnectivity* connectivity);
    void refreshRetry();

    QPointer<DialogConnectivity> m_connectivity;
    QWidget* m_card = nullptr;
    CustomActionButton* m_retry = nullptr;
};

} // namespace brakenvale
