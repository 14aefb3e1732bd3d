#pragma once

#include <QStringList>
#include <QWidget>

namespace brakenvale {

// The passive progress line of a wizard: step dots joined by short connectors, the current
// step shown as a chip with its label. Hovering a marker shows its label as a tooltip. The row
// is centred and scaled down (never up) when it is wider than the widget.
class AppStepIndicator : public QWidget {
    Q_OBJECT

public:
    AppStepIndicator(int currentStep, int totalSteps, QStringList stepLabels, QWidget* parent = nullptr);

    void setCurrentStep(int step);
    int currentStep() const { return m_current; }
    // Markers and connectors in unscaled row coordinates, left to right.
    QRectF markerRect(int step) const;
    QRectF connectorRect(int index) const;
    // True when connector `index` is drawn as done (navy).
    bool connectorDone(int index) const { return index < m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    double rowWidth() const;
    double rowHeight() const;
    QTransform rowTransform() const;

    int m_current;
    int m_total;
    QStringList m_labels;
};

} // namespace brakenvale
