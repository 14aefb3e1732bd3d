#pragma once

#include "features/symbol_settings/domain/symbol_settings_types.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace brakenvale::symbol_settings {

// The "Bulk Update (N selected)" dialog: up to six fields set at once on every chosen symbol:
// the expiry, close and launch dates, the trade attribute, allow trade and the status. Only
// the fields chosen are sent; with none chosen "Update Selected" does nothing.
class SymbolBulkUpdateDialog {
public:
    // Receives the chosen fields and answers whether the dialog closes; "Update Selected" shows
    // "Updating…" and takes no press until it has answered.
    using OnSubmit = std::function<QCoro::Task<bool>(SymbolBulkFields fields)>;

    static void show(QWidget* context, qsizetype selectedCount, OnSubmit onSubmit);
    static QString title(qsizetype selectedCount);
};

} // namespace brakenvale::symbol_settings
