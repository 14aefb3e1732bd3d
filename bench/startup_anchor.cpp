// The yardstick for bench/startup_probe.sh: a bare Qt Widgets window of the client's size with
// one painted card and nothing else, measured by the same probe as the client (launch to the
// card's first paint, CPU time, page faults, peak memory). What the client costs beyond it is
// the client's own start.
#include "host/startup_probe.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class Card : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x1E, 0x22, 0x2D));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Sign in"));
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    brakenvale::host::StartupProbe::installIfRequested(app);
    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* card = new Card;
    card->setObjectName(QStringLiteral("login_card"));
    card->setFixedSize(420, 480);
    layout->addWidget(card, 0, Qt::AlignCenter);
    window.show();
    return app.exec();
}
