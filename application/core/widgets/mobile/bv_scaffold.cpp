/*
 * Stacks an optional bar over a body, fills the area behind them and turns back keys into a
 * request to leave. The scaffold does not close itself: attemptBack() informs the callback and
 * then the signal, and whoever listens does the leaving.
 */
#include "core/widgets/mobile/bv_scaffold.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/mobile/mobile_palette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brakenvale {

BvScaffold::BvScaffold(QWidget* body, QWidget* topBar, BvScaffoldOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("bvScaffold"));
    // Takes its page's keys (Escape leaves) once focused, but is no Tab stop of its own.
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (topBar)
        layout->addWidget(topBar);
    // The stretch of 1 gives the body the height left over by the bar.
    if (body)
        layout->addWidget(body, 1);
}

QColor BvScaffold::backgroundColor(const BvScaffoldOptions& options, bool dark) {
    return backgroundColor(options, ThemePalette(dark));
}

QColor BvScaffold::backgroundColor(const BvScaffoldOptions& options, const ThemePalette& palette) {
    // An explicit background wins over `fixedLight`.
    if (options.background)
        return *options.background;
    return MobilePalette::scaffoldBackground(palette, options.fixedLight);
}

QColor BvScaffold::backgroundColor() const {
    return backgroundColor(m_options, ThemePalette::of(this));
}

bool BvScaffold::attemptBack() {
    const bool left = m_options.backAllowed;
    // The callback runs before the signal; when back is refused it is the only notice sent.
    if (m_options.onBack)
        m_options.onBack(left);
    if (left)
        Q_EMIT leaveRequested();
    return left;
}

void BvScaffold::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        attemptBack();
        // Accepted even when back is refused, so the key does not reach a parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BvScaffold::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), backgroundColor());
}

} // namespace brakenvale
