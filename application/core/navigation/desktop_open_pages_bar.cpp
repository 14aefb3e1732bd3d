/*
 * Draws the open pages as a strip of chips that scrolls sideways, and turns clicks, keys, wheel
 * and drags on it into page changes. The bar holds no page list of its own: a change signal from
 * the model makes it throw away its chips and build new ones, then scroll the active one into view
 * a turn later. Chips report back through callbacks that update the model first and navigate
 * second. The bar also filters the events of the viewport, the row and the chips, so a drag can
 * scroll the strip without selecting a chip. Two overlay edges appear while there is more to
 * scroll to on their side.
 */
#include "core/navigation/desktop_open_pages_bar.h"

#include "core/navigation/desktop_open_pages.h"
#include "core/router/navigator.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace brakenvale {

namespace {

constexpr double kMaxTitleWidth = 160;
constexpr double kCloseBox = 22; // 14-point icon in a 4-unit padded tap area

// Used for both measuring and painting, so the width computed in the constructor fits the text
// drawn later.
QFont chipFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

// One chip; a click on the close area closes, a click elsewhere selects.
class OpenPageChip : public QWidget {
public:
    // The state is fixed at construction: a new title or highlight reaches the screen through a
    // new chip made by `rebuild`.
    OpenPageChip(QString routeName, QString title, bool active, std::function<void()> onSelect,
                 std::function<void()> onClose, QWidget* parent)
        : QWidget(parent), m_title(std::move(title)), m_active(active), m_onSelect(std::move(onSelect)),
          m_onClose(std::move(onClose)) {
        setObjectName(QStringLiteral("open_page_chip_") + routeName);
        setAccessibleName(m_title);
        setCursor(Qt::PointingHandCursor);
        // Reached by Tab: Enter or Space shows the page, Delete closes it.
        setFocusPolicy(Qt::TabFocus);
        const QFontMetricsF metrics(chipFont(font()));
        m_titleWidth = std::min(kMaxTitleWidth, metrics.horizontalAdvance(m_title));
        // Left padding, title, gap, close box and right padding: a title 50 wide gives 12 + 50 + 2
        // + 22 + 4 = 90, and a long one stops at 200. Set before the close box is placed, since
        // that is measured back from `width()`; at 90 wide it starts at x 64 and y 5.
        setFixedSize(QSize(qCeil(12 + m_titleWidth + 2 + kCloseBox + 4), 32));
        auto* close = new QWidget(this);
        close->setObjectName(QStringLiteral("open_page_close_") + routeName);
        close->setGeometry(
            QRect(width() - 4 - int(kCloseBox), (32 - int(kCloseBox)) / 2, int(kCloseBox), int(kCloseBox)));
        // This child paints nothing and lets the mouse through, so the chip itself receives each
        // click and tells the two areas apart by `m_closeRect`.
        close->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_closeRect = close->geometry();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette.role(VisualRole::accentFill);
        const QColor fill = m_active ? accent : palette.role(VisualRole::surface);
        const QColor border = m_active ? accent : palette.role(VisualRole::border);
        const QColor text = m_active ? widget_tokens::white() : palette.role(VisualRole::text);
        const QColor icon = m_active ? widget_tokens::white() : palette.role(VisualRole::muted);
        QPainterPath path;
        // Inset by half a pixel so that the one-pixel border lies on whole pixels and is not cut
        // off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(path, fill);
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
        // Set before the text is elided below, because the metrics are taken from the painter's
        // font.
        painter.setFont(chipFont(font()));
        painter.setPen(text);
        const QRectF titleBox(12, 0, m_titleWidth, height());
        // Elided against the cap and not against the measured width, so a title shorter than 160
        // is not cut by a rounding difference.
        painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(painter.font()).elidedText(m_title, Qt::ElideRight, kMaxTitleWidth));
        SvgIcon::paintGlyph(painter, QRectF(m_closeRect), QStringLiteral("close"), 14, icon);
        if (widget_tokens::showsFocusRing(this)) {
            widget_tokens::paintFocusRing(painter, QRectF(rect()), 10, palette);
            if (m_active) {
                // The active chip's fill is close to the ring's own colour, so only the ring's
                // inner line reads against it; one pixel wide, it blurs over two pixels in the
                // corners and falls short there. Drawn two pixels wide it keeps a whole pixel.
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(palette.role(VisualRole::focusInner), 2));
                painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 7.5, 7.5);
            }
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            m_onSelect();
            return;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            // Closing rebuilds the strip while this handler still runs; the chip and its callback
            // survive until then because `rebuild` uses `deleteLater`.
            m_onClose();
            return;
        default:
            QWidget::keyPressEvent(event);
        }
    }

    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        // A chip reached by Tab scrolls into view like the active one.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                // The 40-pixel margin keeps part of the neighbouring chip in view, which shows
                // that the strip goes on.
                scroll->ensureWidgetVisible(this, 40, 0);
                break;
            }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the chip does nothing, so a press can be abandoned by moving away.
        // After a drag the bar's event filter swallows the release and this is not reached.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        if (m_closeRect.contains(event->position().toPoint()))
            m_onClose();
        else
            m_onSelect();
    }

