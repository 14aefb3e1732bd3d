#include "core/network/api_type.h"

#include "core/di/session_scope.h"
#include "core/network/api_diagnostics.h"
#include "core/network/auth_handler.h"
#include "core/network/request_headers.h"
#include "core/network/request_outcome_reader.h"
#include "core/network/token_refresh_service.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>

namespace brakenvale {

namespace {

ApiTransport::BodyMode textMode(const ApiCallFlags& flags) {
    return flags.undecodedOkBody ? ApiTransport::BodyMode::undecodedWhenOk : ApiTransport::BodyMode::text;
}

// The response of a call whose layer went away before it was sent.
ApiResponse cancelledResponse(const QString& url) {
    ApiResponse response;
    response.statusCode = 0;
    response.data = QJsonObject{{QStringLiteral("error"), QStringLiteral("Request was cancelled.")}};
    response.request.url = url;
    return response;
}

} // namespace

ApiType::ApiType(ApiTransport transport, HeaderType& headers, TokenRefreshService& tokenRefresh,
                 AuthHandler& authHandler, QObject* parent, RequestOutcomeUrl requestOutcomeUrl)
    : QObject(parent), m_transport(std::move(transport)), m_headers(headers), m_tokenRefresh(tokenRefresh),
      m_authHandler(authHandler), m_requestOutcomeUrl(std::move(requestOutcomeUrl)) {}

QCoro::Task<ApiResponse> ApiType::getApi(QString url, ApiCallFlags flags) {
    return send(Call{QStringLiteral("GET"), std::move(url), {}, {}, false, flags, {}, {}});
}

QCoro::Task<ApiResponse> ApiType::postApi(QString url, ApiBody body, ApiHeaders header, ApiCallFlags flags) {
    return send(Call{QStringLiteral("POST"), std::move(url), std::move(body), std::move(header), false, flags, {}, {}});
}

QCoro::Task<ApiResponse> ApiType::putApi(QString url, ApiBody body) {
    return send(Call{QStringLiteral("PUT"), std::move(url), std::move(body), {}, false, {}, {}, {}});
}

QCoro::Task<ApiResponse> ApiType::updateApi(QString url, ApiBody body) {
    return putApi(std::move(url), std::move(body));
}

QCoro::Task<ApiResponse> ApiType::updateSpecificApi(QString url, ApiBody body, ApiHeaders header) {
    return send(Call{QStringLiteral("PATCH"), std::move(url), std::move(body), std::move(header), false, {}, {}, {}});
}

QCoro::Task<ApiResponse> ApiType::deleteApi(QString url, ApiBody body, ApiHeaders header) {
    return send(Call{QStringLiteral("DELETE"), std::move(url), std::move(body), std::move(header), false, {}, {}, {}});
}

QCoro::Task<ApiResponse> ApiType::postMultipartApi(QString url, ApiFormData form,
                                                   std::optional<std::chrono::milliseconds> requestTimeout) {
    return send(Call{QStringLiteral("POST"), std::move(url), std::move(form), {}, true, {}, requestTimeout, {}});
}

QCoro::Task<ApiResponse> ApiType::putMultipartApi(QString url, ApiFormData form) {
    return send(Call{QStringLiteral("PUT"), std::move(url), std::move(form), {}, true, {}, {}, {}});
}

bool ApiType::endedSince(const SessionCallTicket& ticket, quint64 tokenSession) const {
    // A call of a session that has ended (its scope, or its tokens: signed out, another signed
    // in) answers nothing of the present one: its 401 neither refreshes the present tokens nor
    // goes again under them.
    return ticket.ended() || m_tokenRefresh.tokenSession() != tokenSession;
}

bool ApiType::tokenChangedSince(const ApiHeaders& sent) const {
    // A 401 for a token that a refresh has already replaced needs no refresh of its own: the
    // retry carries the new token (and a rotated refresh token is not spent twice).
    const std::optional<QString> held = m_headers.heldAuthorization();
    const std::optional<QString> used = sent.value(QStringLiteral("authorization"));
    return held && used && *held != *used;
}

ApiHeaders ApiType::mergeAfterRefresh(const ApiHeaders& sent, const ApiHeaders& fresh) {
    ApiHeaders merged = sent;
    merged.remove(QStringLiteral("authorization"));
    merged.overlay(fresh);
    return merged;
}

QCoro::Task<TransportOutcome> ApiType::attempt(Call call, ApiHeaders headers, ApiTransport::BodyMode mode) {
    ApiTransport::Attempt attempt;
    attempt.method = call.method;
    attempt.url = call.url;
    attempt.headers = headers;
    attempt.body = call.body;
    attempt.mode = mode;
    attempt.transferTimeout = call.requestTimeout.value_or(m_transport.config().transferTimeout);
    if (mode != ApiTransport::BodyMode::bytes)
        attempt.overallTimeout = call.requestTimeout.value_or(m_transport.config().overallTimeout);
    TransportOutcome outcome = co_await m_transport.send(std::move(attempt));
    if (gatewayGaveUp(outcome, headers)) {
        // A proxy or load balancer in front of the server answers 502, 503 or 504 with a page of
        // its own when it gives up on the server, which may have acted by then: no answer came
        // from the server, and what the request did is asked as a lost answer's is.
        outcome.end = TransportEnd::transport;
        outcome.label = ApiFailureLabel::connectionError;
        outcome.errorText = QStringLiteral("HTTP %1 from a gateway").arg(outcome.response.status());
        outcome.response.statusCode = 0;
        outcome.response.statusMessage.clear();
        outcome.response.headers = ApiHeaders();
        outcome.response.data = QJsonObject{{QStringLiteral("error"), kOutcomeUnknownMessage}};
    }
    if (outcome.answered())
        outcome.response.replayed = outcome.response.headers.value(kReplayedHeader)
                                        .value_or(QString())
                                        .trimmed()
                                        .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;

    // Diagnostics: every outcome; the body of an answer that is not a 200; the replay command of
    // a request that got no answer.
    if (outcome.answered()) {
        ApiDiagnostics::debugApiOutcome(call.url, outcome.elapsedMs, call.method, outcome.response.status());
        if (outcome.response.status() != 200)
            ApiDiagnostics::debugResponseBody(
                mode == ApiTransport::BodyMode::bytes
                    ? QJsonValue(QStringLiteral("<%1 bytes>").arg(outcome.response.bytes.size()))
                    : outcome.response.data);
    } else {
        ApiDiagnostics::debugApiOutcome(call.url, outcome.elapsedMs, call.method, outcome.label);
        // A made-up response's request holds only the URL: replay what was sent, with every
        // header as sent (the replay leaves out the Authorization header itself).
        ApiDiagnostics::logCopyReadyCurlOnFailure(outcome.response.request.method.isEmpty()
                                                      ? ApiRequestOptions{call.method, call.url, headers, call.body}
                                                      : outcome.response.request);
    }
    co_return outcome;
}

bool ApiType::gatewayGaveUp(const TransportOutcome& outcome, const ApiHeaders& sent) {
    // The server keeps a key's outcome under the account it came from: a request sent under none
    // (the sign-in family) has nothing kept to ask about, and is told by its status.
    if (!outcome.answered() || !sent.contains(kIdempotencyKeyHeader) || !sent.contains(QStringLiteral("authorization")))
        return false;
    const int status = outcome.response.status();
    // The server's own replies are JSON objects, whatever their status.
    return (status == 502 || status == 503 || status == 504) && !outcome.response.data.isObject();
}

QCoro::Task<TransportOutcome> ApiType::settleLostAnswer(Call call, ApiHeaders sent, TransportOutcome lost) {
    // A refused connection or a failed handshake sent nothing; a cancelled call has no one to tell.
    const bool sentNothing = lost.label == ApiFailureLabel::connectionRefused ||
                             lost.label == ApiFailureLabel::tlsHandshake || lost.label == ApiFailureLabel::cancelled;
    const std::optional<QString> key = sent.value(kIdempotencyKeyHeader);
    if (lost.answered() || sentNothing || !key || !m_requestOutcomeUrl)
        co_return lost;
    ApiTransport::Attempt ask;
    ask.method = QStringLiteral("GET");
    ask.url = m_requestOutcomeUrl(*key);
    ask.headers = sent;
    ask.headers.remove(kIdempotencyKeyHeader);
    ask.transferTimeout = m_transport.config().transferTimeout;
    ask.overallTimeout = m_transport.config().overallTimeout;
    const TransportOutcome asked = co_await m_transport.send(std::move(ask));
    ApiDiagnostics::debugApiOutcome(m_requestOutcomeUrl(*key), asked.elapsedMs, QStringLiteral("GET"),
                                    asked.answered() ? asked.response.status() : 0);
    const std::optional<KeptOutcome> kept =
        asked.answered() && asked.response.status() == 200 ? readKeptOutcome(asked.response.data) : std::nullopt;
    if (kept) {
        TransportOutcome found;
        found.response.statusCode = kept->status;
        found.response.data = kept->body;
        found.response.replayed = kept->replayed;
        found.response.request = ApiRequestOptions{call.method, call.url, sent, call.body};
        found.elapsedMs = lost.elapsedMs + asked.elapsedMs;
        co_return found;
    }
    const bool neverArrived = asked.answered() && asked.response.status() == 404;
    lost.response.data =
        QJsonObject{{QStringLiteral("error"), neverArrived ? kNothingDoneMessage : kOutcomeUnknownMessage}};
    // A reply under the account whose body could not be read (cut short or garbled on its way,
    // whatever its status) came after the server had the request: it is no answer, and is told as
    // a lost one is, so the form keeps its key for a second press.
    if (lost.end == TransportEnd::format && sent.contains(QStringLiteral("authorization")))
        lost.response.statusCode = 0;
    co_return lost;
}

QCoro::Task<> ApiType::unauthorizedEnd(bool skip) {
    if (skip || m_authHandler.sessionEndRunning())
        co_return;
    co_await m_authHandler.handleUnauthorized();
}

// A call's hold on what may end it while it waits: the ApiType itself, the session scope it began
// in and the tokens it was sent under.
struct ApiType::CallWatch {
    QPointer<ApiType> self;
    SessionCallTicket ticket;
    quint64 tokenSession = 0;

