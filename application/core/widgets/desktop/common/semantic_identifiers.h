#pragma once

#include <QString>

namespace brakenvale {

// Stable identifiers of controls: each becomes the control's object name and accessible name
// (through `applySemantics`), by which tests and accessibility tools find it.
class SemanticIdentifiers {
public:
    static QString serverOption(const QString& value) { return prefixed("server_option_", value); }
    static QString dropdownOption(const QString& text) { return prefixed("dropdown_option_", text); }
    static QString navTab(const QString& label) { return prefixed("nav_tab_", label); }
    static QString navMenuItem(const QString& label) { return prefixed("nav_menu_", label); }

    // Lower case; every run of characters other than a-z and 0-9 becomes one underscore; one
    // underscore at each end is removed.
    static QString sanitize(const QString& value);

private:
    static QString prefixed(const char* prefix, const QString& value) {
        return QLatin1String(prefix) + sanitize(value);
    }
};

} // namespace brakenvale
