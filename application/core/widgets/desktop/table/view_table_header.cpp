/*
 * Paints the header band of the table and turns mouse and keyboard input into sorting, resizing
 * and reordering, which it only reports through callbacks. Painting, hit tests and the focus ring
 * share one geometry: the displayed widths of the active columns added up from the left, less the
 * scroll offset. A press on a column starts a resize, a tap on custom header content or a pending
 * click; the long-press timer turns a pending click into a drag, and the release decides what is
 * reported. Pressed, dragged, resized and focused columns are remembered by id, not by index.
 */
#include "core/widgets/desktop/table/view_table_header.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brakenvale {

namespace {

// No value for `ascending` draws two small triangles, for a column that can be sorted but is not.
// In a box 12 high they span 1 to 5 and 11 to 7; a sorted column gets a single one between 3 and
// 9, pointing up for ascending.
void drawSortIcon(QPainter& p, const QRectF& box, std::optional<bool> ascending, const QColor& color) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double cx = box.center().x();
    const double w = box.width() * 0.35;
    // The order of the two heights gives the direction: a tip above its base points up, a tip
    // below it points down.
    auto triangle = [&](double tipY, double baseY) {
        QPainterPath path;
        path.moveTo(cx, tipY);
        path.lineTo(cx - w, baseY);
        path.lineTo(cx + w, baseY);
        path.closeSubpath();
        p.drawPath(path);
    };
    const double top = box.top() + 1, mid = box.center().y(), bottom = box.bottom() - 1;
    if (!ascending) {
        triangle(top, mid - 1);
        triangle(bottom, mid + 1);
    } else if (*ascending) {
        triangle(top + 2, bottom - 2);
    } else {
        triangle(bottom - 2, top + 2);
    }
    p.restore();
}

} // namespace

ViewTableHeader::ViewTableHeader(const ColumnState& state, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_state(state), m_cb(std::move(callbacks)) {
    // Moves must arrive with no button held too, so that the resize cursor can show on hover.
    setMouseTracking(true);
    // A Tab stop (see setGeometryInputs) after the table in the focus chain: where a page or
    // dialog starts, the rows come first.
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    // The release stops the timer and clears `m_pressed`, so a drag begins only while the button
    // is still held on a column.
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (!m_pressed || m_resizing)
            return;
        m_dragged = m_pressed;
        update();
    });
}

void ViewTableHeader::setGeometryInputs(double scale, double height, std::optional<double> fontSize, bool dark) {
    m_scale = scale;
    m_height = height;
    m_fontSize = fontSize;
    m_dark = dark;
    // Rounded up, so a height of 40.2 gives a widget of 41 and the cells, painted at the exact
    // height, are not cut off.
    setFixedHeight(int(std::ceil(height)));
    // A Tab stop while a press on it can do something: a column sorts, or a header of its own taps.
    const bool acts = std::any_of(m_state.activeColumns.cbegin(), m_state.activeColumns.cend(), [](const auto& c) {
        // Worked out from the columns as they are during this call, so it has to be made again
        // when the columns change.
        return c.hasHeaderContent() ? bool(c.headerContent->onTap) : c.sortable;
    });
    setFocusPolicy(acts ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void ViewTableHeader::setSort(std::optional<QString> column, bool ascending) {
    m_sortColumn = std::move(column);
    m_sortAscending = ascending;
    update();
}

void ViewTableHeader::setOffset(int x) {
    if (x == m_offset)
        return;
    m_offset = x;
    update();
}

// In widget coordinates. With widths 100 and 80 and an offset of 30, column 2 starts at 150; a
// column scrolled out to the left gives a negative value.
double ViewTableHeader::leftOf(int column) const {
    double x = -m_offset;
    for (int i = 0; i < column; ++i)
        x += table_columns::displayedWidth(m_state, m_state.activeColumns[i], m_scale);
    return x;
}

// A column owns its left edge but not its right one, so a point on a border belongs to the column
// after it. `onHandle` is written only when a column is hit; callers set it to false first.
std::optional<int> ViewTableHeader::columnAt(double x, bool* onHandle) const {
    double left = -m_offset;
    for (int i = 0; i < m_state.activeColumns.size(); ++i) {
        const auto& c = m_state.activeColumns[i];
        const double w = table_columns::displayedWidth(m_state, c, m_scale);
        if (x >= left && x < left + w) {
            // The handle lies inside the column, along its right edge. A column with custom header
            // content has none.
            if (onHandle)
                *onHandle = !c.hasHeaderContent() && x >= left + w - table_columns::kResizeHandleWidth;
            return i;
        }
        left += w;
    }
    return std::nullopt;
}

// Looked up by id at each call, so the keyboard stays with its column when the order changes. It
// falls back to the first column when none was chosen or the chosen one is gone, and gives none
// when there are no columns.
std::optional<int> ViewTableHeader::keyColumn() const {
    const auto& columns = m_state.activeColumns;
    if (columns.isEmpty())
        return std::nullopt;
    if (m_keyColumn)
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].id == *m_keyColumn)
                return i;
    return 0;
}