    // After a wait: `gone` when the ApiType went meanwhile, a cancelled reply for `url` when the
    // scope or the tokens ended; none while the call goes on.
    std::optional<ApiResponse> stopped(const QString& url, const ApiResponse& gone) const {
        if (!self)
            return gone;
        if (self->endedSince(ticket, tokenSession))
            return cancelledResponse(url);
        return std::nullopt;
    }
};

QByteArray ApiType::requestIdentity(const Call& call) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const QByteArray& part) {
        hash.addData(QByteArray::number(part.size()));
        hash.addData(QByteArrayView(":"));
        hash.addData(part);
    };
    add(call.method.toUtf8());
    add(call.url.toUtf8());
    add(QByteArray::number(int(call.body.index())));
    if (const auto* json = std::get_if<QJsonValue>(&call.body)) {
        if (json->isObject())
            add(QJsonDocument(json->toObject()).toJson(QJsonDocument::Compact));
        else if (json->isArray())
            add(QJsonDocument(json->toArray()).toJson(QJsonDocument::Compact));
        else
            add(json->toVariant().toString().toUtf8());
    } else if (const auto* form = std::get_if<ApiFormData>(&call.body)) {
        for (const auto& [name, value] : form->fields) {
            add(name.toUtf8());
            add(value.toUtf8());
        }
        for (const ApiFormFile& file : form->files) {
            add(file.field.toUtf8());
            add(file.fileName.toUtf8());
            add(file.contentType.toUtf8());
            add(file.bytes);
        }
    }
    return hash.result();
}

