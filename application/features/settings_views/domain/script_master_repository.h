#pragma once

#include "core/errors/result.h"
#include "features/settings_views/domain/script_master.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brakenvale::settings_views {

// The script master's reads and exports. Failures carry the text to show.
class ScriptMasterRepository {
public:
    virtual ~ScriptMasterRepository() = default;
    // Every row of the exchange ("", "All": every exchange) that matches the search, in server order.
    // The rows are read page by page while `stillWanted` (when given, asked after every page)
    // answers true; once it answers false the read ends with the cancelled failure and asks for no
    // further page.
    virtual QCoro::Task<Result<QList<ScriptMaster>>>
    getScriptMastersWithFilters(QString exchange, std::optional<QString> search, std::function<bool()> stillWanted) = 0;
    // The exchange names of the filter: the visible exchanges, binary-trading ones left out.
    virtual QCoro::Task<Result<QStringList>> getExchanges() = 0;
    // The rows as a spreadsheet or a PDF, saved and opened: the export's name, or none when the
    // person cancelled the save.
    virtual QCoro::Task<Result<std::optional<QString>>> exportToExcel(QList<ScriptMaster> rows) = 0;
    virtual QCoro::Task<Result<std::optional<QString>>> exportToPdf(QList<ScriptMaster> rows) = 0;
};

} // namespace brakenvale::settings_views
