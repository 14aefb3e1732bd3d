#include "core/export/local_table_exports.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

namespace brakenvale {

// The saver keeps references to the dialog and opener, and the service is given the saver, so the
// members must stay declared in this order.
LocalTableExports::LocalTableExports(QWidget* window)
    : m_dialog(window), m_saver(m_dialog, m_opener),
      m_service(
          m_saver, [] { return QDateTime::currentMSecsSinceEpoch(); }, privateTempRoot()) {}

QString LocalTableExports::privateTempRoot() {
    // The process id keeps running instances apart: process 4321 gets "brakenvale-exports-4321" in
    // the system's temporary folder. Only the path is made here, not the folder.
    return QDir::temp().filePath(QStringLiteral("brakenvale-exports-%1").arg(QCoreApplication::applicationPid()));
}

} // namespace brakenvale