// The server refuses a key it bound to other bytes. That says nothing of what the request first
// sent under the key did, so it is told as an outcome not known, never as "nothing was done".
ApiResponse ApiType::toldOfKeyRefusal(ApiResponse response) {
    if (response.status() != 422 || !isKeyReuseRefusal(response.data))
        return response;
    response.statusCode = 0;
    response.data = QJsonObject{{QStringLiteral("error"), kOutcomeUnknownMessage}};
    return response;
}

QCoro::Task<ApiResponse> ApiType::send(Call call) {
    if (!ApiTransport::actsOnServer(call.method))
        co_return co_await sendKeyed(std::move(call));
    if (call.header.contains(kIdempotencyKeyHeader))
        co_return toldOfKeyRefusal(co_await sendKeyed(std::move(call)));
    // A second press in the form whose press met an outcome not known asks again under that
    // press's key, in the session of tokens it was sent in (another user's identical request is
    // its own); any other press is new. The form is taken now, before the first wait.
    const ActingForm::Weak form = ActingForm::current();
    const QByteArray identity = requestIdentity(call) + ':' + QByteArray::number(m_tokenRefresh.tokenSession());
    QString kept;
    if (const std::shared_ptr<ActingForm::Keys> keys = form.lock())
        kept = keys->unsettled.value(identity);
    call.idempotencyKey = kept.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : kept;
    const QString key = call.idempotencyKey;
    ApiResponse sent = co_await sendKeyed(std::move(call));
    const bool refused = sent.status() == 422;
    ApiResponse response = toldOfKeyRefusal(std::move(sent));
    const std::shared_ptr<ActingForm::Keys> keys = form.lock();
    if (!keys)
        co_return response;
    if (refused && response.status() == 0) {
        // The key is spent on other bytes: the next press goes under a new one.
        keys->unsettled.remove(identity);
        co_return response;
    }
    const bool answered = response.status() != 0;
    if (answered)
        keys->latestAnswerReplayed = response.replayed;
    const QString failure = answered ? QString() : networkFailureMessageFromResponse(response);
    if (failure == kOutcomeUnknownMessage)
        keys->unsettled.insert(identity, key);
    else if (answered || failure == kNothingDoneMessage)
        keys->unsettled.remove(identity);
    co_return response;
}

