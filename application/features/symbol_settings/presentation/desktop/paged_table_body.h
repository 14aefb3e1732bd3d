#pragma once

#include "core/widgets/desktop/table/view_data_table.h"

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace brakenvale {
class TableBottomPaginationLoader;
} // namespace brakenvale

namespace brakenvale::symbol_settings {

// The body of a list on the symbol settings pages: the centred placeholder that stands in the
// table's place while there is nothing to list, the table, and the loader under it that turns
// while a further page loads.
struct PagedTableBody {
    QLabel* placeholder = nullptr;
    ViewDataTable* table = nullptr;
    TableBottomPaginationLoader* paging = nullptr;

    // Adds the three to `layout`, under `parent`, named `name` + "Placeholder" and `name` + "Table".
    static PagedTableBody add(QVBoxLayout* layout, QWidget* parent, const QString& name, ViewDataTableOptions options);

    // Shows the table, or the placeholder reading `text` in its place, and the loader while
    // `loadingMore`.
    void show(bool tableShown, const QString& text, bool loadingMore) const;
};

} // namespace brakenvale::symbol_settings
