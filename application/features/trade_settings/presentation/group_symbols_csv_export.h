#pragma once

#include "core/errors/result.h"
#include "features/trade_settings/domain/group_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace brakenvale {
class ExportFileSaver;
}

namespace brakenvale::trade_settings {

// The symbols of one group as a CSV file: "symbol,quantityMax,lotMax,breakQuantity,breakUpLot",
// one line per symbol, LF line ends, no byte order mark, RFC 4180 quoting. The file opens at
// once in the default program, so a name that a spreadsheet would take for a formula (starting
// with "=", "+", "-" or "@") is written with a leading "'"; the numbers stay numbers.
class GroupSymbolsCsvExport {
public:
    static QString buildCsv(const QList<GroupSymbol>& symbols);
    static QString escapeField(const QString& text);
    // The group's name cleaned as every export name, else "group_symbols", "_", the time, ".csv".
    static QString fileName(const QString& groupName, qint64 nowMs);
    // True when written and opened, false when the save was cancelled.
    static QCoro::Task<Result<bool>> saveAndOpen(ExportFileSaver& saver, QString groupName, QList<GroupSymbol> symbols,
                                                 qint64 nowMs);
};

} // namespace brakenvale::trade_settings
