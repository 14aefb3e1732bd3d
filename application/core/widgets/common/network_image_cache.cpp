/*
 * Fetches pictures over the network for many users and keeps each outcome under the exact address
 * string it was asked for. A request moves from the loading set to either the picture table or the
 * failed set, and the matching signal tells listeners when to look. Both tables are updated before
 * their signal goes out, so a slot can read the new state at once. Nothing here removes an entry
 * from either.
 */
#include "core/widgets/common/network_image_cache.h"

#include "core/network/http_network.h"
#include "core/widgets/desktop/common/widgets_logging.h"

#include <QTimer>
#include <QUrl>

namespace brakenvale {

NetworkImageCache::NetworkImageCache(HttpNetwork* network, QObject* parent) : QObject(parent), m_network(network) {}

// Hands back a QImage that shares its pixels with the stored one until either is modified, so the
// copy is cheap. An address that is still loading or has failed gives nullopt, just like one never
// asked for.
std::optional<QImage> NetworkImageCache::image(const QString& url) const {
    const auto found = m_images.constFind(url);
    if (found == m_images.constEnd())
        return std::nullopt;
    return *found;
}

void NetworkImageCache::load(const QString& url) {
    if (m_images.contains(url) || m_loading.contains(url) || m_failed.contains(url))
        return;
    const QUrl address(url, QUrl::StrictMode);
    const bool web = address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https");
    // The network is held by a QPointer, so this test also covers one destroyed after the cache
    // was made.
    if (!address.isValid() || !web || address.host().isEmpty() || !m_network) {
        // Reported after the caller has returned, as a fetch would be.
        QTimer::singleShot(0, this, [this, url] { fail(url); });
        return;
    }
    wire::HttpRequest request;
    request.method = "GET";
    request.url = address;
    HttpCallHandle started = m_network->start(std::move(request));
    if (!started) {
        qCDebug(lcWidgets) << "image not loaded:" << m_network->failure();
        QTimer::singleShot(0, this, [this, url] { fail(url); });
        return;
    }
    m_loading.insert(url);
    // Held by the cache: a fetch still out when the cache goes ends with it.
    HttpCall* reply = started.release();
    reply->setParent(this);
    // A declared or received size above the cap ends the fetch before the bytes pile up.
    connect(reply, &HttpCall::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The cap is 5,242,880 bytes, and a reply of exactly that size still passes.
        if (received > kMaxImageBytes || total > kMaxImageBytes)
            reply->abort();
    });
    connect(reply, &HttpCall::done, this, [this, reply, url] {
        // Takes ownership back from the parent link, so every return below gives the call up.
        const HttpCallHandle owned(reply);
        m_loading.remove(url);
        const int status = reply->head().status;
        // Only 200 to 299 counts as success: a 404 fails here, while a 204 passes and then fails
        // below because its empty body holds no picture.
        if (reply->gone() || reply->error() != wire::HttpError::none || status < 200 || status > 299) {
            qCDebug(lcWidgets) << "image not loaded, status" << status << int(reply->error());
            fail(url);
            return;
        }
        QImage picture;
        if (!picture.loadFromData(reply->body()->readAll()) || picture.isNull()) {
            qCDebug(lcWidgets) << "image bytes do not decode";
            fail(url);
            return;
        }
        m_images.insert(url, picture);
        Q_EMIT imageReady(url);
    });
}

void NetworkImageCache::fail(const QString& url) {
    m_failed.insert(url);
    Q_EMIT imageFailed(url);
}

} // namespace brakenvale
