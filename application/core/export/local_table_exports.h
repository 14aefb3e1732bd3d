#pragma once

#include "core/export/desktop_file_opener.h"
#include "core/export/export_file_saver.h"
#include "core/export/qt_save_file_dialog.h"
#include "core/export/table_export_service.h"

#include <QString>

class QWidget;

namespace brakenvale {

// The local export of a window's screens, assembled: the save dialog over `window`, the
// desktop's file opener, the saver and the table export service (with the wall clock for file
// names and a private temporary folder of the process).
class LocalTableExports {
public:
    explicit LocalTableExports(QWidget* window);

    TableExportService& service() { return m_service; }

    // The process's private folder for the writers' temporary files.
    static QString privateTempRoot();

private:
    QtSaveFileDialog m_dialog;
    DesktopFileOpener m_opener;
    ExportFileSaver m_saver;
    TableExportService m_service;
};

} // namespace brakenvale
