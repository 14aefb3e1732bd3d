#include "core/network/websocket_urls.h"

#include <QUrl>

namespace brakenvale {

namespace {

// Trim, normalise the scheme by case-sensitive prefix, drop one trailing "/".
QString normalizedBase(const QString& base) {
    QString text = base.trimmed();
    if (text.isEmpty())
        return text;
    if (text.startsWith(QLatin1String("ws://")) || text.startsWith(QLatin1String("wss://"))) {
    } else if (text.startsWith(QLatin1String("https://"))) {
        text = QStringLiteral("wss://") + text.mid(8);
    } else if (text.startsWith(QLatin1String("http://"))) {
        text = QStringLiteral("ws://") + text.mid(7);
    } else {
        text = QStringLiteral("ws://") + text;
    }
    if (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

} // namespace

QString WebsocketUrls::hostRoot(const QString& base) {
    const QString text = normalizedBase(base);
    if (text.isEmpty())
        return text;
    const QUrl uri(text, QUrl::StrictMode);
    if (!uri.isValid() || uri.host().isEmpty())
        return text;
    QString host = uri.host(QUrl::FullyEncoded);
    if (host.contains(u':'))
        host = u'[' + host + u']'; // an IPv6 literal keeps its brackets
    QString root = (uri.scheme().isEmpty() ? QStringLiteral("ws") : uri.scheme()) + QStringLiteral("://") + host;
    if (uri.port() >= 0)
        root += u':' + QString::number(uri.port());
    return root;
}

QString WebsocketUrls::url() const {
    const QString text = normalizedBase(m_state.socketBaseUrl());
    if (text.isEmpty())
        return text;
    const QUrl uri(text, QUrl::StrictMode);
    if (uri.isValid() && !uri.path().isEmpty())
        return text;
    return hostRoot(text) + QStringLiteral("/api/v1/ws/market");
}

QString WebsocketUrls::streamUrl() const { return hostRoot(m_state.socketBaseUrl()) + QStringLiteral("/ws/v1/stream"); }

QString WebsocketUrls::surveillanceUrl() const {
    return hostRoot(m_state.socketBaseUrl()) + QStringLiteral("/ws/v1/surveillance");
}

} // namespace brakenvale
