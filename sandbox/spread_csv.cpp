#include "sandbox/spread_csv.h"

#include <QJsonObject>

namespace brakenvale::sandbox {

std::variant<QJsonArray, SandboxReply> spreadCsvRows(const MultipartForm& parts) {
    if (!parts.contains(QStringLiteral("file")))
        return SandboxReply::error(400, QStringLiteral("A CSV file is required."));
    const QString code = QString::fromUtf8(parts.value(QStringLiteral("exchange_code")).content).trimmed();
    if (code.isEmpty())
        return SandboxReply::error(400, QStringLiteral("exchange_code is required."));
    const int exchange = code == u"NSE" ? 1 : code == u"MCX" ? 2 : 3;
    QJsonArray symbols;
    for (const QByteArray& line : parts.value(QStringLiteral("file")).content.split('\n')) {
        const QList<QByteArray> cells = line.trimmed().split(',');
        bool idOk = false;
        bool pctOk = false;
        const int symbol = cells.value(0).trimmed().toInt(&idOk);
        const double pct = cells.value(1).trimmed().toDouble(&pctOk);
        if (idOk && pctOk)
            symbols.append(QJsonObject{{"exchange_id", exchange}, {"symbol_id", symbol}, {"spread_pct", pct}});
    }
    if (symbols.isEmpty())
        return SandboxReply::error(422, QStringLiteral("The CSV holds no spread rows."));
    return symbols;
}

} // namespace brakenvale::sandbox