private:
    QString m_title;
    bool m_active;
    std::function<void()> m_onSelect;
    std::function<void()> m_onClose;
    double m_titleWidth = 0;
    QRect m_closeRect;
};

// The end of the strip that has more chips beyond it: a fade into the page and a chevron.
class MoreChipsEdge : public QWidget {
public:
    // Laid over the scroll area as a child of the bar, so it stays put while the chips move
    // beneath it.
    MoreChipsEdge(bool left, std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), m_left(left), m_onClick(std::move(onClick)) {
        setObjectName(left ? QStringLiteral("open_pages_more_left") : QStringLiteral("open_pages_more_right"));
        setAccessibleName(left ? QStringLiteral("Earlier pages") : QStringLiteral("Later pages"));
        setCursor(Qt::PointingHandCursor);
        setFixedWidth(34);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor page = palette.role(VisualRole::pageBackground);
        // The page colour with no opacity, so the fade changes only in transparency and not in
        // hue.
        QColor clear = page;
        clear.setAlphaF(0);
        // Runs from the inner side to the outer end. It is solid from 55% on, so about the outer
        // 15 of the 34 pixels hide the chips fully behind the chevron.
        QLinearGradient fade(QPointF(m_left ? width() : 0, 0), QPointF(m_left ? 0 : width(), 0));
        fade.setColorAt(0, clear);
        fade.setColorAt(0.55, page);
        fade.setColorAt(1, page);
        painter.fillRect(rect(), fade);
        const double top = DesktopOpenPages::kStripGap;
        // Centred on the chips and not on the whole strip: y is 6 + (32 - 22) / 2 = 11. The circle
        // keeps 2 pixels from the outer end, at x 2 on the left and x 10 on the right.
        const QRectF box(m_left ? 2 : width() - 24, top + (DesktopOpenPages::kChipHeight - 22) / 2, 22, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.role(VisualRole::border));
        painter.drawEllipse(box);
        SvgIcon::paintGlyph(painter, box, m_left ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 16,
                            palette.role(VisualRole::text));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The whole edge takes the click, not just the circle.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

private:
    bool m_left;
    std::function<void()> m_onClick;
};

} // namespace

