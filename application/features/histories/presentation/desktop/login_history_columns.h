#pragma once
// The login history's two column descriptions, the history's and the active sessions': what
// each table shows, sorts by and exports of each column, for a client's layout and the staff's.
// The page, its export and its tests read them; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/histories/domain/login_history_records.h"

#include <functional>
#include <optional>

namespace brakenvale {

// A client's two columns, the staff's eight ("LOCATION" added for administrators); every
// column sortable: times by time (a session still open before every logout time), the index
// by value, every other column by the text it shows.
TableColumnDescriptions<LoginHistoryEntry> loginHistoryColumns(bool client, bool administrator);

// What the sessions' cells read beyond the session: its place among the sessions held (none:
// its index shows "") and its logout action.
struct ActiveSessionColumnsInput {
    bool client = true;
    std::function<std::optional<int>(const ActiveSessionEntry&)> place{};
    std::function<CellContent(const ActiveSessionEntry&)> actions{};
};

// A client's two columns and the action, the staff's eight and the action; none sortable.
TableColumnDescriptions<ActiveSessionEntry> activeSessionColumns(const ActiveSessionColumnsInput& input);

} // namespace brakenvale
