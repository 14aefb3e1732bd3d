#include "features/app_version/app_bottom_sheet.h"

#include "core/themes/theme_colors.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace brakenvale {

AppBottomSheet* AppBottomSheet::open(QWidget* context, QWidget* body, bool dismissible, const QString& routeName) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        delete body;
        return nullptr;
    }
    auto* sheet = new AppBottomSheet(window, body, dismissible);
    sheet->setObjectName(routeName);
    sheet->show();
    sheet->raise();
    sheet->setFocus();
    return sheet;
}

AppBottomSheet::AppBottomSheet(QWidget* window, QWidget* body, bool dismissible)
    : QWidget(window), m_body(body), m_dismissible(dismissible) {
    setFocusPolicy(Qt::StrongFocus);
    m_body->setParent(this);
    window->installEventFilter(this);
    place();
}

void AppBottomSheet::close() { deleteLater(); }

void AppBottomSheet::place() {
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    const bool compact = std::min(window->width(), window->height()) < kCompactBelow;
    const int width = compact ? window->width() : std::min(kMaxBodyWidth, window->width());
    const int height = std::min(m_body->sizeHint().height(), window->height());
    m_body->setGeometry((window->width() - width) / 2, window->height() - height - 12, width, height);
}

bool AppBottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return false;
}

void AppBottomSheet::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (m_dismissible && !m_body->geometry().contains(event->position().toPoint()))
        close();
}

void AppBottomSheet::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (m_dismissible && event->key() == Qt::Key_Escape)
        close();
}

void AppBottomSheet::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), withOpacity(themeColor(ColorRole::shadow, false), 0.3));
}

} // namespace brakenvale
