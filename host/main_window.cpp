/*
 * Builds the main window around one empty child widget, shows it through a zero-delay timer and
 * emits closed() once a close was accepted. The constructor marks the window with a dynamic
 * property that isMainWindow() reads back, so that check works on any QWidget pointer.
 */
#include "host/main_window.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale::host {
namespace {
const char mainWindowProperty[] = "brakenvaleMainWindow";
}

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), m_pageArea(new QWidget(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setProperty(mainWindowProperty, true);
    setWindowTitle(QStringLiteral("Brakenvale"));
    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(m_pageArea);
    setGeometry(QRect(defaultOrigin, defaultSize));
}

bool MainWindow::isMainWindow(const QWidget* window) {
    // An unmarked widget yields an invalid QVariant, whose toBool() is false, so null and foreign
    // widgets get the same answer.
    return window && window->property(mainWindowProperty).toBool();
}

void MainWindow::showWhenReady() {
    // Queued behind what the start-up has posted already, so the page area is filled and
    // polished before the window maps.
    QTimer::singleShot(0, this, [this] {
        ensurePolished();
        if (layout())
            layout()->activate();
        show();
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Read after the base handler, so an ignored close emits nothing.
    if (event->isAccepted())
        Q_EMIT closed();
}

} // namespace brakenvale::host
