/*
 * Describes the three columns of the banned scripts table, all built by one helper so that they
 * share alignment, weight and the lack of sorting.
 */
#include "features/audit_reports/presentation/desktop/banned_scripts_columns.h"

namespace brakenvale {
namespace {

using BanColumn = TableColumnDescription<BanScriptEntity>;

// `text` is copied into the cell function and runs each time a cell is built, so it must not refer
// to short-lived data.
BanColumn banText(const char* id, const char* label, double width,
                  std::function<QString(const BanScriptEntity&)> text) {
    return {.column = {.id = QString::fromLatin1(id),
                       .label = QString::fromLatin1(label),
                       .width = width,
                       .sortable = false,
                       .alignment = Qt::AlignLeft | Qt::AlignVCenter},
            .cell = [text](const BanScriptEntity& r) {
                CellContent cell = CellContent::textCell(text(r));
                cell.fontWeight = 600;
                return cell;
            }};
}

} // namespace

TableColumnDescriptions<BanScriptEntity> bannedScriptsColumns(std::function<QString()> level) {
    return TableColumnDescriptions<BanScriptEntity>(
        {banText("exchange", "EXCHANGE", 150, [](const BanScriptEntity& r) { return r.exchangeName; }),
         banText("symbol", "SYMBOL", 280, [](const BanScriptEntity& r) { return r.displayTitle(); }),
         banText("banBy", "BAN BY", 150, [level](const BanScriptEntity& r) {
             // The level is asked for per cell, so the same columns stay right after the list
             // changes to another ban level.
             return r.displayBanBy(level ? level() : QStringLiteral("exchange"));
         })});
}

} // namespace brakenvale
