/*
 * Builds the request URL of a server export from its filters. Each filter that is set becomes one
 * "name=value" piece, and the pieces are joined at the end, so a skipped filter leaves no stray
 * "&".
 */
#include "core/export/admin_trading_export_params.h"

#include <QUrl>

namespace brakenvale {

namespace {

// Percent-encoding yields plain ASCII, so reading it as Latin-1 loses nothing.
QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QString joinedIds(const QList<int>& ids) {
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

// Each text is encoded before joining, so a comma inside one cannot pass for a separator: "A,B"
// and "C D" give "A%2CB,C%20D".
QString joinedTexts(const QStringList& texts) {
    QStringList parts;
    for (const auto& t : texts)
        parts.append(encoded(t));
    return parts.join(QLatin1Char(','));
}

} // namespace

QString adminTradingExportUrl(const QString& apiBase, const AdminTradingExportParams& p) {
    QStringList query;
    query << QStringLiteral("type=") + encoded(p.type.trimmed())
          << QStringLiteral("format=") + encoded(p.format.trimmed());
    const QString from = p.from.value_or(QString()).trimmed();
    const QString to = p.to.value_or(QString()).trimmed();
    // The period goes out whole or not at all: a from with a blank to sends neither.
    if (!from.isEmpty() && !to.isEmpty())
        query << QStringLiteral("from=") + encoded(from) << QStringLiteral("to=") + encoded(to);
    if (p.profileId && *p.profileId >= 1)
        query << QStringLiteral("profile_id=") + QString::number(*p.profileId);
    if (!p.exchangeIds.isEmpty())
        query << QStringLiteral("exchange_ids=") + joinedIds(p.exchangeIds);
    if (!p.exchangeNames.isEmpty())
        query << QStringLiteral("exchange_names=") + joinedTexts(p.exchangeNames);
    if (!p.symbolIds.isEmpty())
        query << QStringLiteral("symbol_ids=") + joinedIds(p.symbolIds);
    if (!p.symbols.isEmpty())
        query << QStringLiteral("symbols=") + joinedTexts(p.symbols);
    if (!p.orderTypes.isEmpty())
        query << QStringLiteral("order_types=") + joinedTexts(p.orderTypes);
    // The path brings its own leading slash, so apiBase is expected without a trailing one.
    return apiBase + QStringLiteral("/admin/trading/export?") + query.join(QLatin1Char('&'));
}

} // namespace brakenvale
