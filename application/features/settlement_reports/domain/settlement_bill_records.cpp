/*
 * Tells a downloaded bill from a refusal and names the file it is saved under. The status decides
 * first: outside 200 to 299 the body is searched for an error text, and inside that range any
 * non-empty body is taken as the bill without looking at its content.
 */
#include "features/settlement_reports/domain/settlement_bill_records.h"
#include "core/utils/json_readers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace brakenvale {

namespace {

// Objects and arrays take a separate conversion from plain values, so a structured error message
// still yields text.
QString billJsonText(const QJsonValue& v) {
    return v.isObject() || v.isArray() ? stringIdFromJson(v) : jsonScalarText(v);
}

std::optional<QString> billErrorOfBody(const QByteArray& body) {
    if (body.isEmpty())
        return std::nullopt;
    // Stateless decoding treats a character cut off at the end as an error instead of holding it
    // for a next chunk. Checking `hasError` after decoding keeps broken text out of the message
    // shown.
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = strict.decode(body);
    if (strict.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    // The first key that is neither missing nor null decides: {"message": null, "error": "Locked"}
    // gives "Locked". If that key's text is blank, the search ends and the caller falls back to
    // the status message.
    for (const char* key : {"message", "error", "errMessage"}) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            continue;
        const QString message = billJsonText(v);
        return message.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(message);
    }
    return std::nullopt;
}

} // namespace

Result<QByteArray> readSettlementBillReply(int status, const QByteArray& body) {
    if (status < 200 || status > 299)
        return ServerFailure(
            billErrorOfBody(body).value_or(QStringLiteral("Failed to generate bill (status %1).").arg(status)));
    if (body.isEmpty())
        return ServerFailure(QStringLiteral("Bill generation returned no data."));
    return body;
}

QString settlementBillExtension(const QString& format) {
    const QString lower = format.toLower();
    return lower == u"excel" || lower == u"xlsx" ? QStringLiteral("xlsx") : QStringLiteral("pdf");
}

QString settlementBillFileName(const QString& billType, const std::optional<SettlementPeriod>& period, qint64 periodId,
                               const QString& extension) {
    QString part;
    if (period) {
        // Characters outside the allowed set are dropped, not replaced: a start of
        // "2026-01-05T00:00:00" becomes "2026-01-05T000000", while plain dates stay whole, as in
        // "2026-01-05_to_2026-01-11".
        const QString raw = period->periodStart + QStringLiteral("_to_") + period->periodEnd;
        part.reserve(raw.size());
        for (const QChar c : raw)
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                c == u'-')
                part.append(c);
    } else {
        part = QString::number(periodId);
    }
    return QStringLiteral("Settlement_Bill_") + billType + QLatin1Char('_') + part + QLatin1Char('.') + extension;
}

} // namespace brakenvale
