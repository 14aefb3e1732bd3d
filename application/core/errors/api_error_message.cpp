/*
 * Reduces a raw error text to short lines by peeling wrappers off the front, outermost first, then
 * splitting what is left. Each step works on the result of the one before, so their order matters.
 * When nothing readable remains, the fallback line is used, so the list has at least one entry.
 */
#include "core/errors/api_error_message.h"

#include <QRegularExpression>

namespace brakenvale {

namespace {

// Only a null fallback gets the default; an empty but non-null one is kept and yields a single
// empty line.
QStringList fallbackLine(const QString& fallback) {
    return {fallback.isNull() ? QStringLiteral("Something went wrong.") : fallback};
}

} // namespace

QStringList ApiErrorMessage::splitLines(const QString& message, const QString& fallback) {
    // `\z`: the tail must reach the very end of the text (PCRE's `$` also stops before a final
    // line feed), and `.` never crosses a line feed.
    static const QRegularExpression statusTail(QStringLiteral(R"(\(\d+\)\.\s*(.+)\z)"));
    static const QRegularExpression bracketedNumber(QStringLiteral(R"(^\[\d+\]\s*)"));
    static const QRegularExpression separators(QStringLiteral(R"(\s*;\s*|\n+)"));

    QString text = message.trimmed();
    if (text.isEmpty())
        return fallbackLine(fallback);
    // Must go before the label step below, which cuts at the first ": " only: "Exception: Bad
    // request: Name missing" becomes "Bad request: Name missing" here and "Name missing" there.
    if (text.startsWith(QLatin1String("Exception: ")))
        text = text.mid(11).trimmed();

    const QRegularExpressionMatch tail = statusTail.match(text);
    if (tail.hasMatch())
        text = tail.captured(1).trimmed();

    const qsizetype colon = text.indexOf(QLatin1String(": "));
    // Only a short lead counts as a label; a first ": " at position 40 or later is taken as part
    // of the sentence and kept.
    if (colon > 0 && colon < 40) {
        const QString after = text.mid(colon + 2).trimmed();
        if (!after.isEmpty())
            text = after;
    }

    text.remove(bracketedNumber);
    text = text.trimmed();
    text.replace(QLatin1String("exchange_settings"), QLatin1String("exchange settings"));

    QStringList lines;
    for (const QString& piece : text.split(separators)) {
        const QString line = piece.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    // Reached when the text held separators only, such as ";".
    if (lines.isEmpty())
        return fallbackLine(fallback);
    return lines;
}

QString ApiErrorMessage::userFacing(const QString& message, const QString& fallback) {
    return splitLines(message, fallback).join(u'\n');
}

} // namespace brakenvale
