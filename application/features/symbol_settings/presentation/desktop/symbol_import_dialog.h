#pragma once

#include "core/widgets/desktop/common/app_toast.h"
#include "features/symbol_settings/domain/symbol_settings_types.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace brakenvale {
class FilePickerDialog;
}

namespace brakenvale::symbol_settings {

class SymbolMasterSource;

// The "Import symbols" dialog: one Excel workbook (".xlsx" or ".xls", by name) picked, or
// dropped on its drop zone (a dropped folder is searched for the first one), and sent for one
// exchange. Every refusal and failure shows in the dialog's error line, which keeps
// the chosen file; a success closes it and hands the server's counts to `onImported`, with
// whether they were the server's answer to an earlier press of the import, given again.
class SymbolImportDialog {
public:
    using OnImported = std::function<void(const SymbolExcelImportResult& result, bool byEarlierPress)>;

    static void show(QWidget* context, QString exchange, std::shared_ptr<SymbolMasterSource> source,
                     FilePickerDialog* picker, OnImported onImported);
    static bool isExcelFileName(const QString& name);
    // Bounds of the search through dropped folders: levels below a dropped folder, and entries
    // looked at over the whole drop.
    static constexpr int kDropDepthLimit = 8;
    static constexpr int kDropEntryLimit = 5000;
    // The first Excel file among dropped paths, in their order, a folder searched depth first
    // (by name) before the next path. Links are never followed, so a link that loops back into
    // its folder cannot keep the search going; none when no Excel file is found in the bounds.
    static std::optional<QString> firstDroppedExcelFile(const QStringList& droppedPaths);
    // The done toast: the server's message, then the counts; a warning when rows were refused. An
    // answer given again for an earlier press says that press imported the workbook.
    static QString successText(const SymbolExcelImportResult& result, bool byEarlierPress = false);
    static SnackBarTone doneTone(const SymbolExcelImportResult& result);
};

} // namespace brakenvale::symbol_settings
