#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::add_symbol_catalog_reader {

// The catalogue's stored texts as the box gives them back (a file on the person's disk, which
// may be damaged or from another version). Each reader gives none for a blank text; for a text
// that is no JSON, or JSON of another shape, it gives none and puts the reason in `error`, so
// the cache logs it and fetches again.

// An exchange's stored symbol list: a JSON list whose objects are read by
// AddSymbolCatalogCache::symbolFromRecord; what is not an object is passed over.
std::optional<QList<SymbolSetting>> readStoredSymbols(const QString& text, QString* error);

// The stored logo index: a JSON object of image cache key to URL; a URL is a text or a number
// as text, trimmed, and a blank or any other value is passed over.
std::optional<QHash<QString, QString>> readStoredLogoIndex(const QString& text, QString* error);

} // namespace brakenvale::add_symbol_catalog_reader
