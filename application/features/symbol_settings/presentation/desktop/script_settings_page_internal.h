#pragma once
// Shared by the script settings page's files (the page, its filter bars, its tables, the
// example tabs): the columns they lay out and the body of an example tab.
#include "core/widgets/desktop/table/view_data_table.h"

#include <QString>
#include <QWidget>

namespace brakenvale::symbol_settings {

inline ViewTableColumn scrpColumn(const char* key, const QString& title, double width, bool sortable = true,
                                  bool centred = false) {
    ViewTableColumn c{.id = QLatin1String(key), .label = title, .width = width, .sortable = sortable};
    c.alignment = (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    return c;
}

// The body of the Bonus or the Dividend tab: the example rows with a "Submit" that sends nothing.
QWidget* scriptSampleBody(bool bonus, QWidget* parent);

} // namespace brakenvale::symbol_settings
