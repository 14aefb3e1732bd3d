/*
 * Fetches logo bytes by address and remembers the outcome, with load as the way in. A trimmed
 * address is looked up among the failures, then among the held bytes, then among the running
 * downloads, and only then fetched. It moves from in flight to either held or failed, and the
 * finished signal wakes callers that were waiting for it. An address on the API's origin goes
 * through the API client first and falls back to a plain request; both routes check size and
 * content.
 */
#include "features/support_chat/presentation/support_logo_cache.h"

#include "core/network/api_type.h"
#include "core/network/http_network.h"
#include "core/widgets/common/server_logo_avatar.h"

#include <QCoroSignal>
#include <QUrl>

namespace brakenvale::support {

namespace {

constexpr int kPlainTimeoutMs = 20'000;

// QUrl reports -1 when the address names no port. Filling in the default lets an https address
// without a port equal the same one with 443.
int portOf(const QUrl& url) {
    if (url.port() != -1)
        return url.port();
    return url.scheme() == u"https" ? 443 : 80;
}

bool isWebAddress(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

// A redirect may only stay on http(s) (the access never follows one to a less safe scheme); it
// carries no session headers either way.
wire::HttpRequest plainRequest(const QString& address) {
    wire::HttpRequest request;
    request.method = "GET";
    request.url = QUrl(address);
    request.headers.append({QByteArray("Accept"), QByteArray("image/avif,image/webp,image/apng,image/*,*/*;q=0.8")});
    request.transferTimeoutMs = kPlainTimeoutMs;
    return request;
}

} // namespace

QStringList SupportPeerAvatar::candidateUrls(const SupportConversationEntity& conversation, const QString& sessionLogo,
                                             const QString& apiBase) {
    QStringList out;
    for (const QString& raw : {conversation.serverLogo, sessionLogo}) {
        const QString value = raw.trimmed();
        if (value.isEmpty())
            continue;
        // The resolved form goes before the raw one. When resolving gives nothing, both are the
        // same string and it is added once.
        const QString resolved = ServerLogoAvatar::resolveUrl(value, apiBase).value_or(value);
        if (!resolved.isEmpty() && !out.contains(resolved))
            out.append(resolved);
        if (value != resolved && !out.contains(value))
            out.append(value);
    }
    return out;
}

SupportLogoBytesCache::SupportLogoBytesCache(Dependencies deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)) {}

SupportLogoBytesCache::~SupportLogoBytesCache() {
    *m_alive = false;
}

// Looks only at the opening bytes, so a match does not prove that the image decodes. The first
// size check keeps the indexed reads in range; the RIFF case reads up to byte 11 and so needs 12.
bool SupportLogoBytesCache::looksLikeImage(const QByteArray& b) {
    if (b.size() < 8)
        return false;
    // Plain char may be signed, in which case a byte of 137 would read as -119 and never match.
    const auto at = [&b](int i) { return quint8(b.at(i)); };
    if (at(0) == 137 && at(1) == 80 && at(2) == 78 && at(3) == 71)
        return true;
    if (at(0) == 255 && at(1) == 216 && at(2) == 255)
        return true;
    if (at(0) == 71 && at(1) == 73 && at(2) == 70)
        return true;
    return b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP";
}

bool SupportLogoBytesCache::sameOrigin(const QString& address, const QString& apiBase) {
    const QUrl url(address);
    const QUrl base(apiBase);
    if (!isWebAddress(url) || !isWebAddress(base))
        return false;
    return url.scheme() == base.scheme() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
           portOf(url) == portOf(base);
}

// The address is taken by value because the coroutine may suspend, and a reference could dangle by
// the time it resumes.
QCoro::Task<std::optional<QByteArray>> SupportLogoBytesCache::load(QString address) {
    const QString key = address.trimmed();
    if (key.isEmpty() || m_failed.contains(key))
        co_return std::nullopt;
    if (const auto held = m_memory.constFind(key); held != m_memory.constEnd() && !held->isEmpty())
        co_return QByteArray(*held);
    // This expires when the cache is destroyed. After each co_await it has to be checked before
    // any member is touched.
    std::weak_ptr<bool> alive = m_alive;
    if (m_inFlight.contains(key)) {
        // loadFinished is emitted for every address, so a waiter may wake for another one and has
        // to wait again until its own key has left the set.
        while (m_inFlight.contains(key)) {
            auto finished = qCoro(this, &SupportLogoBytesCache::loadFinished);
            co_await finished;
            if (alive.expired())
                co_return std::nullopt;
        }
        const QByteArray shared = m_memory.value(key);
        if (shared.isEmpty())
            co_return std::nullopt;
        co_return QByteArray(shared);
    }
    // Marked before the first suspension, so a second caller for the same address joins this
    // download.
    m_inFlight.insert(key);
    ++m_downloads;
    std::optional<QByteArray> bytes;
    if (isWebAddress(QUrl(key))) {
        if (sameOrigin(key, m_deps.apiBase ? m_deps.apiBase() : QString())) {
            auto first = authenticated(key);
            bytes = co_await first;
            if (alive.expired())
                co_return std::nullopt;
        }
        if (!bytes) {
            auto second = plain(key);
            bytes = co_await second;
            if (alive.expired())
                co_return std::nullopt;
        }
    }
    // The key leaves the set and the result is stored before the signal, because resumed waiters
    // read both. Emitting earlier would send them back to waiting.
    m_inFlight.remove(key);
    if (bytes)
        m_memory.insert(key, *bytes);
    else
        m_failed.insert(key);
    Q_EMIT loadFinished(key);
    co_return std::optional<QByteArray>(bytes);
}

// Accepts any 2xx status, unlike plain, which wants exactly 200. An empty result makes load go on
// to the plain request.
QCoro::Task<std::optional<QByteArray>> SupportLogoBytesCache::authenticated(QString address) {
    if (!m_deps.api)
        co_return std::nullopt;
    auto request = m_deps.api->getBytesApi(address);
    const ApiResponse reply = co_await request;
    const int status = reply.status();
    if (status < 200 || status > 299 || reply.bytes.isEmpty() || reply.bytes.size() > kMaxLogoBytes ||
        !looksLikeImage(reply.bytes))
        co_return std::nullopt;
    co_return QByteArray(reply.bytes);
}

QCoro::Task<std::optional<QByteArray>> SupportLogoBytesCache::plain(QString address) {
    if (!m_deps.network)
        co_return std::nullopt;
    const HttpCallHandle reply = m_deps.network->start(plainRequest(address));
    if (!reply)
        co_return std::nullopt;
    HttpCall* const raw = reply.get();
    // A logo is small: anything larger is dropped unread.
    QObject::connect(raw, &HttpCall::downloadProgress, raw, [raw](qint64 received, qint64 total) {
        if (received > kMaxLogoBytes || total > kMaxLogoBytes)
            raw->abort();
    });
    // Waiting for done on a call that has already finished would never resume, as the signal is
    // not emitted again.
    if (!reply->isFinished()) {
        auto finished = qCoro(raw, &HttpCall::done);
        co_await finished;
    }
    if (!reply->body())
        co_return std::nullopt;
    const int status = reply->head().status;
    if (reply->error() != wire::HttpError::none && status == 0)
        co_return std::nullopt;
    // One byte beyond the limit is enough to tell a full-size logo from one too large: 1048576
    // bytes pass, while 1048577 are refused.
    const QByteArray bytes = reply->body()->read(kMaxLogoBytes + 1);
    if (status != 200 || bytes.isEmpty() || bytes.size() > kMaxLogoBytes || !looksLikeImage(bytes))
        co_return std::nullopt;
    co_return QByteArray(bytes);
}

} // namespace brakenvale::support
