#pragma once

#include <QColor>

namespace brakenvale {

class ThemePalette;

// The fixed colours of the mobile-styled controls, the price box, the success notice and the
// no-internet sheet that the shared theme tokens do not name. Kept in one place so that no
// widget holds a colour literal; the roles the theme already has (price flashes, the success
// accent, the deep brand blue, the sheet gradient and borders) are taken from core/themes.
class MobilePalette {
public:
    static QColor white();
    static QColor black();
    // Grey 600: the success notice's message.
    static QColor successMessageText();

    static QColor cursor();
    static QColor errorCursor();
    static QColor errorText();

    // The default border of the suggestion panel.
    static QColor dropdownBorder();

    static QColor buttonRed();
    static QColor buttonPrimary(bool dark);
    static QColor buttonPrimaryLabelOnDark();
    static QColor buttonDisabledLabel();

    static QColor scaffoldBackground(bool dark, bool fixedLight);
    static QColor scaffoldBackground(const ThemePalette& palette, bool fixedLight);

    static QColor emptyStateText(bool dark);

    static QColor sheetHandle(bool dark);
    static QColor offlineRed();
    static QColor offlineSignShade();
};

} // namespace brakenvale