QCoro::Task<ApiResponse> ApiType::sendKeyed(Call call) {
    const CallWatch watch{QPointer<ApiType>(this), m_scopes ? m_scopes->beginCall() : SessionCallTicket(),
                          m_tokenRefresh.tokenSession()};
    ApiHeaders headers = co_await m_headers.header(call.flags.disableAuthToken, call.flags.skipTokenRefresh);
    if (auto stop = watch.stopped(call.url, cancelledResponse(call.url)))
        co_return *stop;
    if (call.multipart) {
        headers.remove(QStringLiteral("content-type"));
        headers.remove(QStringLiteral("accept"));
    } else {
        headers.overlay(call.header);
    }
    // A form is keyed like any other acting body: should the transport send it again after a
    // closed connection, the server answers the second arrival with what the first did.
    if (ApiTransport::actsOnServer(call.method) && !headers.contains(kIdempotencyKeyHeader))
        headers.set(kIdempotencyKeyHeader, call.idempotencyKey.isEmpty()
                                               ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                               : call.idempotencyKey);

    TransportOutcome first = co_await attempt(call, headers, textMode(call.flags));
    if (auto stop = watch.stopped(call.url, first.response))
        co_return *stop;
    if (!first.answered()) {
        first = co_await settleLostAnswer(call, headers, std::move(first));
        if (auto stop = watch.stopped(call.url, first.response))
            co_return *stop;
    }
    if (first.answered() && first.response.status() == 401) {
        const bool refreshed =
            tokenChangedSince(first.response.request.headers) || co_await m_tokenRefresh.refreshAccessToken();
        if (auto stop = watch.stopped(call.url, first.response))
            co_return *stop;
        if (!refreshed) {
            co_await unauthorizedEnd(call.flags.skipUnauthorizedLogout);
            co_return first.response;
        }
        const ApiHeaders fresh = co_await m_headers.header(false, true);
        if (auto stop = watch.stopped(call.url, first.response))
            co_return *stop;
        const ApiHeaders retryHeaders = mergeAfterRefresh(first.response.request.headers, fresh);
        TransportOutcome retry = co_await attempt(call, retryHeaders, textMode(call.flags));
        if (auto stop = watch.stopped(call.url, retry.response))
            co_return *stop;
        if (!retry.answered()) {
            retry = co_await settleLostAnswer(call, retryHeaders, std::move(retry));
            if (auto stop = watch.stopped(call.url, retry.response))
                co_return *stop;
        }
        if (retry.answered() && retry.response.status() == 401) {
            co_await unauthorizedEnd(call.flags.skipUnauthorizedLogout);
            co_return retry.response;
        }
        if (retry.answered())
            co_await handleApiResponseStatusCode(retry.response.status(), call.flags.skipUnauthorizedLogout);
        co_return retry.response;
    }
    if (first.answered())
        co_await handleApiResponseStatusCode(first.response.status(), call.flags.skipUnauthorizedLogout);
    co_return first.response;
}

