/*
 * Holds the light and dark value of each colour role and derives the other colours from them. A
 * lookup goes from role to pair to the side the theme flag picks; fixedColor adds a check that
 * both sides agree, and withOpacity changes the alpha of a finished colour. Visual states sit one
 * level above: they map to roles, or to the palette for the negative red, and a single name table
 * translates them to and from text. Everything here is constant, so calls do not affect one
 * another.
 */
#include "core/themes/theme_colors.h"

#include "core/themes/theme_palette.h"

#include <array>
#include <utility>

namespace brakenvale {

namespace {

struct Pair {
    QRgb light;
    QRgb dark;
};

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// A role that may be passed to fixedColor must have the same value on both sides here; changing
// one side alone makes such calls assert in debug builds. The switch has no default, so a compiler
// that checks enum switches can point out a new role without a pair.
Pair pairOf(ColorRole role) {
    switch (role) {
    case ColorRole::primaryText:
        return {0xFF25295C, kWhite};
    case ColorRole::secondaryText:
        return {0xFF5E656D, 0xFF9AA0A6};
    case ColorRole::cellText:
        return {0xFF121729, 0xFFE8EAED};
    case ColorRole::mutedText:
        return {0xFF5B6482, 0xFF9AA0A6};
    case ColorRole::accent:
        return {0xFF2F6BFF, 0xFF5B8BFF};
    case ColorRole::cardSurface:
        return {kWhite, 0xFF1A1A1A};
    case ColorRole::divider:
        return {0xFFE5E8F1, 0xFF333333};
    case ColorRole::hoverFill:
        return {0xFFEEF1F7, 0xFF242424};
    case ColorRole::selectedFill:
        return {0xFFE8EEFF, 0xFF1F2633};
    case ColorRole::sellBadgeFill:
        return {0xFFFDEAEB, 0xFF3A1A1D};
    case ColorRole::headerGradientStart:
        return {0xFF2D68FA, 0xFF3366E8};
    case ColorRole::headerGradientEnd:
        return {0xFF1B4FD6, 0xFF1F4FCF};
    case ColorRole::onAccent:
        return {kWhite, kWhite};
    case ColorRole::brandDeepBlue:
        return {0xFF1F4A66, 0xFF1F4A66};
    case ColorRole::exportMutedText:
        return {0xFF757575, 0xFF757575};
    case ColorRole::exportRule:
        return {0xFFBDBDBD, 0xFFBDBDBD};
    case ColorRole::priceFall:
        return {0xFFFF0000, 0xFFFF0000};
    case ColorRole::priceRise:
        return {0xFF2173FD, 0xFF2173FD};
    case ColorRole::rangeHighFlash:
        return {0xFF87CEEB, 0xFF87CEEB};
    case ColorRole::rangeLowFlash:
        return {0xFFFB7CD7, 0xFFFB7CD7};
    case ColorRole::onPriceFlash:
        return {kBlack, kBlack};
    case ColorRole::onRangeFlash:
        return {0xFF121729, 0xFF121729};
    case ColorRole::successAccent:
        return {0xFF0052FF, 0xFF0052FF};
    case ColorRole::shadow:
        return {kBlack, kBlack};
    case ColorRole::roleAdmin:
        return {0xFF624ECC, 0xFFA493FF};
    case ColorRole::roleMainMaster:
        return {0xFF0058DB, 0xFF62A0FF};
    case ColorRole::roleSubMaster:
        return {0xFFC10101, 0xFFEB8282};
    case ColorRole::roleClient:
        return {0xFF38668C, 0xFF76A6CE};
    case ColorRole::roleBroker:
        return {0xFF755E00, 0xFFFFCC00};
    case ColorRole::roleMyClients:
        return {0xFF1F4A66, 0xFF7FB2D6};
    case ColorRole::statusActive:
        return {0xFF147237, 0xFF22C55E};
    case ColorRole::statusInactive:
        return {0xFFB13232, 0xFFF36D6D};
    case ColorRole::treeConnector:
        return {0xFF656565, 0xFF9E9E9E};
    case ColorRole::shareUpline: // also an alert's "INVESTIGATING" on its pale pill
        return {0xFFA84A1C, 0xFFF5A94B};
    case ColorRole::shareDownline:
        return {0xFF7C3AED, 0xFFC7A0FF};
    case ColorRole::transparent:
        return {0x00000000, 0x00000000};
    }
    // Only a value outside the enumerators gets here; it still yields black on light and white on
    // dark.
    return {kBlack, kWhite};
}

// Serves both directions of the name lookup, so a state and its text cannot drift apart. The count
// is part of the type: a new state needs it raised, and a count larger than the list would leave
// trailing entries with a null name.
constexpr std::array<std::pair<VisualState, const char*>, 10> kStateNames{{
    {VisualState::neutral, "neutral"},
    {VisualState::positive, "positive"},
    {VisualState::negative, "negative"},
    {VisualState::buy, "buy"},
    {VisualState::upTick, "upTick"},
    {VisualState::downTick, "downTick"},
    {VisualState::rejected, "rejected"},
    {VisualState::stale, "stale"},
    {VisualState::disabled, "disabled"},
    {VisualState::link, "link"},
}};

} // namespace

QColor themeColor(ColorRole role, bool dark) {
    const Pair pair = pairOf(role);
    // The values are written as 0xAARRGGBB and fromRgba keeps their alpha; fromRgb would ignore it
    // and turn the transparent role into opaque black.
    return QColor::fromRgba(dark ? pair.dark : pair.light);
}

QColor fixedColor(ColorRole role) {
    const QColor light = themeColor(role, false);
    // The assertion is compiled out of release builds, where a role that differs between the
    // themes simply yields its light value.
    Q_ASSERT_X(light == themeColor(role, true), "fixedColor", "the role differs between the themes");
    return light;
}

QColor withOpacity(const QColor& color, double opacity) {
    QColor out = color;
    // Replaces the alpha rather than multiplying it: opaque black at 0.2 gets an alpha of 51 out
    // of 255, and a colour that was transparent becomes visible. Values outside 0 to 1 are
    // clamped, as setAlphaF expects that range.
    out.setAlphaF(static_cast<float>(qBound(0.0, opacity, 1.0)));
    return out;
}

QColor visualStateColor(VisualState state, bool dark) {
    switch (state) {
    case VisualState::neutral:
        return themeColor(ColorRole::cellText, dark);
    // These three states share the accent and cannot be told apart by colour.
    case VisualState::positive:
    case VisualState::buy:
    case VisualState::link:
        return themeColor(ColorRole::accent, dark);
    case VisualState::upTick:
        return themeColor(ColorRole::priceRise, dark);
    case VisualState::downTick:
        return themeColor(ColorRole::priceFall, dark);
    case VisualState::negative:
    case VisualState::rejected:
        // The one red shared by negative and rejected comes from the palette, not from a
        // ColorRole, so a palette is built here for the lookup.
        return ThemePalette(dark).role(VisualRole::negative);
    case VisualState::stale:
    case VisualState::disabled:
        return themeColor(ColorRole::mutedText, dark);
    }
    return themeColor(ColorRole::cellText, dark);
}

QString visualStateName(VisualState state) {
    for (const auto& [value, name] : kStateNames)
        if (value == state)
            return QString::fromLatin1(name);
    // A state without a table entry reads as neutral, so the result is never empty.
    return QStringLiteral("neutral");
}

// Needs an exact, case-sensitive match: "upTick" is found, while "uptick" and an empty name give
// nullopt. The caller can thus tell an unknown name from a real "neutral".
std::optional<VisualState> visualStateFromName(QStringView name) {
    for (const auto& [value, text] : kStateNames)
        if (name == QLatin1String(text))
            return value;
    return std::nullopt;
}

} // namespace brakenvale
