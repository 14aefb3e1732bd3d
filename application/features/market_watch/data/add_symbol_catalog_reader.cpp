/*
 * Turns the texts kept in the catalogue's box back into symbol lists and logo URLs. Both readers
 * take the same path: a blank text ends at once, the shared parser makes a document, its outer
 * shape is checked, and the entries are converted through the cache class's static helpers. A
 * wrong outer shape gives up the whole text, while an unusable entry is dropped alone. No state is
 * kept between calls.
 */
#include "features/market_watch/data/add_symbol_catalog_reader.h"

#include "features/market_watch/data/add_symbol_catalog_cache.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace brakenvale::add_symbol_catalog_reader {

namespace {

// The parsed document of a stored text; none (with the reason) when it is no JSON.
std::optional<QJsonDocument> storedDocument(const QString& text, QString* error) {
    QJsonParseError parse;
    QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        if (error)
            *error = parse.errorString();
        return std::nullopt;
    }
    return doc;
}

} // namespace

std::optional<QList<SymbolSetting>> readStoredSymbols(const QString& text, QString* error) {
    // A blank text leaves `error` untouched, so an absent reason tells nothing stored from a
    // damaged text.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QJsonDocument> doc = storedDocument(text, error);
    if (!doc)
        return std::nullopt;
    if (!doc->isArray()) {
        if (error)
            *error = QStringLiteral("the stored symbols are not a list");
        return std::nullopt;
    }
    // The text "[]" gives an empty list, not none, and [{...}, 5] gives one symbol.
    QList<SymbolSetting> out;
    const QJsonArray records = doc->array();
    out.reserve(records.size());
    for (const QJsonValue& element : records)
        if (element.isObject())
            out.append(AddSymbolCatalogCache::symbolFromRecord(element.toObject()));
    return out;
}

std::optional<QHash<QString, QString>> readStoredLogoIndex(const QString& text, QString* error) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QJsonDocument> doc = storedDocument(text, error);
    if (!doc)
        return std::nullopt;
    if (!doc->isObject()) {
        if (error)
            *error = QStringLiteral("the stored logo index is not an object");
        return std::nullopt;
    }
    QHash<QString, QString> index;
    const QJsonObject object = doc->object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // The number 42 becomes "42"; true, null or a nested object becomes empty text, so its key
        // is left out.
        const QString url = AddSymbolCatalogCache::storedText(it.value()).trimmed();
        if (!url.isEmpty())
            index.insert(it.key(), url);
    }
    return index;
}

} // namespace brakenvale::add_symbol_catalog_reader
