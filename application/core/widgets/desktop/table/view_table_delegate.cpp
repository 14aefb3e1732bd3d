/*
 * Turns a cell's content into text, font, colour and alignment, works out where that goes and
 * draws it. `paint` runs `paintCell` first and lays the keyboard ring over the result. `linkRect`
 * and `shownText` go through the same `describe`, `contentRect` and placing helpers as the
 * painting, so tap areas and reported texts agree with what is drawn; a change to one path has to
 * be made in the shared helpers. Texts of one run pass through a cache of laid-out texts owned by
 * the delegate. Theme, hover and selection are asked of the `ViewState` callbacks at each use.
 */
#include "core/widgets/desktop/table/view_table_delegate.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/let_go_in_turns.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"

#include <QHash>
#include <QPainter>
#include <QStaticText>

#include <utility>

namespace brakenvale {

namespace {

// Drops the vertical bits so that alignments can be compared: `Qt::AlignCenter` becomes
// `Qt::AlignHCenter`.
Qt::Alignment horizontal(Qt::Alignment a) {
    return a & Qt::AlignHorizontal_Mask;
}

// What a cell's text is drawn with. As `describe` returns it, `align` is a horizontal flag plus
// `Qt::AlignVCenter`.
struct Drawn {
    QString text;
    QFont font;
    QColor color;
    Qt::Alignment align;
};

// Each kind has its own fallback alignment; the column's alignment is used just in the default
// branch, and only when the cell neither sets one nor is `centered`. `dark` affects nothing but
// the colour, so callers that only measure may pass either theme.
Drawn describe(const CellContent& cell, const ViewTableColumn& column, bool dark) {
    using S = ViewTableCellStyles;
    Drawn d;
    d.text = cell.displayText();
    const Qt::Alignment fallback = column.alignment.value_or(Qt::AlignCenter);
    switch (cell.kind) {
    case CellContent::Kind::number: {
        // The heavier 700 goes with a colour that really comes from the sign. An explicit colour
        // wins over the sign and keeps the weight at 600.
        const bool bySign = cell.colorBySign && !cell.color;
        d.color = cell.color         ? S::resolveTextColor(cell.color, dark)
                  : cell.colorBySign ? S::getValueColor(dark, cell.number)
                                     : S::resolveTextColor(std::nullopt, dark);
        d.font = S::getTextFont(cell.fontSize, bySign ? 700 : 600);
        // Qt 6.4 has no font-feature switch; Open Sans and the fallback sans faces draw
        // figures tabular by default, which keeps columns of numbers aligned.
        d.align = cell.alignment.value_or(Qt::AlignCenter);
        break;
    }
    case CellContent::Kind::dateTime:
        d.color = S::resolveTextColor(cell.color, dark);
        // Dates take the default size and weight; a `fontSize` on the cell has no effect here.
        d.font = S::getTextFont();
        d.align = cell.alignment.value_or(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case CellContent::Kind::link:
        d.color = S::linkColor(cell.color, dark);
        d.font = S::getTextFont(cell.fontSize, 600);
        d.align = cell.alignment.value_or(cell.rightAligned ? (Qt::AlignRight | Qt::AlignVCenter)
                                          : cell.centered   ? Qt::Alignment(Qt::AlignCenter)
                                                            : (Qt::AlignLeft | Qt::AlignVCenter));
        break;
    case CellContent::Kind::buySell:
        d.color = S::getBuySellColor(cell.text, dark);
        d.font = S::getTextFont(11, 800);
        d.align = cell.startAligned ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter);
        break;
    default:
        d.color = S::resolveTextColor(cell.color, dark);
        d.font = S::getTextFont(cell.fontSize, cell.fontWeight);
        d.align = cell.alignment.value_or(cell.centered ? Qt::Alignment(Qt::AlignCenter) : fallback);
        break;
    }
    // `sideTone` has three states: missing leaves the colour chosen above, true gives the accent
    // text colour, false the negative one. It overrides even an explicit cell colour, but not that
    // of a buy or sell badge.
    if (cell.sideTone && cell.kind != CellContent::Kind::buySell)
        d.color = ThemePalette(dark).role(*cell.sideTone ? VisualRole::accentText : VisualRole::negative);
    // Whatever vertical flag the cell or column asked for is replaced, so texts in a row share one
    // centre line.
    d.align = horizontal(d.align) | Qt::AlignVCenter;
    return d;
}

// Cell padding: none; numeric centred 8 both sides; else 15 left (+8 centre-left), right 14
// for the last column or 15 (+8 centre-right).
QMarginsF padding(const ViewTableColumn& c, bool last) {
    // The padding follows the column's alignment, not the cell's own, so a cell that overrides its
    // alignment keeps the same content area as its neighbours.
    if (c.noCellPadding)
        return {};
    const Qt::Alignment a = c.alignment.value_or(Qt::AlignCenter);
    const bool centred = horizontal(a) == Qt::AlignHCenter;
    if (c.numeric && centred)
        return {8, 0, 8, 0};
    // A left-aligned column gets 15 + 8 = 23 on the left and 15 on the right; a right-aligned last
    // column gets 15 on the left and 14 + 8 = 22 on the right.
    const double left = 15 + (horizontal(a) == Qt::AlignLeft ? 8 : 0);
    const double right = (last ? 14 : 15) + (horizontal(a) == Qt::AlignRight ? 8 : 0);
    return {left, 0, right, 0};
}

// A block of at least min(72, available) centred in the cell with its text at its start.
QRectF centredStartBlock(const QRectF& area, double textWidth, double minWidth = 72) {
    // In an area 200 wide, a text of 40 gets a block of 72, one of 120 a block of 120, and one of
    // 300 is held to 200. In an area of 50 the block is 50, so it does not reach outside the cell.
    const double w = std::min(area.width(), std::max(std::min(minWidth, area.width()), textWidth));
    return QRectF(area.center().x() - w / 2, area.top(), w, area.height());
}

// Texts that lay out over more than one line or shape apart from their neighbours keep the
// general text path.
bool singleRun(const QString& text) {
    // Control characters such as tab and line feed, and the Unicode line and paragraph separators,
    // rule a text out. An empty text counts as a single run.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

// Where a text or number cell's text goes in its content area: the box it is fitted (and
// elided) to and its alignment there.
struct TextPlace {
    // Also the limit for eliding: a text wider than this box is shortened to it.
    QRectF box;
    Qt::Alignment align;
};
// Numbers, and texts with the cell's `centered` flag, start at the left of a centred block instead
// of being centred one by one. In an area 100 wide, numbers 40 and 50 wide both get a block of 72
// starting at 14, so their left edges line up. A text centred through its alignment alone, and a
// centred date, is centred on its own width in the whole area.
TextPlace textPlace(const CellContent& cell, const Drawn& d, const QRectF& area, double textWidth) {
    TextPlace place{area, horizontal(d.align) == Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft};
    const bool centred = horizontal(d.align) == Qt::AlignHCenter;
    if (cell.kind == CellContent::Kind::dateTime && centred)
        place.align = Qt::AlignHCenter;
    if (centred &&
        (cell.kind == CellContent::Kind::number || (cell.kind == CellContent::Kind::text && cell.centered))) {
        place.box = centredStartBlock(area, textWidth);
        place.align = Qt::AlignLeft;
    } else if (centred && cell.kind == CellContent::Kind::text) {
        place.align = Qt::AlignHCenter;
    }
    return place;
}

// Both parts are needed: the same text in another font or weight has another layout and width.
struct TextKey {
    QFont font;
    QString text;
    bool operator==(const TextKey& o) const { return text == o.text && font == o.font; }
};

// Built from the same two fields that `operator==` compares, so equal keys hash alike, as `QHash`
// requires.
size_t qHash(const TextKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.font);
}

} // namespace

// Shaping a cell's text is most of what a table's repaint costs, and a repaint after a tick or
// an inserted row draws nearly the same texts again. Each text is laid out once per font and
// kept with its width; the cache starts again once it holds more than a few screens' worth.
class ViewTableDelegate::TextCache {
public:
    struct Entry {
        QStaticText text;
        double width = 0;
    };

