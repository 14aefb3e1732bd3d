#pragma once

#include "features/symbol_settings/domain/symbol_settings_types.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace brakenvale {
class FilePickerDialog;
}

namespace brakenvale::symbol_settings {

class SymbolMasterSource;

// The "Import symbols" dialog: one Excel workbook (".xlsx" or ".xls", by name) picked and sent
// for one exchange. Every refusal and failure shows in the dialog's error line, which keeps
// the chosen file; a success closes it and hands the server's counts to `onImported`.
class SymbolImportDialog {
public:
    using OnImported = std::function<void(const SymbolExcelImportResult& result)>;

    static void show(QWidget* context, QString exchange, std::shared_ptr<SymbolMasterSource> source,
                     FilePickerDialog* picker, OnImported onImported);
    static bool isExcelFileName(const QString& name);
    // The success toast: the server's message, then the counts.
    static QString successText(const SymbolExcelImportResult& result);
};

} // namespace brakenvale::symbol_settings
