/*
 * Shows the rows of a dropdown as one tall painted widget, meant to sit in a scroll area. Rows
 * come either from a stored list or from a count with a function that makes them; setRows() picks
 * the source and fixes the height, and row() hides the difference from painting and clicks. Rows
 * share one height, so places and indexes are converted by plain multiplication and division.
 */
#include "core/widgets/desktop/common/app_dropdown_list.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/let_go_off_thread.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QMouseEvent>
#include <QPainter>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {
constexpr double kPadding = 10;
constexpr double kCheckbox = 14;
constexpr double kGap = 8;
} // namespace

AppDropdownList::AppDropdownList(ThemePalette palette, CheckboxSide side, QWidget* parent)
    : QWidget(parent), m_palette(palette), m_side(side) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

AppDropdownList::~AppDropdownList() {
    // A closing card outlives its dropdown while it fades out, so the names its row maker holds
    // (a broker's 100,000 users) are often freed with it: on a worker, as the maker holds only
    // values.
    letGoOffThreadIfLong(m_maker, std::size_t(m_count));
}

void AppDropdownList::setRows(QList<DropdownRow> rows, int highlighted, int rowHeight) {
    // row() prefers a maker whenever there is one, so the old one must go or it would hide the new
    // list.
    m_maker = {};
    // Counted before the move, which leaves `rows` without its contents.
    m_count = int(rows.size());
    m_rows = std::move(rows);
    // Not checked against the count: an index that matches no row, such as -1, highlights nothing.
    m_highlighted = highlighted;
    m_rowHeight = rowHeight;
    setFixedHeight(m_count * m_rowHeight);
    update();
}

void AppDropdownList::setRows(int count, RowMaker row, int highlighted, int rowHeight) {
    // Emptying the list also drops the rows kept by rows(), which makes them again when the sizes
    // differ.
    m_rows = {};
    m_maker = std::move(row);
    // Without a maker the count has to be 0, or row() would read from the emptied list.
    m_count = m_maker ? std::max(0, count) : 0;
    m_highlighted = highlighted;
    m_rowHeight = rowHeight;
    setFixedHeight(m_count * m_rowHeight);
    update();
}

// An index out of range gives a default row, which counts as enabled, so callers that act on
// `enabled` must check the index first.
DropdownRow AppDropdownList::row(int index) const {
    if (index < 0 || index >= m_count)
        return {};
    return m_maker ? m_maker(index) : m_rows.at(index);
}

// The first call after setRows() runs the maker for the whole list, which is costly for long ones.
// The reference shows other rows after the next setRows().
const QList<DropdownRow>& AppDropdownList::rows() const {
    if (m_maker && m_rows.size() != m_count) {
        m_rows.clear();
        m_rows.reserve(m_count);
        for (int i = 0; i < m_count; ++i)
            m_rows.append(m_maker(i));
    }
    return m_rows;
}

QRect AppDropdownList::rowRect(int row) const {
    return {0, row * m_rowHeight, width(), m_rowHeight};
}

// With rows of 26, y = 60 gives 60 / 26 = row 2. A row height of 0 is refused before the division,
// and a place below the last row gives -1.
int AppDropdownList::rowAt(const QPoint& pos) const {
    if (m_rowHeight <= 0 || pos.y() < 0 || !rect().contains(pos))
        return -1;
    const int row = pos.y() / m_rowHeight;
    return row < m_count ? row : -1;
}

QSize AppDropdownList::sizeHint() const {
    return {200, m_count * m_rowHeight};
}

// Runs the maker for each row on every call and keeps nothing.
QStringList AppDropdownList::paintedRowTexts() const {
    QStringList texts;
    texts.reserve(m_count);
    for (int i = 0; i < m_count; ++i)
        texts << row(i).text;
    return texts;
}

// The row under the release counts, not the one under the press. `locked` is not looked at, so a
// locked row that must not answer needs `enabled` false too.
void AppDropdownList::mouseReleaseEvent(QMouseEvent* event) {
    const int at = rowAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at >= 0 && row(at).enabled)
        Q_EMIT rowClicked(at);
}

