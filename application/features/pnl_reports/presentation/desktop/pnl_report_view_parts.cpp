/*
 * Builds the pieces the profit-and-loss screens share: a table column, the exchange and symbol
 * filter fields, and the lookup from a chosen user name to a profile id.
 */
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"

#include "features/account_stream/domain/book_filter_options.h"

namespace brakenvale {

ViewTableColumn pnlColumn(const char* id, const char* label, double width, bool numeric) {
    return textLeftColumn(QString::fromLatin1(id), QString::fromLatin1(label), width, numeric);
}

// The field ids are the book_filter constants, the same keys summaryLoadPage reads the chosen
// values back with.
QList<ScreenFilterField> pnlExchangeSymbolFields() {
    return {ScreenFilterField{.id = QString::fromLatin1(book_filter::kExchange),
                              .hint = QStringLiteral("Exchange"),
                              .type = AppDropdownType::simple,
                              .allOption = true},
            ScreenFilterField{.id = QString::fromLatin1(book_filter::kSymbol),
                              .hint = QStringLiteral("Symbol"),
                              .type = AppDropdownType::search}};
}

std::optional<qint64> pnlChosenProfile(const BookFilterOptions* options, const QString& name) {
    // A name of spaces alone counts as no choice; any other name is looked up untrimmed.
    if (name.trimmed().isEmpty() || !options)
        return std::nullopt;
    return options->profileIdOf(name);
}

} // namespace brakenvale
