#include "features/symbol_settings/presentation/desktop/script_settings_page.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/symbol_settings/presentation/desktop/script_settings_page_internal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace brakenvale::symbol_settings {

namespace {

QString scrpWhole(double value) {
    return QString::number(qint64(std::llround(value)));
}

} // namespace

QWidget* scriptSampleBody(bool bonus, QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    options.stretchColumns = true;
    auto* table = new ViewDataTable(std::move(options), body);
    table->setObjectName(bonus ? QStringLiteral("scriptBonusTable") : QStringLiteral("scriptDividendTable"));
    const QString ratio = bonus ? QStringLiteral("BONUS RATIO") : QStringLiteral("DIVIDEND RATIO");
    const QString effect = bonus ? QStringLiteral("BONUS EFFECT PRICE") : QStringLiteral("DIVIDEND EFFECT PRICE");
    table->setColumns({scrpColumn("username", QStringLiteral("USERNAME"), 150),
                       scrpColumn("symbol", QStringLiteral("SYMBOL"), 150),
                       scrpColumn("netQty", QStringLiteral("NET QTY"), 150, true, true),
                       scrpColumn("closePrice", QStringLiteral("CLOSE PRICE"), 150, true, true),
                       scrpColumn("ratio", ratio, 150, true, true),
                       scrpColumn("afterEffectNetQty", QStringLiteral("AFTER EFFECT NET QTY"), 180, true, true),
                       scrpColumn("effectPrice", effect, 180, true, true)});
    const QList<BonusDividendEntry> rows =
        bonus ? BonusDividendEntry::bonusSamples() : BonusDividendEntry::dividendSamples();
    TableRows<BonusDividendEntry>::Functions f;
    f.rowKey = [](const BonusDividendEntry& r) { return r.id; };
    f.cellBuilder = [](const BonusDividendEntry& r, const ViewTableColumn& c) -> CellContent {
        const auto number = [&](double value, bool accent) {
            CellContent cell = CellContent::textCell(scrpWhole(value));
            cell.alignment = Qt::AlignCenter;
            // The accent text tone of the theme the cell is painted in.
            if (accent)
                cell.sideTone = true;
            return cell;
        };
        if (c.id == u"username")
            return CellContent::textCell(r.username);
        if (c.id == u"symbol")
            return CellContent::textCell(r.symbol);
        if (c.id == u"netQty")
            return number(r.netQty, true);
        if (c.id == u"closePrice")
            return number(r.closePrice, false);
        if (c.id == u"afterEffectNetQty")
            return number(r.afterEffectNetQty, true);
        if (c.id == u"effectPrice")
            return number(r.effectPrice, false);
        CellContent cell = CellContent::textCell(r.ratio);
        cell.alignment = Qt::AlignCenter;
        return cell;
    };
    f.sortValue = [](const BonusDividendEntry& r, const QString& k) -> SortValue {
        if (k == u"username")
            return r.username;
        if (k == u"symbol")
            return r.symbol;
        if (k == u"ratio")
            return r.ratio;
        if (k == u"netQty")
            return r.netQty;
        if (k == u"closePrice")
            return r.closePrice;
        if (k == u"afterEffectNetQty")
            return r.afterEffectNetQty;
        return r.effectPrice;
    };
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
