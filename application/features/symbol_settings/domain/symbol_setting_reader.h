#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brakenvale::symbol_settings {

// Reads the administrator's symbol records ("/admin/symbol" and its edit reply, or an entry of
// the symbol catalogue written under the same keys) into `SymbolSetting`, display-ready: dates
// as dd/MM/yyyy (or the text received), the cut time as HH:mm, the status in title case, the
// margin type as its label, the last update in the machine's zone. It never fails: each field
// falls back on its own. Only a JSON true sets a flag (the number 1 counts for the trade
// permission alone).
struct SymbolSettingReader {
    static SymbolSetting fromAdminApiRecord(const QJsonObject& record);

    // Empty, "OPEN", "1", "TRUE" and "YES" (trimmed, any case) are open; everything else is not.
    static bool isOpenStatus(const QString& status);
    // The title when it is not blank, else the symbol, trimmed.
    static QString displaySymbol(const SymbolSetting& setting);
    // The lot size as a whole number when above 0, else 0.
    static qint64 lotSizeInt(const SymbolSetting& setting);
    // The tick size as a number when above 0, else 0.
    static double tickSizeDouble(const SymbolSetting& setting);

    // The display forms, one rule each.
    static QString displayDate(const QJsonValue& value);
    static QString displayCutTime(const QJsonValue& value);
    static QString titleCaseStatus(const QString& status);
    static QString updateTimeText(const QString& text);
    static QString userLabel(const QJsonValue& value);
    // Absent gives 0; a number is truncated; a text is read trimmed, 0 when unreadable.
    static qint64 wholeNumber(const QJsonValue& value);

    // The error text of a refused reply, trimmed: its "message", else "error"."message", else
    // "error", else a body that is itself a text; a blank one counts as none; empty otherwise.
    static QString refusalMessage(const QJsonValue& body);
};

} // namespace brakenvale::symbol_settings
