/*
 * Replaces a trailing status of zero in a failure message with words about an unreachable server.
 */
#include "core/widgets/desktop/common/failure_words.h"

#include <QRegularExpression>

namespace brakenvale {

QString withPlainFailureWords(const QString& message) {
    static const QRegularExpression statusZero(QStringLiteral("\\s*\\(\\s*0\\s*\\)\\s*\\.?\\s*$"));
    const QRegularExpressionMatch match = statusZero.match(message);
    if (!match.hasMatch())
        return message;
    QString text = message.left(match.capturedStart());
    // The added words bring their own colon, so "Save failed: (0)" is first cut to "Save failed"
    // to avoid a doubled one.
    while (text.endsWith(u':') || text.endsWith(u' '))
        text.chop(1);
    if (text.isEmpty()) {
        // The words alone, as a sentence of their own.
        QString alone = QString::fromUtf8(kUnreachableServerWords + 2);
        alone[0] = alone[0].toUpper();
        return alone;
    }
    return text + QString::fromUtf8(kUnreachableServerWords);
}

} // namespace brakenvale
