#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <memory>

namespace brakenvale {

class ViewDataTableModel;

// Paints every cell of the data table from its CellContent (row background by precedence: row
// colour, selected, hovered, plain; then the divider and the content) and hit-tests link taps.
class ViewTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct ViewState {
        std::function<bool()> dark;
        std::function<int()> hoveredRow;
        std::function<QString()> selectedKey;
        std::function<bool()> rowDividers;
        // Where the keyboard stands in a cell of `cell`'s size, in the cell's coordinates: ringed.
        // Empty for every other cell, and while the table does not have the keyboard.
        std::function<QRectF(const QModelIndex& index, QSizeF cell)> keyboardRing{};
    };

    ViewTableDelegate(const ViewDataTableModel& model, ViewState state, QObject* parent = nullptr);
    ~ViewTableDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text a cell shows in `cell` as it is painted: its whole text, or the elided form where
    // its room is too narrow; empty for a cell that paints no text of its own (icons, custom).
    QString shownText(const QModelIndex& index, const QRectF& cell) const;
    // Where the tappable text or icon of a link cell is drawn in `cell` (empty when none).
    QRectF linkRect(const QModelIndex& index, const QRectF& cell) const;
    // The background of a row: row colour, else selected, else hovered, else plain.
    QColor rowBackground(int row) const;

private:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QRectF contentRect(const QModelIndex& index, const QRectF& cell) const;

    // Laid-out cell texts by font and text: a frame draws mostly the texts of the last one.
    class TextCache;

    const ViewDataTableModel& m_model;
    ViewState m_state;
    std::unique_ptr<TextCache> m_texts;
};

} // namespace brakenvale
