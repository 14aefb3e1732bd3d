/*
 * Hands links to the desktop and rewrites share links of a file host into image links.
 * `UrlLauncher` parses and checks the text first, and passes just the permitted schemes to the
 * `UrlOpener` it was given, which it refers to but does not own. The image function is independent
 * of it: it works on text alone and opens nothing.
 */
#include "core/utils/url_opener.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcUrl, "url")

namespace brakenvale {

bool DesktopUrlOpener::openUrl(const QUrl& url, LaunchMode) {
    // QDesktopServices picks the browser for web links and the scheme handler otherwise.
    return QDesktopServices::openUrl(url);
}

Result<bool> UrlLauncher::open(const QString& urlText) {
    const QUrl url(urlText.trimmed(), QUrl::StrictMode);
    // Text such as "example.com" parses as a relative URL with an empty scheme, so it ends here as
    // a failure and not as a refused scheme.
    if (urlText.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return ValidationFailure(QStringLiteral("Invalid URL"));
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    bool opened = false;
    if (web || scheme == QLatin1String("mailto")) {
        opened = m_opener.openUrl(url, web ? LaunchMode::externalApplication
                                           : LaunchMode::platformDefault);
    } else {
        qCDebug(lcUrl) << "Error launching URL" << url.toDisplayString()
                       << ": scheme not allowed";
    }
    if (!opened)
        qCDebug(lcUrl).noquote() << "Error Can't Launch URL " + url.toDisplayString();
    // False covers both a refused scheme and a handler that did not take the link.
    return opened;
}

QString normalizeRemoteImageUrl(const QString& link, const QString& driveHost,
                                const QString& imageHost) {
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url(trimmed, QUrl::StrictMode);
    QString id;
    if (url.isValid() && !url.host().isEmpty() && url.host().contains(driveHost, Qt::CaseInsensitive)) {
        const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // For "/file/d/ABC/view" the segments are file, d, ABC, view, and i = 0 gives "ABC". The
        // bound i + 2 keeps the read of the id inside the list, also when it has fewer than three
        // segments.
        for (qsizetype i = 0; i + 2 < segments.size(); ++i) {
            if (segments[i] == QLatin1String("file") && segments[i + 1] == QLatin1String("d")) {
                id = segments[i + 2];
                break;
            }
        }
        // The query is read only when the path gave no id, so an id in the path wins over one in
        // "?id=".
        if (id.isEmpty())
            id = QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    }
    if (id.isEmpty())
        return trimmed;
    // The id goes into a path: keep only what a path segment may hold.
    const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(id));
    // Both sources of the id give decoded text, so encoding it once here does not encode it twice.
    return QStringLiteral("https://") + imageHost + QStringLiteral("/d/") + encoded +
           QStringLiteral("=w512");
}

} // namespace brakenvale
