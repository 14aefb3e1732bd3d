#pragma once

#include <QString>

namespace brakenvale {

// Open Sans, the family of almost every text past the sign-in page, is registered with the font
// database when first used, not at start: each place that makes a font naming it calls
// `useOpenSans` first (the house text style does for every style it makes). The widgets' font
// set-up (`AppFonts::registerAll`) hands in the registration; before it nothing is registered,
// as before the fonts are set up at all. Safe from any thread.
void useOpenSans();

// `useOpenSans` when `family` is Open Sans.
void useFontFamily(const QString& family);

// What registers the family's files, run once by the first `useOpenSans` after it is set (each
// setting runs once).
void setOpenSansRegistration(void (*registration)());

} // namespace brakenvale