QCoro::Task<ApiResponse> ApiType::getBytesApi(QString url) {
    const CallWatch watch{QPointer<ApiType>(this), m_scopes ? m_scopes->beginCall() : SessionCallTicket(),
                          m_tokenRefresh.tokenSession()};
    Call call{QStringLiteral("GET"), std::move(url), {}, {}, false, {}, {}, {}};
    const ApiHeaders headers = co_await m_headers.header();
    if (auto stop = watch.stopped(call.url, cancelledResponse(call.url)))
        co_return *stop;
    TransportOutcome first = co_await attempt(call, headers, ApiTransport::BodyMode::bytes);
    if (auto stop = watch.stopped(call.url, first.response))
        co_return *stop;
    ApiResponse response = first.response;
    if (first.answered() && response.status() == 401) {
        const bool refreshed =
            tokenChangedSince(first.response.request.headers) || co_await m_tokenRefresh.refreshAccessToken();
        if (auto stop = watch.stopped(call.url, response))
            co_return *stop;
        if (!refreshed) {
            co_await unauthorizedEnd(false);
            co_return response;
        }
        const ApiHeaders fresh = co_await m_headers.header(false, true);
        if (auto stop = watch.stopped(call.url, response))
            co_return *stop;
        TransportOutcome retry =
            co_await attempt(call, mergeAfterRefresh(response.request.headers, fresh), ApiTransport::BodyMode::bytes);
        if (auto stop = watch.stopped(call.url, retry.response))
            co_return *stop;
        first = std::move(retry);
        response = first.response;
        // A 401 on the repeated download is returned without ending the session.
    }
    if (!first.answered()) {
        // Byte downloads carry no message and no bytes. Every client error without an answer,
        // classified or not, is status 0: only something raised outside the client is a 500.
        response.data = QJsonValue();
        response.bytes.clear();
        response.statusCode = 0;
        co_return response;
    }
    co_await handleApiResponseStatusCode(response.status(), false);
    co_return response;
}

QCoro::Task<> ApiType::handleApiResponseStatusCode(int status, bool skipSessionEndedLogout) {
    if (status != 410 || skipSessionEndedLogout || m_authHandler.sessionEndRunning())
        co_return;
    co_await m_authHandler.handleSessionGone();
}

QCoro::Task<ApiParser<QJsonValue>> ApiType::runApi(QString url, bool disableAuthToken) {
    ApiParser<QJsonValue> result;
    const ApiResponse response = co_await getApi(std::move(url), ApiCallFlags{disableAuthToken, true, false});
    if (response.status() == 200) {
        result.data = response.data;
        result.statusType = ApiResponseType::success;
        co_return result;
    }
    if (response.status() == 0) {
        result.exception = networkFailureMessageFromResponse(response);
        result.statusType = ApiResponseType::noInternet;
        co_return result;
    }
    result.data = response.data;
    result.statusType = ApiResponseType::failure;
    result.message = refusalMessageText(response.data).value_or(QStringLiteral("Something went wrong."));
    co_return result;
}

QString ApiType::networkFailureMessageFromResponse(const ApiResponse& response) {
    return lostAnswerErrorText(response.data)
        .value_or(QStringLiteral("Unable to reach the server. Please check your connection."));
}

} // namespace brakenvale
