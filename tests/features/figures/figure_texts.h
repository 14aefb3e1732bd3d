#pragma once

// The texts a figure may be written in, and a case of one column of one table: what its cell
// shows and its file writes for a row holding a value in the column. The books' figure tests and
// the every-table figure test read these, so that a figure's one text is named in one place.
#include "core/utils/decimal_amount.h"
#include "core/utils/quantity_text.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_activity/user_details_table_export.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace brakenvale::test {

// The one text a figure is written in: a quantity, an amount, a position's price (grouped beside
// its current price) and an order's or a trade's price (the price cell's places); and the user
// details' files' number rule (whole without places, else two, never grouped).
enum class Figure { quantity, money, price, orderPrice, fileNumber };

inline QString figureText(Figure kind, double value) {
    switch (kind) {
    case Figure::quantity:
        return quantityText(value);
    case Figure::money:
        return realToFixed(value);
    case Figure::price:
        return priceCellText(value);
    case Figure::orderPrice:
        return CellContent::priceCell(value).displayText();
    case Figure::fileNumber:
        return UserDetailsTableExport::number(value);
    }
    return {};
}

// One figure of one table: its shown and exported texts for a row holding `value` in the column.
struct FigureCase {
    const char* book = "";
    const char* column = "";
    double value = 0;
    Figure kind = Figure::money;
    // The text its file writes, where the file has its own rule for the column.
    std::optional<Figure> file{};
    std::function<QString(double)> shown{};
    std::function<QString(double)> exported{};
};

template <class Row>
FigureCase figure(const char* book, const char* column, double value, Figure kind,
                  std::function<TableColumnDescriptions<Row>()> columns, std::function<Row(double)> rowOf) {
    const auto texts = [column, columns, rowOf](bool exported) {
        return [column, columns, rowOf, exported](double v) {
            const TableColumnDescriptions<Row> all = columns();
            const TableColumnDescription<Row>* entry = all.find(QString::fromLatin1(column));
            if (!entry)
                return QStringLiteral("no column");
            const Row row = rowOf(v);
            return exported ? all.exportText(row, entry->column) : all.cell(row, entry->column).displayText();
        };
    };
    return {book, column, value, kind, std::nullopt, texts(false), texts(true)};
}

} // namespace brakenvale::test
