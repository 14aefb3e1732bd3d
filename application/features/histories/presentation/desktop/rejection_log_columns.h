#pragma once
// The rejection log's one column description: what the table shows, sorts by and exports of
// each column, for a client's layout and the staff's. The log, its export and its tests read
// it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/account_stream/domain/account_stream_records.h"

namespace brakenvale {

// A client's seven columns, the staff's twelve ("LOCATION" added for administrators). Times
// and numbers sort by value, texts by what they show, the device's id and address nowhere; a
// blank status, user or device exports "-".
TableColumnDescriptions<RejectionLogModel> rejectionLogColumns(bool client, bool administrator);

} // namespace brakenvale
