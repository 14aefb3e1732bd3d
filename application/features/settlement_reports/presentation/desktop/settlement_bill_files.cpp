/*
 * Keeps bills as HTML files in one temporary folder that the first `write` makes and later writes
 * share. The returned path stays usable after `write` returns, until `clear` or the destructor
 * removes the folder with what is in it.
 */
#include "features/settlement_reports/presentation/desktop/settlement_bill_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace brakenvale {

SettlementBillFiles::SettlementBillFiles(QString parentDir)
    : m_parent(parentDir.isEmpty() ? QDir::tempPath() : std::move(parentDir)) {}

SettlementBillFiles::~SettlementBillFiles() {
    clear();
}

Result<QString> SettlementBillFiles::write(const QString& html) {
    if (!m_dir || !m_dir->isValid()) {
        // The folder is made by mkdtemp: owner only, and a fresh random name.
        m_dir = std::make_unique<QTemporaryDir>(QDir(m_parent).filePath(QStringLiteral("brakenvale-bills-XXXXXX")));
        if (!m_dir->isValid()) {
            const QString why = m_dir->errorString();
            // The reason is copied out first, since it belongs to the object dropped here; with
            // `m_dir` null again, the next write makes a fresh attempt.
            m_dir.reset();
            return ExportFailure(QStringLiteral("The bill folder could not be made: ") + why);
        }
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Created with O_EXCL and owner-only permissions under a random name.
    QTemporaryFile file(QDir(m_dir->path()).filePath(QStringLiteral("settlement_bill_XXXXXXXX.html")));
    // QTemporaryFile deletes its file on destruction by default; without this the bill would be
    // gone before the caller could open the returned path.
    file.setAutoRemove(false);
    if (!file.open())
        return ExportFailure(QStringLiteral("The bill could not be written: ") + file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = html.toUtf8();
    // A short write counts as a failure too. The error text is read before the partial file is
    // removed, as removing could change it.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.remove();
        return ExportFailure(QStringLiteral("The bill could not be written: ") + why);
    }
    const QString path = file.fileName();
    file.close();
    return path;
}

void SettlementBillFiles::clear() {
    if (m_dir)
        m_dir->remove();
    m_dir.reset();
}

QString SettlementBillFiles::folder() const {
    return m_dir && m_dir->isValid() ? m_dir->path() : QString();
}

} // namespace brakenvale