QRectF ViewTableHeader::columnRect(int index) const {
    if (index < 0 || index >= m_state.activeColumns.size())
        return {};
    return {leftOf(index), 0, table_columns::displayedWidth(m_state, m_state.activeColumns[index], m_scale), m_height};
}

void ViewTableHeader::keyPressEvent(QKeyEvent* e) {
    const auto at = keyColumn();
    // The keypad flag is ignored, so the keypad's Enter and arrows work like the others. Any real
    // modifier leaves the key to the base class.
    const Qt::KeyboardModifiers modifiers = e->modifiers() & ~Qt::KeypadModifier;
    if (!at || modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(e);
        return;
    }
    const auto& columns = m_state.activeColumns;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Held at both ends: Left on the first column stays there and does not wrap round.
        const int next = std::clamp(*at + (e->key() == Qt::Key_Right ? 1 : -1), 0, int(columns.size()) - 1);
        m_keyColumn = columns[next].id;
        if (m_cb.keyColumnMoved)
            m_cb.keyColumnMoved(next);
        update();
        e->accept();
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        e->accept();
        // A held key repeats; without this the sort would be reported again and again. The event
        // is accepted all the same, so it goes no further.
        if (e->isAutoRepeat())
            return;
        const ViewTableColumn c = columns[*at]; // copied: the press may hand the table new columns
        // Until now the column may have been just the fallback to the first one; storing its id
        // keeps the keyboard on it if the press reorders the columns.
        m_keyColumn = c.id;
        if (c.hasHeaderContent()) {
            if (c.headerContent->onTap)
                c.headerContent->onTap();
        } else if (c.sortable && m_cb.sortClicked) {
            m_cb.sortClicked(c.id);
        }
        return;
    }
    default:
        QWidget::keyPressEvent(e);
    }
}

void ViewTableHeader::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // Reports the column as soon as focus arrives, before an arrow key is pressed. Focus taken
    // with the mouse is not reported.
    if (const auto at = keyColumn(); at && m_cb.keyColumnMoved && e->reason() != Qt::MouseFocusReason)
        m_cb.keyColumnMoved(*at);
    update();
}

void ViewTableHeader::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