    // The returned reference is good only until the next `get`: an insert can move the entries of
    // a `QHash`, and a full cache is emptied. Read the width or finish drawing before asking for
    // another text.
    const Entry& get(const QFont& font, const QString& text) {
        TextKey key{font, text};
        auto it = m_entries.constFind(key);
        if (it != m_entries.constEnd())
            return *it;
        // Checked before the insert, so the map does not grow past 4096 entries: the next new text
        // after that empties it and becomes its first entry. `std::exchange` leaves a usable empty
        // map behind at once.
        if (m_entries.size() >= kLimit)
            letGoInTurns(std::exchange(m_entries, {}), kFreedPerTurn);
        Entry e;
        // Without this, `QStaticText` guesses the format, and a cell text that looks like markup
        // would be drawn as rich text.
        e.text.setTextFormat(Qt::PlainText);
        e.text.setText(text);
        // Has to come before the size is read, since the width is that of the layout in this font.
        e.text.prepare(QTransform(), font);
        e.width = e.text.size().width();
        return *m_entries.insert(std::move(key), std::move(e));
    }

    // A full cache is freed in slices over the next turns, as it fills up or its table goes.
    ~TextCache() { letGoInTurns(std::move(m_entries), kFreedPerTurn); }

private:
    static constexpr qsizetype kLimit = 4096;
    static constexpr qsizetype kFreedPerTurn = 512;
    QHash<TextKey, Entry> m_entries;
};

// The model is held by reference and must outlive the delegate. `dark`, `hoveredRow`,
// `selectedKey` and `rowDividers` are called without a check, so they must be set; only
// `keyboardRing` may be left empty.
ViewTableDelegate::ViewTableDelegate(const ViewDataTableModel& model, ViewState state, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_state(std::move(state)), m_texts(std::make_unique<TextCache>()) {}

// Defined here, where `TextCache` is a complete type, because the `unique_ptr` member has to be
// able to delete it.
ViewTableDelegate::~ViewTableDelegate() = default;

QColor ViewTableDelegate::rowBackground(int row) const {
    const bool dark = m_state.dark();
    const auto* rows = m_model.rows();
    if (rows) {
        // The row source gets both the row's place in the source and its place as shown, which
        // differ once the model reorders rows. A colour from here hides selection and hover on
        // that row.
        if (auto color = rows->rowColor(m_model.sourceRow(row), row))
            return *color;
    }
    const QString selected = m_state.selectedKey();
    // A null key means that nothing is selected. Without the check it would compare equal to an
    // empty row key and mark that row.
    if (!selected.isNull() && m_model.rowKey(row) == selected)
        return themeColor(ColorRole::selectedFill, dark);
    if (m_state.hoveredRow() == row)
        return themeColor(ColorRole::hoverFill, dark);
    return themeColor(ColorRole::cardSurface, dark);
}

QRectF ViewTableDelegate::contentRect(const QModelIndex& index, const QRectF& cell) const {
    const auto& column = m_model.columns()[index.column()];
    const bool last = index.column() == m_model.columnCount() - 1;
    return cell.marginsRemoved(padding(column, last));
}

QRectF ViewTableDelegate::linkRect(const QModelIndex& index, const QRectF& cell) const {
    const CellContent& cellContent = m_model.cellAt(index.row(), index.column());
    if (!cellContent.isLink())
        return {};
    const QRectF area = contentRect(index, cell);
    if (cellContent.kind == CellContent::Kind::iconLink) {
        // With the default 18 the rectangle is 18 wide and 21 high: the square is centred in the
        // cell and the 3 below it leave room for the underline, which is part of the tap area.
        const double s = cellContent.iconSize.value_or(18);
        return QRectF(area.center().x() - s / 2, area.center().y() - s / 2, s, s + 3);
    }
    const Drawn d = describe(cellContent, m_model.columns()[index.column()], m_state.dark());
    const QFontMetricsF fm(d.font);
    // Capped at the area, because a longer text is drawn elided to that width.
    const double w = std::min(area.width(), fm.horizontalAdvance(d.text));
    QRectF box = area;
    if (cellContent.centered && horizontal(d.align) == Qt::AlignHCenter)
        box = centredStartBlock(area, w);
    // A `centered` link starts at the left of its block, like centred texts in other cells: 40
    // wide in an area of 100, it starts at 14. A link centred through its alignment alone is
    // centred exactly and would start at 30.
    const double x = horizontal(d.align) == Qt::AlignRight                              ? box.right() - w
                     : horizontal(d.align) == Qt::AlignHCenter && !cellContent.centered ? box.center().x() - w / 2
                                                                                        : box.left();
    return QRectF(x, area.center().y() - fm.height() / 2, w, fm.height() + 3);
}

QString ViewTableDelegate::shownText(const QModelIndex& index, const QRectF& cell) const {
    const CellContent& cellContent = m_model.cellAt(index.row(), index.column());
    if (cellContent.kind == CellContent::Kind::custom || cellContent.kind == CellContent::Kind::iconLink)
        return QString();
    const Drawn d = describe(cellContent, m_model.columns()[index.column()], m_state.dark());
    if (cellContent.kind == CellContent::Kind::buySell)
        return d.text; // a badge as wide as its text
    const QFontMetricsF fm(d.font);
    const QRectF area = contentRect(index, cell);
    // Links are elided to the whole content area, as `paintCell` does, not to a centred block.
    if (cellContent.kind == CellContent::Kind::link)
        return fm.elidedText(d.text, Qt::ElideRight, area.width());
    // Measured the same way as in `paintCell`; another measure could report a full text where the
    // painted one is elided, or the reverse.
    const double width = singleRun(d.text) ? m_texts->get(d.font, d.text).width : fm.horizontalAdvance(d.text);
    const QRectF box = textPlace(cellContent, d, area, width).box;
    return width > box.width() ? fm.elidedText(d.text, Qt::ElideRight, box.width()) : d.text;
}

void ViewTableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintCell(p, option, index);
    if (!m_state.keyboardRing)
        return;
    const QRectF part = m_state.keyboardRing(index, QSizeF(option.rect.size()));
    if (part.isEmpty())
        return;
    // The focus ring of the other controls: the focus line over an inner line, so that it reads
    // on a tinted row, a badge or a link in both themes.
    const ThemePalette palette(m_state.dark());
    // The ring comes in the cell's coordinates and is moved to the painter's. Inset by 1.5, the 2
    // wide focus line covers 0.5 to 2.5 from the edge of the part; the 1 wide inner line, another
    // 1.5 in, covers 2.5 to 3.5, so the two touch without overlapping.
    const QRectF ring = part.translated(option.rect.topLeft()).adjusted(1.5, 1.5, -1.5, -1.5);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(palette.role(VisualRole::focus), 2));
    p->drawRoundedRect(ring, 4, 4);
    p->setPen(QPen(palette.role(VisualRole::focusInner), 1));
    p->drawRoundedRect(ring.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    p->restore();
}

// Each early return restores the painter saved at the top; a new branch has to do the same, or its
// pen, font and hints reach the cells painted next.
void ViewTableDelegate::paintCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool dark = m_state.dark();
    const QRectF cell = option.rect;
    p->save();
    const CellContent& cellContent = m_model.cellAt(index.row(), index.column());
    const auto& column = m_model.columns()[index.column()];
    // Cell rectangles lie on whole pixels, so their fills need no antialiasing (and take the
    // engine's plain span fill); shapes and lines drawn below turn it on. A cell that covers
    // itself (a live cell's flash) is not filled twice.
    if (!(cellContent.fillsCell && cellContent.kind == CellContent::Kind::custom && column.noCellPadding)) {
        p->fillRect(cell, rowBackground(index.row()));
        if (m_state.rowDividers() && index.row() < m_model.rowCount() - 1)
            p->fillRect(QRectF(cell.left(), cell.bottom(), cell.width(), 1), themeColor(ColorRole::divider, dark));
    }
    p->setRenderHint(QPainter::Antialiasing);

