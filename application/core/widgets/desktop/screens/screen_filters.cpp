/*
 * Stores, compares and serialises filter values, and builds the field lists for filter bars.
 * Reading, keying and writing all apply the same test for "nothing chosen", so a blank or "All"
 * put straight into the public map acts like a missing entry there. Text read back goes through
 * `set`, which brings it to the same trimmed form.
 */
#include "core/widgets/desktop/screens/screen_filters.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brakenvale {

namespace {

// Compares the whole trimmed text: " ALL " counts as nothing chosen, "Allied" is a choice.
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

// Choosing nothing removes the entry instead of storing an empty one, so maps filled through `set`
// are equal whenever their choices are.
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
    // `QMap` iterates in key order, so the order of choosing does not affect the key. With open
    // dates and user "bob" the text is 0x1F, then 0x1E, "user", 0x1F, "bob"; the first 0x1F is
    // present even when both dates are open.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (isNothingChosen(it.value()))
            continue;
        out += QChar(0x1E) + it.key() + QChar(0x1F) + it.value().trimmed();
    }
    return out;
}

QString ScreenFilters::toText() const {
    QJsonObject chosen;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!isNothingChosen(it.value()))
            chosen.insert(it.key(), it.value().trimmed());
    // "values" is written even when empty, while an open date is left out: user "bob" alone gives
    // {"values":{"user":"bob"}}.
    QJsonObject out{{QStringLiteral("values"), chosen}};
    if (from)
        out.insert(QStringLiteral("from"), from->toString(Qt::ISODate));
    if (to)
        out.insert(QStringLiteral("to"), to->toString(Qt::ISODate));
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

std::optional<ScreenFilters> ScreenFilters::fromText(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject in = doc.object();
    ScreenFilters out;
    // A missing date is fine and stays open. One that is present but unreadable, null included,
    // returns false and rejects the whole text, so a damaged date is not mistaken for an open one.
    const auto date = [&in](const QString& name, std::optional<QDate>& into) {
        if (!in.contains(name))
            return true;
        const QDate day = QDate::fromString(in.value(name).toString(), Qt::ISODate);
        into = day;
        return day.isValid();
    };
    if (!date(QStringLiteral("from"), out.from) || !date(QStringLiteral("to"), out.to))
        return std::nullopt;
    // A missing "values", or one that is not an object, reads as no choices, but a single entry
    // that is not a string rejects everything.
    const QJsonObject chosen = in.value(QStringLiteral("values")).toObject();
    for (auto it = chosen.constBegin(); it != chosen.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        out.set(it.key(), it.value().toString());
    }
    return out;
}

// `bookFilterBarOptions` removes the first and last of these by position, so a change of order
// here must be matched there.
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

// Uses the same ids as the book's fields, so the stored values are interchangeable. The item lists
// start empty; a bar fills them through `setItems`.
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
