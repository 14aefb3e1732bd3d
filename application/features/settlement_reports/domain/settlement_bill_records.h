#pragma once

#include "core/errors/result.h"
#include "features/settlement/domain/settlement_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

struct DownloadSettlementBillParams {
    qint64 settlementPeriodId = 0;
    qint64 profileId = 0;
    QString format{}; // "html", "pdf" or "xlsx"
    QString type{};   // "regular" or "advance"
    bool operator==(const DownloadSettlementBillParams&) const = default;
};

// The bill reply: the bytes of a 2xx reply that has some; else the refusal's text, read from a
// body that is strict UTF-8 JSON ("message", "error" or "errMessage", the first present and not
// blank), or "Failed to generate bill (status N)."; "Bill generation returned no data." for an
// empty 2xx body.
Result<QByteArray> readSettlementBillReply(int status, const QByteArray& body);

// "xlsx" for "excel" or "xlsx" in any case, "pdf" for anything else.
QString settlementBillExtension(const QString& format);
// "Settlement_Bill_<type>_<start>_to_<end>.<ext>", the period part kept to A–Z, a–z, 0–9, "_"
// and "-"; the period id when the period is unknown.
QString settlementBillFileName(const QString& billType, const std::optional<SettlementPeriod>& period, qint64 periodId,
                               const QString& extension);

} // namespace brakenvale
