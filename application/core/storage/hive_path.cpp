/*
 * Works out where the boxes lie on disk, creates that folder on demand and opens a named box in
 * it. A box request asks the path object for its folder first and then hands folder and name to
 * the box's off-thread opening, so a folder failure reaches the caller before any box file is
 * touched.
 */
#include "core/storage/hive_path.h"

#include "core/storage/box_file.h"

#include "core/storage/storage_logging.h"

#include <QDir>
#include <QStandardPaths>

namespace brakenvale {

HivePath::HivePath(QString applicationSupportFolder)
    : m_applicationSupportFolder(std::move(applicationSupportFolder)) {}

// Only joins names and creates nothing: with "/data" as the support folder it gives
// "/data/brakenvale". An empty result means the platform named no location, which
// ensureInitialized reports as a failure.
QString HivePath::applicationFolder() const {
    const QString base = m_applicationSupportFolder.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                             : m_applicationSupportFolder;
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("brakenvale"));
}

QCoro::Task<Result<QString>> HivePath::ensureInitialized() {
    // Creating a folder does not wait, so concurrent callers cannot overlap here.
    // A copy: QCoro moves from an lvalue of another type given to co_return.
    if (m_path)
        co_return QString(*m_path);
    const QString app = applicationFolder();
    if (app.isEmpty()) {
        qCWarning(lcStorage) << "HivePath init failed: no application-support folder";
        co_return CacheFailure(QStringLiteral("No application-support folder"));
    }
    const QString folder = QDir(app).filePath(QStringLiteral("hive"));
    // mkpath creates missing parents too and succeeds when the folder is already there, so a
    // second start passes here as well. m_path is set only after it.
    if (!QDir().mkpath(folder)) {
        qCWarning(lcStorage).noquote() << "HivePath init failed: cannot create" << folder;
        co_return CacheFailure(QStringLiteral("Cannot create the box folder %1").arg(folder));
    }
    m_path = folder;
    qCInfo(lcStorage).noquote() << "HivePath:" << folder;
    co_return QString(folder);
}

QCoro::Task<Result<std::shared_ptr<BoxFile>>> openBoxInHiveFolder(std::shared_ptr<HivePath> path, QString name) {
    if (!path)
        co_return Result<std::shared_ptr<BoxFile>>(CacheFailure(QStringLiteral("no box folder")));
    auto ready = path->ensureInitialized();
    const Result<QString> folder = co_await ready;
    if (folder.isFailure())
        co_return Result<std::shared_ptr<BoxFile>>(folder.failure());
    auto opening = BoxFile::openOffThread(folder.value(), name);
    Result<std::shared_ptr<BoxFile>> opened = co_await opening;
    co_return opened;
}

} // namespace brakenvale