    // `forceDark` changes the colours of the content only; the row background and the divider stay
    // in the table's theme.
    const bool cellDark = dark || cellContent.forceDark;
    const QRectF area = contentRect(index, cell);
    if (cellContent.kind == CellContent::Kind::custom) {
        if (cellContent.paint)
            cellContent.paint(*p, column.noCellPadding ? cell : area, cellDark);
        p->restore();
        return;
    }
    if (cellContent.kind == CellContent::Kind::iconLink) {
        // Taken from the same function that answers hit tests, so the icon and its line are drawn
        // exactly where a tap counts. The 3 added there for the underline are taken off again for
        // the icon.
        const QRectF r = linkRect(index, cell);
        cellContent.icon.paint(p, r.adjusted(0, 0, 0, -3).toRect());
        p->setPen(QPen(withOpacity(ViewTableCellStyles::linkColor(cellContent.color, cellDark), 0.5), 1.2));
        p->drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
        p->restore();
        return;
    }
    const Drawn d = describe(cellContent, column, cellDark);
    p->setFont(d.font);
    const QFontMetricsF fm(d.font);
    if (cellContent.kind == CellContent::Kind::buySell) {
        // Room of 9 on each side of the text, matched by the inset at the `drawText` below: a text
        // 24 wide gets a badge of 42.
        const double w = fm.horizontalAdvance(d.text) + 18;
        const double h = fm.height() + 6;
        // Decided by `startAligned` directly; a cell's own `alignment` does not move a badge.
        const double x = cellContent.startAligned ? area.left() : area.center().x() - w / 2;
        const QRectF badge(x, area.center().y() - h / 2, w, h);
        p->setPen(Qt::NoPen);
        p->setBrush(
            themeColor(isBuySide(cellContent.text) ? ColorRole::selectedFill : ColorRole::sellBadgeFill, cellDark));
        p->drawRoundedRect(badge, 7, 7);
        p->setPen(d.color);
        p->drawText(badge.adjusted(9, 0, -9, 0), Qt::AlignLeft | Qt::AlignVCenter, d.text);
        p->restore();
        return;
    }
    if (cellContent.kind == CellContent::Kind::link) {
        // The rectangle is the text's height plus 3, so the text goes in its upper part and the
        // underline on its bottom edge.
        const QRectF r = linkRect(index, cell);
        p->setPen(d.color);
        p->drawText(QRectF(r.left(), r.top(), r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(d.text, Qt::ElideRight, area.width()));
        p->setPen(QPen(withOpacity(d.color, 0.5), 1.2));
        p->drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
        p->restore();
        return;
    }
    const bool laidOut = singleRun(d.text);
    const TextCache::Entry* shaped = laidOut ? &m_texts->get(d.font, d.text) : nullptr;
    const TextPlace place = textPlace(cellContent, d, area, shaped ? shaped->width : fm.horizontalAdvance(d.text));
    const QRectF box = place.box;
    const Qt::Alignment textAlign = place.align;
    p->setPen(d.color);
    // The elided form is cached as a text of its own, so a narrow column does not shape it again
    // at each repaint. This second `get` may invalidate the first entry, which is why the pointer
    // is replaced and the box was worked out before.
    if (shaped && shaped->width > box.width())
        shaped = &m_texts->get(d.font, fm.elidedText(d.text, Qt::ElideRight, box.width()));
    // Texts that are not a single run are left to `drawText`, which handles their line breaks and
    // tabs; nothing of them is cached.
    if (!shaped) {
        p->drawText(box, textAlign | Qt::AlignVCenter, fm.elidedText(d.text, Qt::ElideRight, box.width()));
        p->restore();
        return;
    }
    // Placed as the aligned rectangle form places one line: centred on the line's height.
    const double x = textAlign == Qt::AlignRight     ? box.right() - shaped->width
                     : textAlign == Qt::AlignHCenter ? box.left() + (box.width() - shaped->width) / 2
                                                     : box.left();
    // The point is the top left corner of the text, not its baseline. The painter's font must be
    // the one the entry was prepared with, as set above, or Qt lays the text out again.
    p->drawStaticText(QPointF(x, box.top() + (box.height() - fm.height()) / 2), shaped->text);
    p->restore();
}

// Hands back the size it is given, so the content of a cell has no say in row heights or column
// widths.
QSize ViewTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return option.rect.size();
}

} // namespace brakenvale
