#pragma once

#include "features/market_watch/domain/market_watch_types.h"
#include "features/symbol_settings/domain/symbol_settings_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale::symbol_settings {

// The request bodies of the administrator's symbol writes, built from display values.
struct SymbolWriteBodies {
    // The PUT body of one symbol's edit. A tick size of 0 or less (or none) is sent as 1 with
    // the automatic tick size on; the lot size is rounded half away from zero; "CLOSE" only for
    // a close or closed status; "cut_date" only when there is one. Cut time, margins, ban and
    // spread are not part of it.
    static QJsonObject symbolEdit(const SymbolSetting& setting);

    // A display date as the server's yyyy-MM-dd: an ISO text ("-" and no "/") before its "T";
    // d/M/yyyy padded; empty for blank; any other text unchanged.
    static QString apiDate(const QString& displayDate);
    // A calendar date as the server's yyyy-MM-dd.
    static QString apiDate(const QDate& date);

    // {"items": ..., then "exchange_id" when above 0, else "exchange" when not blank}.
    static QJsonObject bulkUpdate(const QJsonArray& items, const std::optional<QString>& exchange,
                                  std::optional<qint64> exchangeId);
    // One item of the bulk dialog: "symbol_id" and the fields it applies, in the server's order.
    static QJsonObject bulkItem(qint64 symbolId, const SymbolBulkFields& fields);
    // One item of the dates-only update: "symbol_id" and the given dates.
    static QJsonObject datesItem(qint64 symbolId, const SymbolBulkDates& dates);
    // The split script's cut date item: the cut date text as the caller wrote it.
    static QJsonObject splitScriptItem(const QString& cutDate, qint64 symbolId);

    // One ban row: "ban_by" upper-cased when given, "isBan" (the server's mixed case).
    static QJsonObject banRow(qint64 symbolId, const std::optional<QString>& banBy, bool isBan);
    // {"rows": ..., "master_profile_id" when above 0}.
    static QJsonObject scriptBans(std::optional<qint64> masterProfileId, const QJsonArray& rows);

    // One roll-over mapping item, active.
    static QJsonObject rolloverItem(qint64 exchangeId, const QString& fromSymbol, const QString& toSymbol,
                                    const QString& notes);

    // The media type of an upload by its file name: the two spreadsheet types, else octet-stream.
    static QString spreadsheetContentType(const QString& fileName);
};

} // namespace brakenvale::symbol_settings
