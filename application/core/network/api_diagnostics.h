#pragma once

#include "core/network/api_response.h"

#include <QElapsedTimer>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcApi)
Q_DECLARE_LOGGING_CATEGORY(lcApiResponse)
Q_DECLARE_LOGGING_CATEGORY(lcApiCurl)

namespace brakenvale {

// Why a request ended without an answer, as the diagnostics label it.
enum class ApiFailureLabel { timeout, tlsHandshake, cancelled, connectionRefused, connectionError, error };

// "timeout", "tls handshake", "cancelled", "connection refused", "connection error", "error".
QString toString(ApiFailureLabel label);

// The debug-log trace of the request layer: one outcome line per request, the body of every
// answer that is not a 200, and for requests that ended without an answer a command line that
// replays the call from a terminal. Secrets never reach the log: the Authorization header is
// left out and the values of the secret body keys are redacted at any depth.
class ApiDiagnostics {
public:
    // Writes "[" channel "] " text: channels "API", "API.response", "API.curl".
    static void apiPrint(const QString& text, const QString& channel = QStringLiteral("API"));

    // Method, the path for the log, " → ", the status or the label, " (", ms, "ms)".
    static QString outcomeLine(const QString& url, qint64 elapsedMs, const QString& method, const QString& outcome);
    static void debugApiOutcome(const QString& url, qint64 elapsedMs, const QString& method, int status);
    static void debugApiOutcome(const QString& url, qint64 elapsedMs, const QString& method, ApiFailureLabel label);
    // The "API.response" line of an answer whose status is not 200.
    static void debugResponseBody(const QJsonValue& body);

    // A body as compact JSON (redacted), a text that is not JSON as it is, "empty" for none.
    static QString formatBody(const QJsonValue& body);

    // The replay command, several lines joined by line feeds.
    static QString buildCopyReadyCurl(const QString& url, const ApiBody& body, const ApiHeaders& headers,
                                      const QString& method);
    static QString buildCopyReadyCurlFromRequestOptions(const ApiRequestOptions& request);
    // The text in shell single quotes, every ' written as '"'"'.
    static QString bashSingleQuotedForCurl(const QString& text);
    static void logCopyReadyCurlOnFailure(const ApiRequestOptions& request);

    // The value with every secret key's value replaced by "[REDACTED]", at any depth.
    static QJsonValue redact(const QJsonValue& value);
    static bool isSecretKey(const QString& key);
};

} // namespace brakenvale
