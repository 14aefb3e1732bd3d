#include "core/widgets/desktop/screens/screen_filters.h"

namespace brakenvale {

namespace {

bool isNothingChosen(const QString& value) {
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() || trimmed.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString ScreenFilters::value(const QString& id) const {
    const QString v = values.value(id);
    return isNothingChosen(v) ? QString() : v.trimmed();
}

std::optional<QString> ScreenFilters::chosen(const QString& id) const {
    const QString v = value(id);
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

void ScreenFilters::set(const QString& id, const QString& v) {
    if (isNothingChosen(v))
        values.remove(id);
    else
        values.insert(id, v.trimmed());
}

QString ScreenFilters::key() const {
    // Unit separators cannot occur in typed filter values, so no two filter sets share a key.
    QString out =
        (from ? from->toString(Qt::ISODate) : QString()) + QChar(0x1F) + (to ? to->toString(Qt::ISODate) : QString());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (isNothingChosen(it.value()))
            continue;
        out += QChar(0x1E) + it.key() + QChar(0x1F) + it.value().trimmed();
    }
    return out;
}

QList<ScreenFilterField> bookFilterFields(QStringList users, QStringList exchanges, QStringList symbols,
                                          QStringList orderTypes) {
    return {
        {.id = book_filter::kUser,
         .hint = QStringLiteral("Username"),
         .type = AppDropdownType::search,
         .items = std::move(users),
         .allOption = true,
         .searchHint = QStringLiteral("Search User")},
        {.id = book_filter::kExchange, .hint = QStringLiteral("Exchange"), .items = std::move(exchanges)},
        {.id = book_filter::kSymbol,
         .hint = QStringLiteral("Symbol"),
         .type = AppDropdownType::search,
         .items = std::move(symbols)},
        {.id = book_filter::kOrderType,
         .hint = QStringLiteral("Select Type"),
         .items = std::move(orderTypes),
         .allOption = true},
    };
}

QList<ScreenFilterField> exchangeSymbolFilterFields(double width, bool allOption) {
    return {
        {.id = book_filter::kExchange, .hint = QStringLiteral("Exchange"), .allOption = allOption, .width = width},
        {.id = book_filter::kSymbol,
         .hint = QStringLiteral("Symbol"),
         .type = AppDropdownType::search,
         .allOption = allOption,
         .width = width},
    };
}

} // namespace brakenvale