void ViewTableHeader::paintCell(QPainter& p, int i, const QRectF& cell) {
    const auto& c = m_state.activeColumns[i];
    const bool last = i == m_state.activeColumns.size() - 1;
    const QColor onAccent = themeColor(ColorRole::onAccent, m_dark);
    if (c.hasHeaderContent()) {
        if (c.headerContent->paint)
            c.headerContent->paint(p, cell, m_dark);
    } else {
        if (m_sortColumn == c.id) {
            QLinearGradient lit(cell.topLeft(), cell.bottomLeft());
            // A deeper band, so the white label reads on the sorted column as on the others.
            const QColor shade = themeColor(ColorRole::shadow, m_dark);
            lit.setColorAt(0, withOpacity(shade, 0.22));
            lit.setColorAt(1, withOpacity(shade, 0.08));
            p.fillRect(cell, lit);
        }
        if (m_dragged == c.id)
            p.setOpacity(0.4);
        const int lines = c.effectiveHeaderLines();
        OpenSansArgs labelArgs;
        labelArgs.fontSize = table_columns::headerLabelFontSize(c, m_fontSize);
        labelArgs.fontWeight = 800;
        labelArgs.letterSpacing = 0.6;
        const QFont font = tableTextStyle(labelArgs).font;
        p.setFont(font);
        p.setPen(onAccent);
        // A column that cannot be sorted gives the room of the icon and its gap to the label.
        const double iconSize = c.sortable ? 12 : 0;
        const double gap = c.sortable ? 4 : 0;
        // The room for the label alone: in a sortable cell 120 wide that is not the last, it runs
        // from 4 to 120 - 8 - 12 - 4 = 96, so 92 wide.
        QRectF text = cell.adjusted(4, 0, -(last ? 16 : 8) - iconSize - gap, 0);
        const QFontMetricsF fm(font);
        QString label = c.label.toUpper();
        if (lines == 1)
            label = fm.elidedText(label.section(QLatin1Char('\n'), 0, 0), Qt::ElideRight, text.width());
        // A one-line label is measured on one line: wrapped, a label as wide as its place
        // measured as its first word, and was drawn cut to that width.
        const QRectF bounds = fm.boundingRect(text, Qt::AlignCenter | (lines > 1 ? Qt::TextWordWrap : 0), label);
        // Label, gap and icon are centred as one group. With 92 of room and a label of 50, the
        // group is 50 + 4 + 12 = 66 wide and starts at 4 + (108 - 66) / 2 = 25, which puts the
        // icon at 79.
        const double contentW = std::min(text.width(), bounds.width()) + gap + iconSize;
        const double x0 = cell.left() + 4 + std::max(0.0, (text.width() + gap + iconSize - contentW) / 2);
        p.drawText(QRectF(x0, text.top(), contentW - gap - iconSize, text.height()),
                   Qt::AlignCenter | (lines > 1 ? Qt::TextWordWrap : 0), label);
        if (c.sortable) {
            const QRectF icon(x0 + contentW - iconSize, cell.center().y() - iconSize / 2, iconSize, iconSize);
            std::optional<bool> dir;
            if (m_sortColumn == c.id)
                dir = m_sortAscending;
            drawSortIcon(p, icon, dir, dir ? onAccent : withOpacity(onAccent, 0.7));
        }
        // Undoes the fading of a dragged column, which would otherwise reach the drop mark, the
        // separator and the cells painted after it.
        p.setOpacity(1);
        if (m_dropTarget == c.id)
            p.fillRect(QRectF(cell.left(), cell.top(), 2.5, cell.height()), onAccent);
    }
    if (!last) {
        p.setPen(QPen(withOpacity(onAccent, 0.2), 1));
        // The separator leaves out 30 percent of the height at each end: in a header 50 high it
        // runs from 15 to 35.
        const double inset = m_height * 0.3;
        p.drawLine(QPointF(cell.right() - 0.5, cell.top() + inset), QPointF(cell.right() - 0.5, cell.bottom() - inset));
    }
}

void ViewTableHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(rect().topLeft(), rect().bottomRight());
    band.setColorAt(0, themeColor(ColorRole::headerGradientStart, m_dark));
    band.setColorAt(1, themeColor(ColorRole::headerGradientEnd, m_dark));
    p.fillRect(rect(), band);
    for (int i = 0; i < m_state.activeColumns.size(); ++i) {
        const double w = table_columns::displayedWidth(m_state, m_state.activeColumns[i], m_scale);
        // Cells wholly outside the widget are skipped; one that is partly scrolled out is still
        // painted in full and clipped by the widget.
        const QRectF cell(leftOf(i), 0, w, m_height);
        if (cell.right() < 0 || cell.left() > width())
            continue;
        paintCell(p, i, cell);
    }
    // The theme's focus ring round the keyboard's column, shown as the style shows it on the
    // controls it draws: while the keyboard came here by Tab.
    const auto at = keyColumn();
    if (at && hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        const ThemePalette palette = ThemePalette::of(this);
        const QRectF box = columnRect(*at);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette.role(VisualRole::focus), 2));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
        p.setPen(QPen(palette.role(VisualRole::focusInner), 1));
        p.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
    }
    if (m_dragged) {
        // The lifted column as a pill that follows the pointer horizontally.
        for (const auto& c : m_state.activeColumns) {
            if (c.id != *m_dragged)
                continue;
            const double w = table_columns::displayedWidth(m_state, c, m_scale);
            // Subtracting the grab distance keeps the pill under the pointer where the column was
            // taken: pressed 30 into the column, with the pointer now at 200, it starts at 170.
            const QRectF pill(m_dragX - m_grabDx, (m_height - 35) / 2, w, 35);
            QLinearGradient g(pill.topLeft(), pill.bottomRight());
            g.setColorAt(0, themeColor(ColorRole::headerGradientStart, m_dark));
            g.setColorAt(1, themeColor(ColorRole::headerGradientEnd, m_dark));
            p.setPen(QPen(withOpacity(themeColor(ColorRole::onAccent, m_dark), 0.35), 1));
            p.setBrush(g);
            p.drawRoundedRect(pill, 8, 8);
            OpenSansArgs pillLabel;
            pillLabel.fontSize = m_fontSize.value_or(12) - 2;
            pillLabel.fontWeight = 700;
            p.setFont(tableTextStyle(pillLabel).font);
            p.setPen(themeColor(ColorRole::onAccent, m_dark));
            p.drawText(pill, Qt::AlignCenter, c.label);
        }
    }
}