// `locked` wins over the other flags and shows a pale tick whatever `ticked` says; a disabled box
// that is not locked shows no tick.
void AppDropdownList::paintCheckbox(QPainter& p, const QRectF& box, bool ticked, bool enabled, bool locked,
                                    const ThemePalette& palette) {
    p.save();
    const QColor accent = palette.role(VisualRole::accent);
    const QRectF r = box.adjusted(0.5, 0.5, -0.5, -0.5);
    bool mark = false;
    if (locked) {
        p.setPen(QPen(withOpacity(accent, 0.45), 1));
        p.setBrush(withOpacity(accent, 0.45));
        mark = true;
    } else {
        const QColor border = !enabled ? withOpacity(wt::paleGrey(), 0.35)
                              : ticked ? accent
                                       : palette.role(VisualRole::border);
        p.setPen(QPen(border, 1));
        p.setBrush(enabled && ticked ? accent : Qt::transparent);
        mark = enabled && ticked;
    }
    p.drawRoundedRect(r, 4, 4);
    if (mark)
        SvgIcon::paintGlyph(p, box, QStringLiteral("check"), 10, wt::white());
    p.restore();
}

void AppDropdownList::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only rows touching the area to repaint are made: with rows of 26, an area from 60 to 130
    // gives rows 2 to 5. For an empty list `last` is -1 and the loop does not run.
    const int first = std::max(0, event->rect().top() / std::max(1, m_rowHeight));
    const int last = std::min(m_count - 1, event->rect().bottom() / std::max(1, m_rowHeight));
    for (int i = first; i <= last; ++i) {
        const DropdownRow row = this->row(i);
        const QRectF r = rowRect(i);
        p.setPen(Qt::NoPen);
        // The highlight wins over the tint of the chosen row, and checkbox rows get no tint.
        if (i == m_highlighted) {
            p.setBrush(m_palette.role(VisualRole::surfaceRaised));
            p.drawRoundedRect(r, 6, 6);
        } else if (row.chosen && !row.checkbox) {
            p.setBrush(m_palette.role(VisualRole::chosenRowFill));
            p.drawRect(r);
        }
        // Each part drawn cuts its room off this rectangle. In a row 200 wide it starts as 10 to
        // 190; a checkbox in front takes 10 to 24 and moves the text to 32.
        QRectF text = r.adjusted(kPadding, 0, -kPadding, 0);
        const ThemePalette& palette = m_palette;
        QColor color = palette.role(VisualRole::text);
        if (row.checkbox) {
            const double y = r.center().y() - kCheckbox / 2;
            QRectF box;
            if (m_side == CheckboxSide::before) {
                box = QRectF(text.left(), y, kCheckbox, kCheckbox);
                text.setLeft(box.right() + kGap);
            } else {
                box = QRectF(text.right() - kCheckbox, y, kCheckbox, kCheckbox);
                text.setRight(box.left() - kGap);
            }
            paintCheckbox(p, box, row.ticked, row.enabled, row.locked, m_palette);
            // `ticked` is tested first, so a ticked row keeps the accent text even when disabled.
            color = row.ticked    ? palette.role(VisualRole::accentText)
                    : row.enabled ? color
                                  : withOpacity(palette.role(VisualRole::muted), 0.45);
        }
        if (!row.leading.isNull()) {
            const QSizeF size = row.leading.deviceIndependentSize();
            p.drawPixmap(QPointF(text.left(), r.center().y() - size.height() / 2), row.leading);
            text.setLeft(text.left() + size.width() + 8);
        }
        const auto style = wt::openSans({.color = color, .fontSize = 12, .fontWeight = 600});
        const QFontMetricsF fm(style.font);
        p.setFont(style.font);
        p.setPen(style.color);
        if (row.subtitle.isEmpty()) {
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(row.text, Qt::ElideRight, text.width()));
            continue;
        }
        const auto sub =
            wt::openSans({.color = palette.role(VisualRole::mutedText), .fontSize = 10, .fontWeight = 400});
        const QFontMetricsF sm(sub.font);
        // The two lines are centred as one block: heights of 17 and 14 in a row of 44 start 22 -
        // 15.5 = 6.5 below its top.
        const double block = fm.height() + sm.height();
        const double top = text.center().y() - block / 2;
        p.drawText(QRectF(text.left(), top, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(row.text, Qt::ElideRight, text.width()));
        p.setFont(sub.font);
        p.setPen(sub.color);
        p.drawText(QRectF(text.left(), top + fm.height(), text.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(row.subtitle, Qt::ElideRight, text.width()));
    }
}

} // namespace brakenvale
