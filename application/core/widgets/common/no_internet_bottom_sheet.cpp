#include "core/widgets/common/no_internet_bottom_sheet.h"

#include "core/widgets/common/no_internet_sheet_body.h"
#include "core/widgets/mobile/mobile_widgets_logging.h"

#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace brakenvale {

namespace {

// Covers the whole window so nothing beneath takes presses or keys; holds the body at the
// bottom centre and sizes with the window.
class SheetOverlay : public QWidget {
public:
    explicit SheetOverlay(QWidget* window) : QWidget(window) {
        setObjectName(QLatin1String(NoInternetBottomSheet::kRouteName));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(window->rect());
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

protected:
    // Presses outside the sheet and back requests change nothing.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
};

} // namespace

NoInternetBottomSheet::NoInternetBottomSheet(ConnectivityStateSource& connectivity, QObject* parent)
    : QObject(parent), m_connectivity(connectivity) {}

NoInternetBottomSheet::~NoInternetBottomSheet() {
    if (m_sheet)
        delete m_sheet.data();
}

bool NoInternetBottomSheet::show(QWidget* context) {
    if (m_showing)
        return false;
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        qCDebug(lcMobileWidgets) << "no window for the no-internet sheet yet";
        return false;
    }
    auto* overlay = new SheetOverlay(window);
    auto* layout = new QVBoxLayout(overlay);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(new NoInternetSheetBody(m_connectivity, overlay));
    m_sheet = overlay;
    m_showing = true;
    connect(overlay, &QObject::destroyed, this, [this] {
        m_showing = false;
        Q_EMIT closed();
    });
    overlay->show();
    overlay->raise();
    overlay->setFocus();
    return true;
}

void NoInternetBottomSheet::dismiss() {
    if (m_showing && m_sheet)
        m_sheet->deleteLater(); // the flag clears when the sheet is gone
}

} // namespace brakenvale