// The row starts without a parent; `setWidget` below hands it to the scroll area, which then owns
// it.
DesktopOpenPagesBar::DesktopOpenPagesBar(DesktopOpenPages& pages, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_pages(&pages), m_navigator(&navigator), m_scroll(new QScrollArea(this)), m_row(new QWidget),
      m_rowLayout(new QHBoxLayout(m_row)) {
    setObjectName(QStringLiteral("desktop_open_pages_bar"));
    setFixedHeight(int(DesktopOpenPages::kStripHeight));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // the chips are the stops; a focused chip is scrolled into view
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row fill the viewport when there are few chips, and grow past it, giving a scroll
    // range, when they need more room.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_row);
    // After setWidget, which turns the row's fill on: the page shows between and past the chips.
    m_row->setAutoFillBackground(false);
    // The top margin of 6 plus a chip's 32 makes up the fixed strip height of 38.
    m_rowLayout->setContentsMargins(12, int(DesktopOpenPages::kStripGap), 12, 0);
    m_rowLayout->setSpacing(6);
    QPointer<DesktopOpenPagesBar> guard(this);
    m_moreLeft = new MoreChipsEdge(
        true,
        [guard] {
            if (guard)
                guard->scrollBy(-160);
        },
        this);
    m_moreRight = new MoreChipsEdge(
        false,
        [guard] {
            if (guard)
                guard->scrollBy(160);
        },
        this);
    m_moreLeft->hide();
    m_moreRight->hide();
    // Chips cover most of the row and get their own filter in `rebuild`; these two catch the wheel
    // and drags in the gaps and past the last chip.
    m_scroll->viewport()->installEventFilter(this);
    m_row->installEventFilter(this);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DesktopOpenPagesBar::updateMore);
    // The range changes when chips come or go or the bar is resized, even if the scroll position
    // does not move.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &DesktopOpenPagesBar::updateMore);
    connect(&pages, &DesktopOpenPages::changed, this, &DesktopOpenPagesBar::rebuild);
    // The model may already hold pages when the bar is made, and no signal would announce them.
    rebuild();
}

int DesktopOpenPagesBar::scrollOffset() const {
    return m_scroll->horizontalScrollBar()->value();
}

int DesktopOpenPagesBar::maximumScrollOffset() const {
    return m_scroll->horizontalScrollBar()->maximum();
}

void DesktopOpenPagesBar::scrollBy(int delta) {
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    // The scroll bar clamps the value to its range, so callers need not check for the ends.
    bar->setValue(bar->value() + delta);
}

void DesktopOpenPagesBar::updateMore() {
    const QScrollBar* bar = m_scroll->horizontalScrollBar();
    // The edges are in no layout, so they are placed by hand here, and the right one has to follow
    // the bar's width.
    m_moreLeft->setGeometry(0, 0, m_moreLeft->width(), height());
    m_moreRight->setGeometry(width() - m_moreRight->width(), 0, m_moreRight->width(), height());
    m_moreLeft->setVisible(bar->value() > bar->minimum());
    m_moreRight->setVisible(bar->value() < bar->maximum());
    // Keeps the edges above the scroll area, which would otherwise cover them.
    m_moreLeft->raise();
    m_moreRight->raise();
}

void DesktopOpenPagesBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMore();
}

void DesktopOpenPagesBar::revealActive() {
    if (!m_pages || !m_pages->activeRoute())
        return;
    // Finds the chip by the object name its constructor sets, so both must build the name alike.
    // An active route without a chip finds nothing, and only the edges are updated.
    auto* chip = m_row->findChild<QWidget*>(QStringLiteral("open_page_chip_") + *m_pages->activeRoute(),
                                            Qt::FindDirectChildrenOnly);
    if (chip) {
        // The chips of this rebuild are laid out first, so their places are final.
        m_rowLayout->activate();
        // Delivers the waiting layout requests now, so that the scroll range matches the new chips
        // before the scroll below relies on it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_scroll->ensureWidgetVisible(chip, 40, 0);
    }
    updateMore();
}

