#pragma once

#include "core/errors/result.h"

#include <QString>

#include <memory>

class QTemporaryDir;

namespace brakenvale {

// Where bills opened outside the application wait: one private folder (0700) of the session,
// each bill a file created exclusively (0600) under a name nobody can guess. Everything is removed
// at sign-out (`clear`) and when the holder goes (at exit).
class SettlementBillFiles {
public:
    explicit SettlementBillFiles(QString parentDir = {});
    ~SettlementBillFiles();

    // Writes the bill as UTF-8 and flushes it; the file's path, or what failed.
    Result<QString> write(const QString& html);
    // Removes every file written and the folder itself; the next write makes a new folder.
    void clear();
    // The folder now (empty before the first write and after `clear`).
    QString folder() const;

private:
    QString m_parent;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace brakenvale
