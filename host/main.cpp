// The brakenvale executable: starts the process and opens the main window.
#include "core/utils/logging.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    brakenvale::installLogFormat();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brakenvale"));
    QApplication::setApplicationName(QStringLiteral("Brakenvale"));
    QApplication::setApplicationVersion(QStringLiteral(BRAKENVALE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brakenvale.trade"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Brakenvale"));
    window.setGeometry(10, 10, 1280, 720);
    window.show();
    return app.exec();
}
