#pragma once

#include "core/errors/api_parser.h"
#include "core/network/acting_form.h"
#include "core/network/api_response.h"
#include "core/network/api_transport.h"
#include "core/utils/lost_answer_words.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace brakenvale {

class AuthHandler;
class HeaderType;
class SessionCallTicket;
class SessionScopeSource;
class TokenRefreshService;

// The flags of one call.
struct ApiCallFlags {
    // Send no "Authorization" header and do not touch the token.
    bool disableAuthToken = false;
    // Send the token held without checking its freshness first (a 401 still refreshes).
    bool skipTokenRefresh = false;
    // A 401 whose refresh fails, and a 410, leave the session alone.
    bool skipUnauthorizedLogout = false;
    // A 200's body comes back undecoded, in the pieces it arrived in (`ApiResponse::bodyPieces`),
    // for a caller that decodes and reads it on a worker in one go; any other answer is decoded.
    bool undecodedOkBody = false;
};

// The one door to the trading server's REST interface. Every call adds the standard headers and
// the bearer token, keeps the token fresh, refreshes once and retries once on a 401, ends the
// session on a 410, logs its outcome, and resolves to a response: it never throws. A call that
// acts (any method but GET, HEAD and OPTIONS) carries an idempotency key and is sent once; when
// its answer is lost, the layer asks the server what became of the key and answers with the
// reply the server kept, or says that nothing was done, or that it is not known. The key belongs
// to the form the person pressed in (`ActingForm`): the same request pressed again in that form
// while its outcome is not known goes under the same key, so the server answers what the first
// did instead of doing it twice; any other press, from another form or from none, is a new
// request with a new key. An answer the server replays from an earlier request under the key
// says so (`ApiResponse::replayed`). Time-outs,
// refusals, TLS failures and cancellation come back as status 0 with the message under "error".
// One per engine, over the engine's HTTP access, on its UI thread.
class ApiType : public QObject {
    Q_OBJECT
public:
    // The address that answers what became of the request with a given idempotency key.
    using RequestOutcomeUrl = std::function<QString(const QString& idempotencyKey)>;

    // A request that acts carries this header: one key per call, kept on its retry and on the
    // same request pressed again in the same form while the outcome under the key is not known.
    static constexpr QLatin1StringView kIdempotencyKeyHeader{"Idempotency-Key"};
    // The server's mark on an answer it replays from an earlier request under the same key.
    static constexpr QLatin1StringView kReplayedHeader{"Idempotent-Replayed"};
    static constexpr QLatin1StringView kNothingDoneMessage = lost_answer::kNothingDone;
    static constexpr QLatin1StringView kOutcomeUnknownMessage = lost_answer::kOutcomeUnknown;

    ApiType(ApiTransport transport, HeaderType& headers, TokenRefreshService& tokenRefresh, AuthHandler& authHandler,
            QObject* parent = nullptr, RequestOutcomeUrl requestOutcomeUrl = {});

    QCoro::Task<ApiResponse> getApi(QString url, ApiCallFlags flags = {});
    QCoro::Task<ApiResponse> postApi(QString url, ApiBody body = {}, ApiHeaders header = {}, ApiCallFlags flags = {});
    QCoro::Task<ApiResponse> putApi(QString url, ApiBody body = {});
    QCoro::Task<ApiResponse> updateApi(QString url, ApiBody body);
    QCoro::Task<ApiResponse> updateSpecificApi(QString url, ApiBody body, ApiHeaders header = {});
    QCoro::Task<ApiResponse> deleteApi(QString url, ApiBody body = {}, ApiHeaders header = {});
    // Multipart: the standard "content-type" and "accept" are dropped; the form sets its own. Keyed
    // and sent once, as every call that acts.
    // `requestTimeout` replaces the transfer and the overall time-outs.
    QCoro::Task<ApiResponse> postMultipartApi(QString url, ApiFormData form,
                                              std::optional<std::chrono::milliseconds> requestTimeout = {});
    QCoro::Task<ApiResponse> putMultipartApi(QString url, ApiFormData form);
    // The body as bytes (`ApiResponse::bytes`); no overall time-out.
    QCoro::Task<ApiResponse> getBytesApi(QString url);

    // A 410 ends the session (unless skipped or one is already ending); other statuses do nothing.
    QCoro::Task<> handleApiResponseStatusCode(int status, bool skipSessionEndedLogout);

    // A GET with skipTokenRefresh, as a raw-call result.
    QCoro::Task<ApiParser<QJsonValue>> runApi(QString url, bool disableAuthToken = false);

    // The "error" text of a status-0 response, or a fixed sentence.
    static QString networkFailureMessageFromResponse(const ApiResponse& response);
    // Whether `message` is the layer's own account of a lost answer (nothing was done, or it is not
    // known): whole sentences a screen shows as they are, with no prefix of its own.
    static bool isLostAnswerMessage(const QString& message) { return lost_answer::isLostAnswerMessage(message); }

    const ApiTransport& transport() const { return m_transport; }

    // The session scopes calls belong to: a call holds the scope it began in, and its reply is
    // dropped (as a cancelled call) when that scope has ended meanwhile, or when the tokens it
    // was sent under have given way to another session's, so nothing of it reaches the next
    // session, a 401 or 410 of it included.
    void setSessionScopes(SessionScopeSource* scopes) { m_scopes = scopes; }

private:
    struct Call {
        QString method{};
        QString url{};
        ApiBody body{};
        ApiHeaders header{};
        bool multipart = false;
        ApiCallFlags flags{};
        std::optional<std::chrono::milliseconds> requestTimeout{};
        // The key an acting call goes under when none is given in `header`; empty: a new one.
        QString idempotencyKey{};
    };

    struct CallWatch;

    QCoro::Task<ApiResponse> send(Call call);
    QCoro::Task<ApiResponse> sendKeyed(Call call);
    static ApiResponse toldOfKeyRefusal(ApiResponse response);
    // What makes two acting calls the same request: method, URL and body.
    static QByteArray requestIdentity(const Call& call);
    QCoro::Task<TransportOutcome> attempt(Call call, ApiHeaders headers, ApiTransport::BodyMode mode);
    // Whether the answer to a request keyed under the account is a gateway's own 502, 503 or 504
    // (a body that is no JSON object of the server's) rather than the server's.
    static bool gatewayGaveUp(const TransportOutcome& outcome, const ApiHeaders& sent);
    QCoro::Task<TransportOutcome> settleLostAnswer(Call call, ApiHeaders sent, TransportOutcome lost);
    QCoro::Task<> unauthorizedEnd(bool skip);
    bool endedSince(const SessionCallTicket& ticket, quint64 tokenSession) const;
    bool tokenChangedSince(const ApiHeaders& sent) const;
    static ApiHeaders mergeAfterRefresh(const ApiHeaders& sent, const ApiHeaders& fresh);

    ApiTransport m_transport;
    HeaderType& m_headers;
    TokenRefreshService& m_tokenRefresh;
    AuthHandler& m_authHandler;
    RequestOutcomeUrl m_requestOutcomeUrl;
    SessionScopeSource* m_scopes = nullptr;
};

} // namespace brakenvale
