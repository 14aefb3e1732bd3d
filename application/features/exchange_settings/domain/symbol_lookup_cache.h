#pragma once

namespace brakenvale::exchange_settings {

// What exchange administration needs of the symbol lookup cache: emptied after every symbol
// write, so that screens looking symbols up afterwards read the server's new rows.
class SymbolLookupCacheClearer {
public:
    virtual ~SymbolLookupCacheClearer() = default;
    virtual void clearSymbolLookupCache() = 0;
};

} // namespace brakenvale::exchange_settings
