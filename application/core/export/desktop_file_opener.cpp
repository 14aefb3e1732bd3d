/*
 * Hands the path to the desktop as a file URL and turns a refusal into an ExportFailure naming the
 * path.
 */
#include "core/export/desktop_file_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace brakenvale {

Result<Unit> DesktopFileOpener::open(const QString& path) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return ExportFailure(QStringLiteral("No program could open ") + path);
    return Unit{};
}

} // namespace brakenvale
