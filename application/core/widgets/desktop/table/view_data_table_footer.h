#pragma once

#include "core/widgets/desktop/table/view_table_column.h"

#include <QColor>
#include <QHash>
#include <QRectF>
#include <QWidget>

#include <optional>

class QFontMetricsF;

namespace brakenvale {

class ThemeFollower;
class ThemePalette;

// The totals bar a table's footer builder returns: one cell per column at the column's
// displayed width, numeric totals coloured by sign, short separators between cells.
class ViewDataTableFooter : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<ViewTableColumn> columns{}; // at displayed widths, as the table hands them over
        QHash<QString, QString> values{};
        bool forceDark = false;
        bool showDividers = true;
        std::optional<QColor> textColor{};
        std::optional<QColor> backgroundColor{};
        QHash<QString, QColor> valueColors{};
    };
    static constexpr int kHeight = 35;

    explicit ViewDataTableFooter(Options options, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The colour of one cell's text.
    QColor colorFor(int column) const;
    // Where one cell's text is drawn: inside its cell, or, for a label wider than its column,
    // on over the empty cells after it.
    QRectF textRect(int column) const;
    // The dark palette when the option or the table that holds the bar forces it, else the window's.
    ThemePalette themePalette() const;
    // The table that holds the bar tells it when it draws dark by its own flag.
    void setTableDark(bool dark);
    // New totals for the same columns (a live list's totals follow its rows).
    void setValues(QHash<QString, QString> values);
    const Options& options() const { return m_options; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct TextPlace {
        QRectF cell{};
        QRectF text{};
        Qt::Alignment align{};
    };
    TextPlace textPlace(int column, const QFontMetricsF& metrics) const;

    Options m_options;
    bool m_tableDark = false;
    ThemeFollower* m_theme = nullptr;
};

} // namespace brakenvale
