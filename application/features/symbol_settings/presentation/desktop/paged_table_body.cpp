#include "features/symbol_settings/presentation/desktop/paged_table_body.h"

#include "core/widgets/desktop/table/table_bottom_pagination_loader.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brakenvale::symbol_settings {

PagedTableBody PagedTableBody::add(QVBoxLayout* layout, QWidget* parent, const QString& name,
                                   ViewDataTableOptions options) {
    PagedTableBody body;
    body.placeholder = new QLabel(parent);
    body.placeholder->setAlignment(Qt::AlignCenter);
    body.placeholder->setObjectName(name + QStringLiteral("Placeholder"));
    layout->addWidget(body.placeholder, 1);
    body.table = new ViewDataTable(std::move(options), parent);
    body.table->setObjectName(name + QStringLiteral("Table"));
    layout->addWidget(body.table, 1);
    body.paging = new TableBottomPaginationLoader(false, parent);
    layout->addWidget(body.paging);
    return body;
}

void PagedTableBody::show(bool tableShown, const QString& text, bool loadingMore) const {
    placeholder->setText(text);
    placeholder->setVisible(!tableShown);
    table->setVisible(tableShown);
    paging->setLoading(loadingMore);
}

} // namespace brakenvale::symbol_settings