bool DesktopOpenPagesBar::eventFilter(QObject* watched, QEvent* event) {
    const auto* widget = qobject_cast<QWidget*>(watched);
    // Chips count as descendants of the row. Events from anything else go straight to the base
    // class.
    const bool inStrip = widget && (widget == m_scroll->viewport() || widget == m_row || m_row->isAncestorOf(widget));
    if (!inStrip)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // The vertical wheel scrolls the strip sideways; a sideways wheel scrolls it too.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        // One usual wheel notch of -120 moves the strip 60 pixels to the right. The event is
        // consumed so that the scroll area does not handle it as well.
        scrollBy(-step / 2);
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            // Kept in global coordinates, because the chip under the pointer moves with the strip
            // and local positions would shift during the drag. The press itself is passed on.
            m_pressAt = press->globalPosition().toPoint();
            m_pressOffset = scrollOffset();
            m_dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (!m_pressAt || !(move->buttons() & Qt::LeftButton))
            break;
        const int dx = move->globalPosition().toPoint().x() - m_pressAt->x();
        // Movement under 6 pixels still counts as a click. Once passed, the drag lasts until the
        // release, even if the pointer comes back.
        if (!m_dragging && std::abs(dx) >= 6)
            m_dragging = true;
        if (m_dragging) {
            // Worked out from the offset at the press, so steps do not add up errors: pressed at
            // offset 100 and moved 40 to the left gives 140.
            m_scroll->horizontalScrollBar()->setValue(m_pressOffset - dx);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        // Read before the reset below, which readies the state for the next press whether or not
        // this was a drag.
        const bool dragged = m_dragging;
        m_pressAt.reset();
        m_dragging = false;
        if (dragged)
            return true; // a drag does not pick the chip it ended on
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QSize DesktopOpenPagesBar::sizeHint() const {
    return {400, int(DesktopOpenPages::kStripHeight)};
}

void DesktopOpenPagesBar::rebuild() {
    // The place of the chip that has the keyboard: the keyboard stays at that place in the strip
    // (on the chip after a closed one, or the one before it at the end).
    int keyboardAt = -1;
    // Has to come before the old chips are taken out, as it looks up the focused one by its place
    // in the layout. The trailing stretch has no widget and is skipped.
    if (QWidget* focused = QApplication::focusWidget(); focused && m_row->isAncestorOf(focused))
        for (int i = 0; i < m_rowLayout->count(); ++i)
            if (QWidget* chip = m_rowLayout->itemAt(i)->widget();
                chip && (chip == focused || chip->isAncestorOf(focused)))
                keyboardAt = i;
    // `takeAt` passes the layout item to the caller, so it is deleted here. The chip is only
    // scheduled for deletion, since this can run inside that chip's own close callback.
    while (QLayoutItem* item = m_rowLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (!m_pages)
        return;
    QPointer<DesktopOpenPagesBar> self(this);
    QList<QWidget*> chips;
    for (const auto& page : m_pages->pages()) {
        const QString route = page.routeName;
        const bool active = m_pages->activeRoute() == route;
        // Captures the route by value and the bar through a guarded pointer, as the callback
        // outlives this loop. Picking the active chip does nothing.
        auto onSelect = [self, route] {
            if (!self || !self->m_pages || self->m_pages->activeRoute() == route)
                return;
            // The model signals this change in a later turn, so the chip is not replaced while its
            // click is still being handled.
            self->m_pages->activate(route);
            if (self->m_navigator)
                self->m_navigator->pushReplacementNamed(route);
        };
        auto onClose = [self, route] {
            if (!self || !self->m_pages)
                return;
            // This signals at once, so the strip is already rebuilt when the call returns. A route
            // comes back only if the active page was closed; closing another chip leaves the shown
            // page alone.
            const auto next = self->m_pages->close(route);
            if (next && self->m_navigator)
                self->m_navigator->pushReplacementNamed(*next);
        };
        auto* chip = new OpenPageChip(route, page.title, active, onSelect, onClose, m_row);
        // Lets the bar see the chip's mouse events before the chip does, which is how a drag is
        // told from a click.
        chip->installEventFilter(this);
        m_rowLayout->addWidget(chip);
        chips << chip;
    }
    // Takes up the spare width, so that a few chips stay packed at the left.
    m_rowLayout->addStretch();
    if (keyboardAt >= 0 && !chips.isEmpty()) {
        // With three chips and the keyboard on the last, place 2 becomes min(2, 1) = 1 after it is
        // closed.
        QWidget* chip = chips.at(std::min<qsizetype>(keyboardAt, chips.size() - 1));
        // A child added to a visible parent stays hidden until it is shown, and a hidden widget
        // cannot take the focus right away.
        chip->show();
        chip->setFocus(Qt::TabFocusReason);
    }
    // Sent when the new chips exist but before their layout has settled, so listeners should not
    // rely on their positions yet.
    Q_EMIT chipsRebuilt();
    // Once the new chips are laid out.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->revealActive();
    });
}

} // namespace brakenvale
