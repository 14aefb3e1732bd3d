/*
 * Turns requests, outcomes and bodies into log text and writes it to one of three logging
 * categories. Bodies pass through a redaction step that works by key name, also when the JSON
 * arrives as text. A failed request can be written as a cURL command built from the same helpers.
 * No state is kept between calls.
 */
#include "core/network/api_diagnostics.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

Q_LOGGING_CATEGORY(lcApi, "API")
Q_LOGGING_CATEGORY(lcApiResponse, "API.response")
Q_LOGGING_CATEGORY(lcApiCurl, "API.curl")

namespace brakenvale {

namespace {

constexpr QLatin1StringView kRedacted{"[REDACTED]"};

// The channel is matched by its exact name; an unknown one falls back to the general category, so
// a misspelt channel still logs, but in another place.
const QLoggingCategory& categoryFor(const QString& channel) {
    if (channel == QLatin1String("API.response"))
        return lcApiResponse();
    if (channel == QLatin1String("API.curl"))
        return lcApiCurl();
    return lcApi();
}

// Gives an empty string for a scalar, so callers test for an object or list first and handle
// scalars on their own.
QString compactJson(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString();
}

// A text that parses as a JSON object or list, decoded; otherwise none.
std::optional<QJsonValue> parsedJsonText(const QString& text) {
    // Plain words or a lone number are not a JSON document here and give none, which makes the
    // callers print the text as it stands.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    if (document.isArray())
        return QJsonValue(document.array());
    return QJsonValue(document.object());
}

QString scalarText(const QJsonValue& value) {
    return value.isNull() ? QStringLiteral("null") : jsonScalarText(value);
}

QString pathForLog(const QString& url) {
    // Scheme and host are dropped to keep the line short: only the encoded path and the query
    // remain. A URL that does not parse strictly, or has no path, is returned whole so the log
    // still shows what was asked.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.path().isEmpty())
        return url;
    QString out = parsed.path(QUrl::FullyEncoded);
    if (parsed.hasQuery())
        out += u'?' + parsed.query(QUrl::FullyEncoded);
    return out;
}

} // namespace

QString toString(ApiFailureLabel label) {
    // There is no default case, so a compiler can warn when a new label is not handled; the return
    // after the switch covers a value outside the enumeration.
    switch (label) {
    case ApiFailureLabel::timeout: return QStringLiteral("timeout");
    case ApiFailureLabel::tlsHandshake: return QStringLiteral("tls handshake");
    case ApiFailureLabel::cancelled: return QStringLiteral("cancelled");
    case ApiFailureLabel::connectionRefused: return QStringLiteral("connection refused");
    case ApiFailureLabel::connectionError: return QStringLiteral("connection error");
    case ApiFailureLabel::error: return QStringLiteral("error");
    }
    return QStringLiteral("error");
}

void ApiDiagnostics::apiPrint(const QString& text, const QString& channel) {
    // Without noquote the text would be put in quotes and its line breaks escaped, which would
    // spoil the multi-line cURL. The caller has already built the text even when the category is
    // off.
    qCDebug(categoryFor(channel)).noquote() << text;
}

// For GET, the path /servers, status 200 and 35 ms this gives "GET /servers → 200 (35ms)"; a
// failure has its label in place of the status.
QString ApiDiagnostics::outcomeLine(const QString& url, qint64 elapsedMs, const QString& method,
                                    const QString& outcome) {
    return method + u' ' + pathForLog(url) + QStringLiteral(" → ") + outcome + QStringLiteral(" (") +
           QString::number(elapsedMs) + QStringLiteral("ms)");
}

void ApiDiagnostics::debugApiOutcome(const QString& url, qint64 elapsedMs, const QString& method, int status) {
    apiPrint(outcomeLine(url, elapsedMs, method, QString::number(status)));
}

void ApiDiagnostics::debugApiOutcome(const QString& url, qint64 elapsedMs, const QString& method,
                                     ApiFailureLabel label) {
    apiPrint(outcomeLine(url, elapsedMs, method, toString(label)));
}

void ApiDiagnostics::debugResponseBody(const QJsonValue& body) {
    apiPrint(formatBody(body), QStringLiteral("API.response"));
}

QString ApiDiagnostics::formatBody(const QJsonValue& body) {
    // Undefined, null and an empty string all read "empty", while an empty object still prints as
    // {}.
    if (body.isUndefined() || body.isNull())
        return QStringLiteral("empty");
    if (body.isString() && body.toString().isEmpty())
        return QStringLiteral("empty");
    if (body.isObject() || body.isArray())
        return compactJson(redact(body));
    if (body.isString()) {
        // JSON carried inside a string is decoded first, since redaction needs keys to look at.
        if (const auto parsed = parsedJsonText(body.toString()))
            return compactJson(redact(*parsed));
        return body.toString();
    }
    return scalarText(body);
}

QString ApiDiagnostics::bashSingleQuotedForCurl(const QString& text) {
    QString escaped = text;
    // Bash has no escape inside single quotes, so each quote closes the string, adds a
    // double-quoted quote and opens it again: it's becomes 'it'"'"'s'.
    escaped.replace(u'\'', QStringLiteral("'\"'\"'"));
    return u'\'' + escaped + u'\'';
}

QString ApiDiagnostics::buildCopyReadyCurl(const QString& url, const ApiBody& body, const ApiHeaders& headers,
                                           const QString& method) {
    QStringList lines;
    // Lines end in a backslash so the shell reads them as one command; the last line of the
    // command must not have one.
    lines << QStringLiteral("curl --location --request ") + method + QStringLiteral(" \\");
    lines << QStringLiteral("  ") + bashSingleQuotedForCurl(url) + QStringLiteral(" \\");
    bool hasContentType = false;
    for (const auto& [key, value] : headers.entries()) {
        // The authorization header is left out in any letter case, so whoever replays the command
        // has to add their own.
        if (key.compare(QLatin1String("authorization"), Qt::CaseInsensitive) == 0)
            continue;
        if (key.toLower() == QLatin1String("content-type"))
            hasContentType = true;
        lines << QStringLiteral("  --header ") + bashSingleQuotedForCurl(key + QStringLiteral(": ") + value) +
                     QStringLiteral(" \\");
    }
    // Removes the backslash from the line that turns out to be last. Two lines are always present
    // by then, so last() has a line to return.
    const auto dropLastContinuation = [&lines] {
        QString& last = lines.last();
        if (last.endsWith(QLatin1String(" \\")))
            last.chop(2);
        while (!last.isEmpty() && last.back().isSpace())
            last.chop(1);
    };

    if (std::holds_alternative<std::monostate>(body)) {
        dropLastContinuation();
    } else if (const auto* form = std::get_if<ApiFormData>(&body)) {
        // Must come before the notes are added, or the backslash would join the first note to the
        // command.
        dropLastContinuation();
        lines << QStringLiteral("# --- multipart/form-data (replay manually; boundary set by client) ---");
        for (const auto& [name, value] : form->fields)
            lines << QStringLiteral("# field ") + name + QStringLiteral(": ") +
                         (isSecretKey(name) ? kRedacted : value);
        for (const ApiFormFile& file : form->files)
            lines << QStringLiteral("# file ") + file.field + QStringLiteral(": ") + file.fileName;
    } else {
        const QJsonValue& value = std::get<QJsonValue>(body);
        // With --data-raw and no content type, curl would declare the body as a URL-encoded form.
        if (!hasContentType)
            lines << QStringLiteral("  --header ") + bashSingleQuotedForCurl(QStringLiteral("Content-Type: application/json")) +
                         QStringLiteral(" \\");
        // JSON is printed in compact, redacted form, so its spacing can differ from what was sent
        // and redacted values must be filled in before a replay.
        QString data;
        if (value.isObject() || value.isArray())
            data = compactJson(redact(value));
        else if (value.isString())
            data = parsedJsonText(value.toString()) ? compactJson(redact(*parsedJsonText(value.toString())))
                                                    : value.toString();
        else
            data = scalarText(value);
        lines << QStringLiteral("  --data-raw ") + bashSingleQuotedForCurl(data);
    }
    return lines.join(u'\n');
}

QString ApiDiagnostics::buildCopyReadyCurlFromRequestOptions(const ApiRequestOptions& request) {
    return buildCopyReadyCurl(request.url, request.body, request.headers, request.method);
}

void ApiDiagnostics::logCopyReadyCurlOnFailure(const ApiRequestOptions& request) {
    // Logging must not turn a failed request into an exception for its caller, so a standard
    // exception is logged as a message instead.
    try {
        apiPrint(QStringLiteral("copy-ready cURL:\n") + buildCopyReadyCurlFromRequestOptions(request),
                 QStringLiteral("API.curl"));
    } catch (const std::exception& error) {
        apiPrint(QStringLiteral("failed to build cURL for logs: ") + QString::fromUtf8(error.what()),
                 QStringLiteral("API.curl"));
    }
}

bool ApiDiagnostics::isSecretKey(const QString& key) {
    static const QStringList secrets{QStringLiteral("password"),
                                     QStringLiteral("investor_password"),
                                     QStringLiteral("current_password"),
                                     QStringLiteral("new_password"),
                                     QStringLiteral("confirm_password"),
                                     QStringLiteral("refresh_token"),
                                     QStringLiteral("access_token"),
                                     QStringLiteral("mfa_token"),
                                     QStringLiteral("request_token"), // an outside broker's session token
                                     QStringLiteral("code"),
                                     QStringLiteral("secret"),
                                     QStringLiteral("otp")};
    // The whole key must match, in any letter case: Access_Token is found. Entries in the list
    // must be lower case, because only the key is lowered.
    return secrets.contains(key.toLower());
}

// Walks down the JSON and returns a changed copy, leaving the caller's value as it was. Scalars
// come back unchanged, since only the key above them can mark them as secret.
QJsonValue ApiDiagnostics::redact(const QJsonValue& value) {
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // A secret key's value is replaced whole, even if it is an object or list; other values
        // are walked in turn, so {"user":{"otp":"1"}} keeps user and hides otp.
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = isSecretKey(it.key()) ? QJsonValue(kRedacted) : redact(it.value());
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = redact(*it);
        return array;
    }
    return value;
}

} // namespace brakenvale
