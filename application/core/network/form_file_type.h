#pragma once

#include <QString>

namespace brakenvale {

// The media type of a table file uploaded in a form, by its name's ending in any case: "text/csv"
// for ".csv", the two spreadsheet types for ".xlsx" and ".xls", else "application/octet-stream".
QString tableFileContentType(const QString& fileName);

} // namespace brakenvale
