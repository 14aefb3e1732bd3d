#include "sandbox/spread_csv.h"

#include "sandbox/sandbox_catalogue.h"

#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace brakenvale::sandbox {

namespace {

// A code as its letters and digits, upper case: " Comex_Future " and "COMEX FUTURE" read alike.
QString spreadCodeKey(const QString& code) {
    QString out;
    for (const QChar c : code.trimmed())
        if (c.isLetterOrNumber() || c == u'/')
            out.append(c.toUpper());
    return out;
}

// The catalogue's name of an exchange (the code given when none is listed under its id).
QString spreadExchangeName(qint64 id, const QString& code) {
    QList<CatalogueExchange> exchanges = catalogueExchanges();
    exchanges.append(catalogueWizardExchanges());
    for (const CatalogueExchange& exchange : std::as_const(exchanges))
        if (exchange.id == id)
            return exchange.name;
    return code;
}

} // namespace

std::optional<qint64> spreadExchangeOfCode(const QString& code) {
    const QString key = spreadCodeKey(code);
    if (key.isEmpty())
        return std::nullopt;
    // The client's codes of exchanges the catalogue lists under another name.
    static const QHash<QString, QString> aliases{{QStringLiteral("COMEXFUTURE"), QStringLiteral("COMEX")},
                                                 {QStringLiteral("GIFT"), QStringLiteral("GIFTNIFTY")},
                                                 {QStringLiteral("USSTOCK"), QStringLiteral("USSTOCKS")}};
    const QString name = aliases.value(key, key);
    QList<CatalogueExchange> exchanges = catalogueExchanges();
    exchanges.append(catalogueWizardExchanges());
    for (const CatalogueExchange& exchange : std::as_const(exchanges))
        if (!exchange.deleted && spreadCodeKey(exchange.name) == name)
            return exchange.id;
    return std::nullopt;
}

std::variant<QJsonArray, SandboxReply> spreadCsvRows(const MultipartForm& parts) {
    if (!parts.contains(QStringLiteral("file")))
        return SandboxReply::error(400, QStringLiteral("A CSV file is required."));
    const QString code = QString::fromUtf8(parts.value(QStringLiteral("exchange_code")).content).trimmed();
    if (code.isEmpty())
        return SandboxReply::error(400, QStringLiteral("exchange_code is required."));
    const std::optional<qint64> exchange = spreadExchangeOfCode(code);
    if (!exchange)
        return SandboxReply::error(422, QStringLiteral("Unknown exchange %1.").arg(code));
    QJsonArray symbols;
    int lineNumber = 0;
    for (const QByteArray& line : parts.value(QStringLiteral("file")).content.split('\n')) {
        ++lineNumber;
        const QList<QByteArray> cells = line.trimmed().split(',');
        bool idOk = false;
        bool pctOk = false;
        const int symbol = cells.value(0).trimmed().toInt(&idOk);
        const double pct = cells.value(1).trimmed().toDouble(&pctOk);
        if (!idOk || !pctOk)
            continue;
        // A symbol of another exchange takes no spread from this exchange's file: the whole
        // file is refused, naming the row, so no part of it is applied.
        const CatalogueSymbol* known = catalogueSymbolById(symbol);
        if (known && known->exchangeId != *exchange)
            return SandboxReply::error(422, QStringLiteral("Symbol %2 in row %1 is not on %3.")
                                                .arg(lineNumber)
                                                .arg(symbol)
                                                .arg(spreadExchangeName(*exchange, code)));
        // A spread below 0 (or not finite) is none a trade could take: refused as well.
        if (!std::isfinite(pct) || pct < 0)
            return SandboxReply::error(
                422, QStringLiteral("The spread in row %1 is not a number of at least 0.").arg(lineNumber));
        symbols.append(QJsonObject{{"exchange_id", *exchange}, {"symbol_id", symbol}, {"spread_pct", pct}});
    }
    if (symbols.isEmpty())
        return SandboxReply::error(422, QStringLiteral("The CSV holds no spread rows."));
    return symbols;
}

QJsonArray spreadRowsAfterImport(const QJsonArray& held, const QJsonArray& imported) {
    QHash<qint64, QJsonObject> named;
    QList<qint64> order;
    for (const QJsonValue& value : imported) {
        const qint64 symbol = value.toObject().value(QLatin1String("symbol_id")).toInteger();
        if (!named.contains(symbol))
            order.append(symbol);
        named.insert(symbol, value.toObject()); // a symbol named twice takes its last row
    }
    QJsonArray out;
    QSet<qint64> placed;
    for (const QJsonValue& value : held) {
        const qint64 symbol = value.toObject().value(QLatin1String("symbol_id")).toInteger();
        if (!named.contains(symbol)) {
            out.append(value);
        } else if (!placed.contains(symbol)) {
            out.append(named.value(symbol));
            placed.insert(symbol);
        }
    }
    for (const qint64 symbol : std::as_const(order))
        if (!placed.contains(symbol))
            out.append(named.value(symbol));
    return out;
}

} // namespace brakenvale::sandbox