void ViewTableHeader::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    bool onHandle = false;
    const auto i = columnAt(e->position().x(), &onHandle);
    if (!i)
        return;
    const auto& c = m_state.activeColumns[*i];
    m_lastX = e->position().x();
    // The handle is tested first, so a press on the right edge of a column resizes it and cannot
    // start a click or a drag.
    if (onHandle) {
        m_resizing = c.id;
        if (m_cb.resizingChanged)
            m_cb.resizingChanged(true);
        update();
        return;
    }
    if (c.hasHeaderContent()) {
        if (c.headerContent->onTap)
            c.headerContent->onTap();
        return;
    }
    // Nothing is reported yet: a release before the timer fires can become a sort, a longer hold
    // becomes a drag.
    m_pressed = c.id;
    m_grabDx = e->position().x() - leftOf(*i);
    m_dragX = e->position().x();
    m_longPress.start();
}

void ViewTableHeader::mouseMoveEvent(QMouseEvent* e) {
    const double x = e->position().x();
    if (m_resizing) {
        // The step since the last move, not the distance from the press, so whoever receives it
        // has to add the steps up.
        const double dx = x - m_lastX;
        m_lastX = x;
        if (dx != 0 && m_cb.resized)
            m_cb.resized(*m_resizing, dx);
        return;
    }
    if (m_dragged) {
        m_dragX = x;
        const auto i = columnAt(x);
        // Stays empty over the dragged column itself, over custom header content and outside the
        // columns; a release there drops nothing. It is worked out afresh at each move, so a
        // target that was left behind does not linger.
        std::optional<QString> target;
        if (i && !m_state.activeColumns[*i].hasHeaderContent() && m_state.activeColumns[*i].id != *m_dragged)
            target = m_state.activeColumns[*i].id;
        m_dropTarget = target;
        update();
        return;
    }
    bool onHandle = false;
    columnAt(x, &onHandle);
    setCursor(onHandle ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void ViewTableHeader::mouseReleaseEvent(QMouseEvent* e) {
    // Stopped before anything else, so a short click cannot turn into a drag after the button is
    // up.
    m_longPress.stop();
    if (m_resizing) {
        m_resizing.reset();
        if (m_cb.resizingChanged)
            m_cb.resizingChanged(false);
        update();
    } else if (m_dragged) {
        // `m_pressed` is still set during a drag, so this branch has to come before the click
        // below, or a drop could also sort. The ids are copied and the drag cleared first, so the
        // callback finds it already over.
        const auto dragged = *m_dragged;
        const auto target = m_dropTarget;
        m_dragged.reset();
        m_dropTarget.reset();
        if (target && m_cb.dropped)
            m_cb.dropped(dragged, *target);
        update();
    } else if (m_pressed) {
        const auto i = columnAt(e->position().x());
        // A click counts only when the button goes up over the column it went down on; moving off
        // before the release cancels it.
        if (i && m_state.activeColumns[*i].id == *m_pressed && m_state.activeColumns[*i].sortable && m_cb.sortClicked)
            m_cb.sortClicked(*m_pressed);
    }
    // Cleared after a resize, a drag or a click alike, so the next press starts afresh.
    m_pressed.reset();
}

} // namespace brakenvale
