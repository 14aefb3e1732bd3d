#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brakenvale {
class Navigator;
}

namespace brakenvale::surveillance {

class SurveillanceLiveAlertsCubit;
struct LiveSurveillanceAlert;

// The live alerts over the surveillance pages: 20 units from the right and 24 from the bottom
// of the window, the alert panel or the toast card above the round alert button. Drawn only
// while the state holder says so; clicks outside its cards reach the page below (the layer it
// fills is masked to the cards).
class SurveillanceLiveAlertsOverlay : public QWidget {
    Q_OBJECT
public:
    // `openRoute` pushes a route on the main navigator.
    SurveillanceLiveAlertsOverlay(SurveillanceLiveAlertsCubit& cubit, std::function<void(QString)> openRoute,
                                  QWidget* parent = nullptr);

    // Follows the navigator: a replacement, a push or a pop sets whether a surveillance page
    // is on top.
    static void observe(Navigator& navigator, SurveillanceLiveAlertsCubit& cubit, QObject* owner);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();
    void openAlert(const LiveSurveillanceAlert& alert);
    QWidget* buildToast(const LiveSurveillanceAlert& alert);
    QWidget* buildPanel();
    QWidget* buildRow(const LiveSurveillanceAlert& alert);
    QWidget* buildButton();
    QLabel* typeIcon(const QString& code, int size, QWidget* parent);

    QPointer<SurveillanceLiveAlertsCubit> m_cubit;
    std::function<void(QString)> m_openRoute;
    QWidget* m_column = nullptr;
};

} // namespace brakenvale::surveillance
