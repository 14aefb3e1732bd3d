/*
 * Turns a group's symbols into CSV text, names the file and hands the UTF-8 bytes to the saver.
 * Names pass through the escaping, while the numbers are written directly.
 */
#include "features/trade_settings/presentation/group_symbols_csv_export.h"

#include "core/export/export_file_saver.h"
#include "core/export/table_export_service.h"

namespace brakenvale::trade_settings {

QString GroupSymbolsCsvExport::escapeField(const QString& text) {
    QString field = text;
    // The quote mark goes in before the check for quoting, so it ends up inside the quotes: `=A,1`
    // becomes `'=A,1` and then `"'=A,1"`. An empty field has no first character to test.
    if (!field.isEmpty() && (field[0] == u'=' || field[0] == u'+' || field[0] == u'-' || field[0] == u'@'))
        field.prepend(u'\'');
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r'))
        return u'"' + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return field;
}

QString GroupSymbolsCsvExport::buildCsv(const QList<GroupSymbol>& symbols) {
    QString out = QStringLiteral("symbol,quantityMax,lotMax,breakQuantity,breakUpLot\n");
    for (const GroupSymbol& s : symbols)
        out += escapeField(s.symbolName) + u',' + QString::number(s.quantityMax) + u',' + QString::number(s.lotMax) +
               u',' + QString::number(s.breakQuantity) + u',' + QString::number(s.breakUpLot) + u'\n';
    return out;
}

QString GroupSymbolsCsvExport::fileName(const QString& groupName, qint64 nowMs) {
    return TableExportService::fileName(groupName.isEmpty() ? QStringLiteral("group_symbols") : groupName, nowMs,
                                        QStringLiteral("csv"));
}

// `saver` is a reference used across the wait, so it must outlive the task; the name and the
// symbols are the coroutine's own copies.
QCoro::Task<Result<bool>> GroupSymbolsCsvExport::saveAndOpen(ExportFileSaver& saver, QString groupName,
                                                             QList<GroupSymbol> symbols, qint64 nowMs) {
    auto saving = saver.saveAndOpen(buildCsv(symbols).toUtf8(), QStringLiteral("Save group symbols CSV"),
                                    fileName(groupName, nowMs));
    co_return co_await saving;
}

} // namespace brakenvale::trade_settings
