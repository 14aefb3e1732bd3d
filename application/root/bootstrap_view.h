#pragma once

#include <QSizeF>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace brakenvale {

// The side of the start-up logo: 22% of the shorter side of the space, clamped to 140..220
// logical pixels; 180 when that side is not a positive finite number.
double bootstrapLogoSide(QSizeF available);

// What the main window shows while the application starts: the start-up logo on light grey,
// then either the root view for the rest of the engine's life or, when start-up failed,
// "App failed to start." with the error. The transitions are one-way.
class BootstrapView : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, ready, failed };

    explicit BootstrapView(QWidget* parent = nullptr);

    Phase phase() const { return m_phase; }
    // Shows `root` (the view keeps it); once ready or failed, `root` is deleted unshown.
    void showReady(QWidget* root);
    // Shows the failure text; ignored once ready or failed.
    void showFailure(const QString& error);
    // The first line of the failure text ("App failed to start." unless set).
    void setFailureTitle(QString title) { m_failureTitle = std::move(title); }
    QString failureText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Phase m_phase = Phase::loading;
    QStackedLayout* m_stack;
    QLabel* m_failure = nullptr;
    QString m_failureTitle = QStringLiteral("App failed to start.");
};

} // namespace brakenvale
