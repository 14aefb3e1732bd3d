#pragma once

#include "core/security/vpn_gate.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace brakenvale {

// The block screen of the VPN gate (_SecurityBlockOverlay): covers its parent, the main
// window, with black at 78% opacity; in its centre a card at most 420 px wide shows a shield
// in the alert red, the state's headline in bold, "Resolve the issues below to use
// Brakenvale." and each of the state's messages as a bullet line. No buttons and no way to
// close it: the gate hides it when the threat is gone. Takes every input that reaches it.
class VpnBlockOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxCardWidth = 420;
    static constexpr double dimOpacity = 0.78;
    static QColor alertRed() { return QColor(0xD3, 0x2F, 0x2F); }
    static QString resolveLine() { return QStringLiteral("Resolve the issues below to use Brakenvale."); }

    explicit VpnBlockOverlay(QWidget* parent);

    void setState(const DeviceSecurityState& state);

    // Read by tests.
    QString headlineText() const;
    QStringList messageLines() const;
    QFrame* card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QFrame* m_card;
    QLabel* m_headline;
    QVBoxLayout* m_messages;
    QList<QLabel*> m_messageLabels;
};

} // namespace brakenvale
