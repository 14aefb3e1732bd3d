#include "root/bootstrap_view.h"

#include "core/widgets/desktop/common/app_semantics.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brakenvale {

double bootstrapLogoSide(QSizeF available) {
    const double shorter = std::min(available.width(), available.height());
    if (!std::isfinite(shorter) || shorter <= 0)
        return 180;
    return std::clamp(shorter * 0.22, 140.0, 220.0);
}

BootstrapView::BootstrapView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bootstrap_view"));
    // Loading and failed, the view fills all of itself: the window behind it is not filled first
    // (on the first frame, a whole window's worth of pixels less). Ready, the root view draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    auto* loading = new QWidget(this);
    loading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_stack->addWidget(loading);
}

void BootstrapView::showReady(QWidget* root) {
    if (!root)
        return;
    if (m_phase != Phase::loading) {
        // The view keeps what it is given: a page it does not show goes at once.
        delete root;
        return;
    }
    m_phase = Phase::ready;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_stack->addWidget(root);
    m_stack->setCurrentWidget(root);
    update();
}

void BootstrapView::showFailure(const QString& error) {
    if (m_phase != Phase::loading)
        return;
    m_phase = Phase::failed;
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    m_failure = new QLabel(m_failureTitle + QStringLiteral("\n\n") + error, page);
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    applySemantics(m_failure, QStringLiteral("startup_failure"), m_failureTitle);
    layout->addWidget(m_failure);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    update();
}

QString BootstrapView::failureText() const { return m_failure ? m_failure->text() : QString(); }

void BootstrapView::paintEvent(QPaintEvent*) {
    if (m_phase == Phase::ready)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF2, 0xF3, 0xF4));
    if (m_phase != Phase::loading)
        return;
    const double side = bootstrapLogoSide(size());
    const QRectF logo(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        icon.paint(&painter, logo.toAlignedRect());
}

} // namespace brakenvale
