#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"

#include "features/account_stream/domain/book_filter_options.h"

namespace brakenvale {

ViewTableColumn pnlColumn(const char* id, const char* label, double width, bool numeric) {
    ViewTableColumn c{
        .id = QString::fromLatin1(id), .label = QString::fromLatin1(label), .width = width, .numeric = numeric};
    if (!numeric)
        c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return c;
}

std::optional<qint64> pnlChosenProfile(const BookFilterOptions* options, const QString& name) {
    if (name.trimmed().isEmpty() || !options)
        return std::nullopt;
    return options->profileIdOf(name);
}

} // namespace brakenvale
