#include "core/network/form_file_type.h"

namespace brakenvale {

QString tableFileContentType(const QString& fileName) {
    const QString name = fileName.toLower();
    if (name.endsWith(QLatin1String(".csv")))
        return QStringLiteral("text/csv");
    if (name.endsWith(QLatin1String(".xlsx")))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    if (name.endsWith(QLatin1String(".xls")))
        return QStringLiteral("application/vnd.ms-excel");
    return QStringLiteral("application/octet-stream");
}

} // namespace brakenvale
