#pragma once

#include "core/themes/theme_palette.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;

namespace brakenvale {

// One row of an open dropdown list, as drawn.
struct DropdownRow {
    QString text{};
    QString subtitle{};
    bool chosen = false;   // single choice: the row of the current value (tinted)
    bool checkbox = false; // multi choice: a checkbox row
    bool ticked = false;
    bool enabled = true;
    bool locked = false;
    QPixmap leading{}; // drawn before the text, then a gap of 8
};

enum class CheckboxSide { before, after };

// The rows of an open dropdown, painted (lists can be long). It reports a click on an enabled
// row through `rowClicked` and changes nothing itself; the dropdown sets the rows and the
// highlight again. A long list is given as a count and a function making a row: only the rows
// painted or clicked are made (a broker's user list holds 100,000 names).
//
// The rows' texts and height are published as properties, so that what reads the screen (an
// accessibility check, a test of the texts' contrast) finds the painted texts and their places.
class AppDropdownList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList paintedRowTexts READ paintedRowTexts)
    Q_PROPERTY(int paintedRowHeight READ rowHeight)

public:
    AppDropdownList(ThemePalette palette, CheckboxSide side, QWidget* parent = nullptr);
    ~AppDropdownList() override;

    // Makes row `index` (0 <= index < the count) as it is drawn; it holds only values.
    using RowMaker = std::function<DropdownRow(int index)>;

    void setRows(QList<DropdownRow> rows, int highlighted, int rowHeight);
    void setRows(int count, RowMaker row, int highlighted, int rowHeight);
    int rowCount() const { return m_count; }
    DropdownRow row(int index) const;
    // Every row, top to bottom (made once for a list given by a function).
    const QList<DropdownRow>& rows() const;
    int highlighted() const { return m_highlighted; }
    int rowHeight() const { return m_rowHeight; }
    // The text of each row, top to bottom.
    QStringList paintedRowTexts() const;
    QRect rowRect(int row) const;
    int rowAt(const QPoint& pos) const;
    QSize sizeHint() const override;

    // The 14 x 14 checkbox of the multi-choice rows.
    static void paintCheckbox(QPainter& painter, const QRectF& box, bool ticked, bool enabled, bool locked,
                              const ThemePalette& palette);

Q_SIGNALS:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ThemePalette m_palette;
    CheckboxSide m_side;
    // The rows as given, or made from `m_maker` when first asked for whole.
    mutable QList<DropdownRow> m_rows;
    RowMaker m_maker;
    int m_count = 0;
    int m_highlighted = -1;
    int m_rowHeight = 26;
};

} // namespace brakenvale
