#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace brakenvale {

// What the server kept of an acting request under its idempotency key, as the look-up of a lost
// answer gives it ("GET /requests/{key}": {"data": {"status", "body", "replayed"}}).
struct KeptOutcome {
    int status = 0;        // the status the request was answered, 100 to 599
    QJsonValue body{};     // the body it was answered, as JSON or text
    bool replayed = false; // the key came more than once: the answer is an earlier request's
};

// The kept outcome in a look-up's 200 body; none when the body holds no whole status of an HTTP
// answer (a refusal, a proxy's page, a malformed reply).
std::optional<KeptOutcome> readKeptOutcome(const QJsonValue& lookUpBody);

// The text under "error" of a response the request layer made up for a request with no answer;
// none when it holds none.
std::optional<QString> lostAnswerErrorText(const QJsonValue& data);

// The first non-blank of "message", "detail", "error" and "errMessage" of a refused answer's body,
// as text; none when the body has none of them (the first present key decides).
std::optional<QString> refusalMessageText(const QJsonValue& data);

// Whether a 422's body is the server's refusal of a key it bound to another request
// ({"code": "idempotency_key_reused"}), not a refusal of the request itself.
bool isKeyReuseRefusal(const QJsonValue& data);

} // namespace brakenvale
