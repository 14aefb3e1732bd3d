#include "features/symbol_settings/presentation/desktop/script_settings_page.h"

#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/symbol_settings/presentation/desktop/script_settings_columns.h"
#include "features/symbol_settings/presentation/desktop/script_settings_page_internal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale::symbol_settings {

QWidget* scriptSampleBody(bool bonus, QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    options.stretchColumns = true;
    auto* table = new ViewDataTable(std::move(options), body);
    table->setObjectName(bonus ? QStringLiteral("scriptBonusTable") : QStringLiteral("scriptDividendTable"));
    const TableColumnDescriptions<BonusDividendEntry> columns = bonusDividendColumns(bonus);
    table->setColumns(columns.columns());
    const QList<BonusDividendEntry> rows =
        bonus ? BonusDividendEntry::bonusSamples() : BonusDividendEntry::dividendSamples();
    TableRows<BonusDividendEntry>::Functions f;
    f.rowKey = [](const BonusDividendEntry& r) { return r.id; };
    f.cellBuilder = [columns](const BonusDividendEntry& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    f.sortValue = [columns](const BonusDividendEntry& r, const QString& id) { return columns.sortKey(r, id); };
    table->setRows(std::make_shared<TableRows<BonusDividendEntry>>(
                       std::vector<BonusDividendEntry>(rows.begin(), rows.end()), std::move(f)),
                   1);
    layout->addWidget(table, 1);
    auto* submitRow = new QHBoxLayout;
    auto* submit =
        new CustomActionButton({.text = QStringLiteral("Submit"), .width = 150, .height = 40, .borderRadius = 8}, body);
    submit->setObjectName(bonus ? QStringLiteral("scriptBonusSubmit") : QStringLiteral("scriptDividendSubmit"));
    submit->setDisabledLook(true);
    submit->setToolTip(ScriptSettingsPage::notAvailableText());
    auto* note = new QLabel(ScriptSettingsPage::notAvailableText(), body);
    note->setObjectName(bonus ? QStringLiteral("scriptBonusNote") : QStringLiteral("scriptDividendNote"));
    submitRow->addWidget(submit);
    submitRow->addWidget(note);
    submitRow->addStretch(1);
    layout->addLayout(submitRow);
    return body;
}

} // namespace brakenvale::symbol_settings
