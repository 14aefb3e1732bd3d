/*
 * Turns display text into lower-case identifiers: " BTC / USD " becomes "btc_usd".
 */
#include "core/widgets/desktop/common/semantic_identifiers.h"

namespace brakenvale {

QString SemanticIdentifiers::sanitize(const QString& value) {
    const QString lower = value.toLower();
    QString out;
    out.reserve(lower.size());
    // True while inside a run of dropped characters, so only the first of them writes an
    // underscore.
    bool inSeparator = false;
    for (const QChar c : lower) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (keep) {
            out.append(c);
            inSeparator = false;
        } else if (!inSeparator) {
            out.append(QLatin1Char('_'));
            inSeparator = true;
        }
    }
    // Runs are already collapsed, so one removal per end is enough; "---" ends up empty.
    if (out.startsWith(QLatin1Char('_')))
        out.remove(0, 1);
    if (out.endsWith(QLatin1Char('_')))
        out.chop(1);
    return out;
}

} // namespace brakenvale
