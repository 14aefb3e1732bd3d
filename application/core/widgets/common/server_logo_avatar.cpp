/*
 * Works out which address a logo is loaded from. Blank results of normalising mean no logo,
 * absolute addresses outside the upload folder are kept, and those inside it are moved to the
 * API's host. A relative path is appended to the API base.
 */
#include "core/widgets/common/server_logo_avatar.h"

#include "core/utils/url_opener.h"

#include <QRegularExpression>
#include <QUrl>

namespace brakenvale {

std::optional<QString> ServerLogoAvatar::resolveUrl(const std::optional<QString>& logo, const QString& apiBase) {
    const QString normalized = normalizeRemoteImageUrl(logo.value_or(QString()));
    if (normalized.isEmpty())
        return std::nullopt;
    static const QRegularExpression trailing(QStringLiteral("/+$"));
    QString base = apiBase;
    base.remove(trailing);
    const QUrl url(normalized, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        if (!url.path().contains(QLatin1String("/uploads/")))
            return normalized;
        // Without a usable base there is no host to move to, so the stored address stands.
        const QUrl baseUrl(base, QUrl::StrictMode);
        if (!baseUrl.isValid() || baseUrl.scheme().isEmpty() || baseUrl.host().isEmpty())
            return normalized;
        QUrl out = url;
        out.setScheme(baseUrl.scheme());
        out.setHost(baseUrl.host());
        out.setPort(baseUrl.port() != -1 ? baseUrl.port() : url.port());
        // An explicit default port is dropped, so https with 443 and https without a port yield
        // the same string and share one cache entry.
        const int defaultPort = out.scheme() == QLatin1String("https") ? 443 : out.scheme() == QLatin1String("http") ? 80 : -1;
        if (out.port() == defaultPort)
            out.setPort(-1);
        return out.toString();
    }
    // Trailing slashes were stripped from the base, so exactly one slash joins the two parts.
    return base + (normalized.startsWith(QLatin1Char('/')) ? normalized : QLatin1Char('/') + normalized);
}

} // namespace brakenvale
