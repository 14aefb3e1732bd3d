#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

class BoxFile;

// The folder of the engine's boxes: the application-support folder, then "brakenvale", then
// "hive". The SQLite file lies in its parent. One per engine, shared by every box it opens.
class HivePath {
public:
    // `applicationSupportFolder` empty: the platform's (QStandardPaths::AppDataLocation).
    explicit HivePath(QString applicationSupportFolder = {});

    // Creates the folder on first use; later calls answer at once. A failure leaves the path
    // unknown, so the next call tries again.
    QCoro::Task<Result<QString>> ensureInitialized();

    std::optional<QString> path() const { return m_path; }
    // The application-support folder joined with "brakenvale" (where the database lives).
    QString applicationFolder() const;

private:
    QString m_applicationSupportFolder;
    std::optional<QString> m_path;
};

// A cache box of its own in the folder of `path` (created first when needed): the box, or why
// it could not be had ("no box folder" without a path). The file is read and checked on a worker.
QCoro::Task<Result<std::shared_ptr<BoxFile>>> openBoxInHiveFolder(std::shared_ptr<HivePath> path, QString name);

} // namespace brakenvale
