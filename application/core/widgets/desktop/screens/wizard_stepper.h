#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace brakenvale {

// One node of the numbered stepper.
struct WizardStepperNode {
    QString title{};
    // A tap on it jumps there (an edit may move freely; a new record may not). Never the
    // current node.
    bool tappable = false;
};

// The wizard's numbered stepper: a row of numbered circles with their titles under them, joined
// by connectors. Nodes before the current one are done (a check), the current one is filled
// with the accent, later ones are plain. Wider than its band, the row is laid out from the left;
// narrower, it is centred. While a node may be tapped the stepper is a Tab stop: the arrows move
// the keyboard among the nodes that may be tapped (the one it is on ringed while Tab brought the
// keyboard here), and Space or Enter jumps there as a tap does.
class WizardStepper : public QWidget {
    Q_OBJECT

public:
    explicit WizardStepper(QWidget* parent = nullptr);

    void setNodes(QList<WizardStepperNode> nodes, int current);
    void setCurrentStep(int current);
    int currentStep() const { return m_current; }
    int count() const { return int(m_nodes.size()); }
    QString title(int index) const;
    bool isTappable(int index) const;
    bool isDone(int index) const { return index < m_current; }
    // Where node `index`'s circle is drawn, in the stepper's coordinates.
    QRectF nodeRect(int index) const;
    // The node the keyboard is on: the last one it moved to while that may still be tapped,
    // else the first that may; -1 when none may.
    int keyboardNode() const;
    // The band of node `index` (its circle and title), in the stepper's coordinates.
    QRectF nodeSlot(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

Q_SIGNALS:
    void nodeTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateFocusPolicy();
    double slotWidth(int index) const;
    double rowWidth() const;
    double rowLeft() const;
    int nodeAt(const QPointF& point) const;

    QList<WizardStepperNode> m_nodes;
    int m_current = 0;
    int m_keyNode = -1;
};

} // namespace brakenvale
