/*
 * Paints the title bar of a user dialog and lets the pointer drag the dialog by it. The header's
 * constructor puts a DialogDragHandle on itself as an event filter, which turns moves with the
 * left button down into deltas for `m_moveBy`. A press sets up the state that the moves read, and
 * a release clears it.
 */
#include "features/user_directory/create_user_dialog_header.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/user_directory/presentation/desktop/user_tree_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace brakenvale {

DialogDragHandle::DialogDragHandle(QWidget* area, std::function<void(QPointF)> moveBy)
    : QObject(area), m_area(area), m_moveBy(std::move(moveBy)) {
    area->setCursor(Qt::SizeAllCursor);
    area->installEventFilter(this);
    // The dialog is looked up at each move, not here, so the area may be placed into its dialog
    // after the handle is made. With no CommonDialog among the parents the move is dropped.
    if (!m_moveBy) {
        m_moveBy = [area](QPointF delta) {
            for (QWidget* w = area->parentWidget(); w; w = w->parentWidget()) {
                if (auto* dialog = qobject_cast<CommonDialog*>(w)) {
                    dialog->moveBy(delta);
                    return;
                }
            }
        };
    }
}

bool DialogDragHandle::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_tracking = mouse->button() == Qt::LeftButton;
        m_dragging = false;
        m_sum = {};
        m_last = mouse->globalPosition();
        break;
    }
    case QEvent::MouseMove: {
        if (!m_tracking)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Measured in global coordinates: the area travels with the dialog, so positions local to
        // it would shift under the pointer during a drag.
        const QPointF delta = mouse->globalPosition() - m_last;
        m_last = mouse->globalPosition();
        if (m_dragging) {
            m_moveBy(delta);
            return true;
        }
        // Moves of (3, 0) and (6, 0) add up to 3, then 9: the second one passes the threshold of 8
        // and sends (9, 0) at once, so the dialog catches up with the pointer. Smaller sums are
        // swallowed without moving anything.
        m_sum += delta;
        if (std::hypot(m_sum.x(), m_sum.y()) >= kThreshold) {
            m_dragging = true;
            m_moveBy(m_sum);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_tracking = false;
        m_dragging = false;
        m_sum = {};
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

CreateUserDialogHeader::CreateUserDialogHeader(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("create_user_dialog_header"));
    setFixedHeight(52);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 10, 8);
    layout->addStretch();
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("dialog_close"));
    AppFonts::showIcon(m_close, IconGlyph::close, 18);
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, &CreateUserDialogHeader::closeRequested);
    // Not a leak: the handle makes itself a child of the header and is deleted with it.
    new DialogDragHandle(this);
}

void CreateUserDialogHeader::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(16, (height() - 32) / 2.0, 32, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.color(ColorRole::selectedFill));
    p.drawRoundedRect(badge, 8, 8);
    paintUserRoleIcon(p, badge.adjusted(8, 8, -8, -8), m_options.icon == Icon::group, palette.color(ColorRole::accent));
    QFont font = this->font();
    font.setPixelSize(int(std::round(m_options.titleSize * 1.2)));
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(palette.color(ColorRole::primaryText));
    // The badge ends at 48, so the title starts at 60 and stops 48 units before the right edge,
    // clear of the close button.
    p.drawText(QRectF(badge.right() + 12, 0, width() - badge.right() - 60, height()), Qt::AlignVCenter | Qt::AlignLeft,
               m_options.title);
    p.setPen(palette.color(ColorRole::divider));
    // Half a unit up from the bottom edge, the line is centred on the last pixel row and stays
    // sharp under antialiasing.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

} // namespace brakenvale
