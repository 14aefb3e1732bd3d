/*
 * Picks one message for a failed session setup in three stages: the exception's own text if it is
 * a FormatException, then a table of word rules, then a generic sentence around the cleaned-up
 * text. The first stage that yields something wins.
 */
#include "core/errors/login_session_setup_failure_message.h"

#include "core/errors/app_exception.h"

#include <QStringList>

namespace brakenvale {

namespace {

// A rule applies when any word of the first list occurs and, if the second list has entries, any
// of those too. The words must be lower case, because they are compared with lower-cased text.
struct WordRule {
    QStringList anyOf;
    QStringList alsoOneOf; // when not empty, one of these must be present too
    const char* message;
};

// Case-sensitive and removes the prefix once; a text without it comes back untouched, not even
// trimmed.
QString stripPrefix(QString text, QLatin1String prefix) {
    if (text.startsWith(prefix))
        text = text.mid(prefix.size()).trimmed();
    return text;
}

} // namespace

QString loginSessionSetupFailureMessage(const std::exception_ptr& error) {
    const QString text = errorText(error);

    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const FormatException& e) {
            const QString trimmed = e.message().trimmed();
            // A blank message falls through to the later stages. Any other is returned before the
            // rules run, so a format error mentioning "tls" keeps its own words.
            if (!trimmed.isEmpty())
                return trimmed;
        } catch (...) {
        }
    }

    // Tried top to bottom; plain substring tests on the lower-case text ("errno = 1" also
    // matches longer numbers that begin with 1).
    static const WordRule rules[] = {
        {{QStringLiteral("no space left"), QStringLiteral("disk is full"), QStringLiteral("errno = 28"),
          QStringLiteral("enospc")},
         {},
         "Not enough disk space to finish login. Free some space and try again."},
        {{QStringLiteral("handshake"), QStringLiteral("certificate"), QStringLiteral("tls")},
         {},
         "Secure connection could not be established."},
        {{QStringLiteral("operation not permitted"), QStringLiteral("pathaccessexception"),
          QStringLiteral("errno = 1"), QStringLiteral("eperm")},
         {},
         "This Mac blocked the app from saving the login session. Move Brakenvale to Applications and try again."},
        {{QStringLiteral("failed to load")},
         {QStringLiteral("dynamic library"), QStringLiteral("dylib"), QStringLiteral("sqlite")},
         "This Mac could not load a required login component. Reinstall Brakenvale from the official download."},
    };
    const QString lower = text.toLower();
    const auto containsAny = [&lower](const QStringList& words) {
        return std::any_of(words.begin(), words.end(), [&lower](const QString& w) { return lower.contains(w); });
    };
    // The first matching rule wins, so a text with both "handshake" and "operation not permitted"
    // reports the connection. "Failed to load dylib" meets the last rule, while "Failed to load
    // profile" lacks a second word and goes on to the generic sentence.
    for (const WordRule& rule : rules) {
        if (containsAny(rule.anyOf) && (rule.alsoOneOf.isEmpty() || containsAny(rule.alsoOneOf)))
            return QString::fromUtf8(rule.message);
    }

    // The prefixes come off in this order only: "Exception: Error: disk offline" loses both, but
    // "Error: Exception: disk offline" loses just the first.
    QString detail = stripPrefix(text.trimmed(), QLatin1String("Exception: "));
    detail = stripPrefix(detail, QLatin1String("Error: "));
    // A longer detail becomes 220 characters plus an ellipsis; the rules above have already seen
    // the full text.
    if (detail.size() > 220)
        detail = detail.left(220) + QChar(0x2026);
    if (detail.isEmpty())
        return QStringLiteral("Something Went Wrong.");
    return QStringLiteral("Could not finish login. ") + detail;
}

} // namespace brakenvale
