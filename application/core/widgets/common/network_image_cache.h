#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

namespace brakenvale {

class HttpNetwork;

// Pictures fetched over the network, cached by address so that one address is fetched once and
// shared by every user of the cache. Only http and https addresses are fetched; anything else,
// a transport or HTTP error, a reply above the size cap, or bytes that do not decode as a
// picture, fails. A failure is kept for the cache's life (the session): an address that failed
// is not fetched again, and asking for it again reports nothing (a cell drawn again with a logo
// that did not load asks no server twice).
class NetworkImageCache : public QObject {
    Q_OBJECT

public:
    // A reply larger than this is dropped unread (a picture, not a download).
    static constexpr qint64 kMaxImageBytes = 5 * 1024 * 1024;

    explicit NetworkImageCache(HttpNetwork* network, QObject* parent = nullptr);

    // The picture at `url` once it has arrived.
    std::optional<QImage> image(const QString& url) const;
    bool isLoading(const QString& url) const { return m_loading.contains(url); }

    // Starts fetching `url` unless it is cached, already on its way or failed before; returns at
    // once. The outcome is reported by `imageReady` or `imageFailed`, never from inside this call.
    void load(const QString& url);

Q_SIGNALS:
    void imageReady(const QString& url);
    void imageFailed(const QString& url);

private:
    void fail(const QString& url);

    QPointer<HttpNetwork> m_network;
    QHash<QString, QImage> m_images;
    QSet<QString> m_loading;
    QSet<QString> m_failed;
};

} // namespace brakenvale
