/*
 * Draws a pop-out menu of labelled rows in a rounded panel and runs the action of the row that is
 * clicked or picked with the keys. The menu holds the one highlighted index: pointer moves on a
 * row and the arrow keys both end in `highlight`, which passes the state down to the rows to
 * paint. A click or Enter ends in `choose`, which closes the menu before it runs the entry's
 * action. The owner gives the anchor through `placeFor`, and later resizes place the panel from
 * that stored anchor.
 */
#include "config/top_bar/dropdown_menu.h"

#include "core/router/global_escape_shortcut.h"

#include "core/widgets/desktop/common/semantic_identifiers.h"

#include "config/top_bar/header_clock_text.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale {
namespace wt = widget_tokens;

namespace {

// Used both for each row's fixed height and for the panel's height sum, so the two stay in step.
constexpr int kRowHeight = 42;

// The text laid out on at most two lines, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, double width) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Setting the width is what breaks the line, so the start and length read below mean
        // something only after this call.
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // Takes all the remaining text, not just what fits on this line, so a label that would
            // need a third line ends in an ellipsis.
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, static_cast<int>(width));
            break;
        }
        // Trimming drops the space left at the wrap point.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

DropdownMenuItem::DropdownMenuItem(QString label, bool selected, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_selected(selected) {
    setObjectName(SemanticIdentifiers::navMenuItem(m_label));
    setAccessibleName(m_label);
    setAccessibleDescription(QStringLiteral("button"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kRowHeight);
    // Without tracking, moves arrive only while a button is held, and hovering would not highlight
    // the row.
    setMouseTracking(true);
}

QSize DropdownMenuItem::sizeHint() const {
    return {276, kRowHeight};
}

void DropdownMenuItem::setHighlighted(bool highlighted) {
    // The menu calls this on each row for every change, so only the rows whose state differs
    // repaint.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void DropdownMenuItem::enterEvent(QEnterEvent* event) {
    // Not yet: a menu opening under the pointer sends an enter without any movement.
    QWidget::enterEvent(event);
}

void DropdownMenuItem::mouseMoveEvent(QMouseEvent* event) {
    // Silent once the menu has highlighted this row. If the arrow keys move the highlight away,
    // the next pointer movement here claims it back.
    if (!m_highlighted)
        Q_EMIT hoverChanged(true);
    QWidget::mouseMoveEvent(event);
}

void DropdownMenuItem::leaveEvent(QEvent* event) {
    Q_EMIT hoverChanged(false);
    QWidget::leaveEvent(event);
}

void DropdownMenuItem::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the row and released outside it chooses nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void DropdownMenuItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = ThemePalette::of(this);
    const QColor accent = palette.role(VisualRole::accent);
    // A 2-pixel gap below the row.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -2);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    // Selection wins over the highlight: a selected row under the pointer keeps its accent tint.
    if (m_selected) {
        QColor tint = accent;
        tint.setAlphaF(0.14f);
        painter.fillPath(path, tint);
    } else if (m_highlighted) {
        QColor hover = palette.role(VisualRole::text);
        hover.setAlphaF(0.06f);
        painter.fillPath(path, hover);
    }
    const bool hot = m_selected || m_highlighted;
    QColor dot = hot ? accent : palette.role(VisualRole::muted);
    if (!hot)
        dot.setAlphaF(0.45f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(QPointF(box.left() + 12 + 3, box.center().y()), 3, 3);

    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(m_selected ? QFont::ExtraBold : QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(hot ? accent : palette.role(VisualRole::text));
    // The text starts after 12 of padding, the 6-wide dot and a gap of 10, so at 28. In a row 276
    // wide that leaves 276 - 10 - 28 = 238 for the text.
    const double left = box.left() + 12 + 6 + 10;
    const double width = box.right() - 10 - left;
    const QStringList lines = twoLines(m_label, font, width);
    const double lineHeight = QFontMetricsF(font).height();
    // Centres the block of lines in the box, which is 40 high. With a line height of 16, one line
    // starts at 20 - 8 = 12 and two lines start at 20 - 16 = 4.
    double y = box.center().y() - lineHeight * lines.size() / 2;
    for (const QString& line : lines) {
        painter.drawText(QRectF(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

DropdownMenu::DropdownMenu(QString title, QList<MenuItemData> entries, std::function<void()> close,
                           std::optional<QString> chosen, double maxHeight, QWidget* parent)
    : QWidget(parent), m_entries(std::move(entries)), m_close(std::move(close)), m_maxHeight(maxHeight),
      m_panel(new QFrame(this)) {
    setObjectName(QStringLiteral("nav_dropdown_menu"));
    setFocusPolicy(Qt::StrongFocus);
    setProperty(GlobalEscapeShortcut::kClosesOnEscape, true);
    const ThemePalette palette = ThemePalette::of(parent);
    m_panel->setObjectName(QStringLiteral("nav_dropdown_panel"));
    m_panel->setStyleSheet(QStringLiteral("QFrame#nav_dropdown_panel { background: %1; border: 1px solid %2; "
                                          "border-radius: 16px; }")
                               .arg(palette.role(VisualRole::surface).name(), palette.role(VisualRole::border).name()));
    auto* outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* titleLabel = makePlainLabel(
        title, {.color = palette.role(VisualRole::text), .pixelSize = 14, .weight = QFont::Bold}, m_panel);
    titleLabel->setObjectName(QStringLiteral("nav_dropdown_title"));
    header->addWidget(titleLabel, 1);
    auto* count = makePlainLabel(
        QString::number(m_entries.size()),
        {.color = palette.role(VisualRole::accentText), .pixelSize = 11, .weight = QFont::Bold}, m_panel);
    count->setObjectName(QStringLiteral("nav_dropdown_count"));
    header->addWidget(count);
    outer->addLayout(header);

    auto* scroll = new QScrollArea(m_panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not take the focus, or the arrow keys would scroll it instead of
    // reaching the menu's `keyPressEvent`.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }") +
                          wt::thinScrollBarStyle(palette));
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString& label = m_entries.at(i).label;
        // The chosen entry is matched by its label, so entries with equal labels are all marked,
        // and none is when `chosen` is empty.
        auto* row = new DropdownMenuItem(label, chosen && *chosen == label, list);
        connect(row, &DropdownMenuItem::hoverChanged, this, [this, i](bool inside) {
            // Only entering counts. When the pointer leaves, the highlight stays, so the arrow
            // keys go on from that row.
            if (inside)
                highlight(i);
        });
        connect(row, &DropdownMenuItem::tapped, this, [this, i] { choose(i); });
        rows->addWidget(row);
        // Rows are added in entry order, so one index serves both `m_rows` and `m_entries`.
        m_rows << row;
    }
    // Takes up spare height, keeping the rows together at the top of a short list.
    rows->addStretch();
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);
    // Margins, 24 for the header, the spacing and the rows: 3 entries give 56 + 126 = 182. Ten
    // give 476, which a maximum of 400 cuts to 400, and the list scrolls. The panel is never made
    // lower than 60 here, even if the maximum is smaller.
    const double content = 12 + 24 + 8 + m_entries.size() * kRowHeight + 12;
    m_panel->resize(static_cast<int>(kWidth), static_cast<int>(std::max(60.0, std::min(content, m_maxHeight))));
}

QRectF DropdownMenu::placement(const QPointF& anchor, const QSizeF& window, double panelHeight) {
    const double column = std::max(0.0, window.height() - 2 * kEdge);
    const double height = std::min(panelHeight, column);
    // Maps the anchor's height in the column to -1 at the top and 1 at the bottom, clamped beyond
    // either end. A column of no height would divide by zero, so it counts as the top.
    const double align = column > 0 ? std::clamp((anchor.y() - kEdge) / column * 2 - 1, -1.0, 1.0) : -1.0;
    // Shares out the free space in the anchor's proportion, so the panel stays within the column
    // and level with the anchor. With a column of 700, a panel of 300 and an anchor 350 below the
    // edge, `align` is 0 and the top lies 400 / 2 = 200 below the edge.
    const double top = kEdge + (column - height) * (align + 1) / 2;
    return {anchor.x(), top, kWidth, height};
}

void DropdownMenu::placeFor(const QPointF& anchor) {
    // The anchor is in this widget's own coordinates. It is kept so that `resizeEvent` can place
    // the panel again; until it is set, a resize leaves the panel alone.
    m_anchor = anchor;
    m_placed = true;
    m_panel->setGeometry(placement(anchor, size(), m_panel->height()).toRect());
}

void DropdownMenu::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_placed)
        m_panel->setGeometry(placement(m_anchor, size(), m_panel->height()).toRect());
}

void DropdownMenu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the first frame, so the keys work at once.
    QTimer::singleShot(0, this, [self = QPointer<DropdownMenu>(this)] {
        if (self)
            self->setFocus(Qt::OtherFocusReason);
    });
}

void DropdownMenu::highlight(int index) {
    m_highlighted = index;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setHighlighted(i == index);
}

void DropdownMenu::choose(int index) {
    if (index < 0 || index >= m_entries.size())
        return;
    // The close action removes this menu; the action is copied out first.
    const std::function<void()> action = m_entries.at(index).onTap;
    // Copied as well, since the member may be destroyed while it runs. Nothing after the call may
    // touch `this`.
    const std::function<void()> close = m_close;
    if (close)
        close();
    if (action)
        action();
}

void DropdownMenu::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(m_entries.size());
    switch (event->key()) {
    case Qt::Key_Down:
        highlight(nextMenuHighlight(m_highlighted, count, true));
        return;
    case Qt::Key_Up:
        highlight(nextMenuHighlight(m_highlighted, count, false));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter with no row highlighted does nothing, but the key still counts as handled.
        if (m_highlighted >= 0)
            choose(m_highlighted);
        return;
    case Qt::Key_Escape:
        // Calls a local copy, which outlives the menu if closing deletes it.
        if (const std::function<void()> close = m_close)
            close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DropdownMenu::mousePressEvent(QMouseEvent* event) {
    // The menu reaches beyond its panel, and a press out there closes it. Returning without the
    // base call keeps the press accepted, so it isn't passed on to the parent.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        if (const std::function<void()> close = m_close)
            close();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace brakenvale
