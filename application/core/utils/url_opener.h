#pragma once

#include "core/errors/result.h"

#include <QString>
#include <QUrl>

namespace brakenvale {

// How a link is handed to the system: the browser for web links, the scheme's default
// program otherwise.
enum class LaunchMode { externalApplication, platformDefault };

// Opens a URL with the operating system's handler, never through a shell.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl& url, LaunchMode mode) = 0;
};

// The desktop's handler (QDesktopServices).
class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url, LaunchMode mode) override;
};

// Opens links from anywhere in the application. Only http, https and mailto are opened; any
// other scheme is refused (false) so that a link from outside cannot start a program or open a
// local file. Text that is not a URL at all is a validation failure.
class UrlLauncher {
public:
    explicit UrlLauncher(UrlOpener& opener) : m_opener(opener) {}

    Result<bool> open(const QString& urlText);

private:
    UrlOpener& m_opener;
};

// A cloud-drive share link (/file/d/ID/view or ?id=ID) as the direct 512-pixel image link of
// that file; any other link comes back trimmed. The hosts are settings with these defaults.
QString normalizeRemoteImageUrl(const QString& link,
                                const QString& driveHost = QStringLiteral("drive.google.com"),
                                const QString& imageHost = QStringLiteral("lh3.googleusercontent.com"));

} // namespace brakenvale
