#pragma once

#include "core/themes/theme_palette.h"

class QScrollBar;

namespace brakenvale {

// Makes `bar` the thin scroll bar of pages and menus, drawn by a style of its own instead of a
// style sheet: 6 pixels across on a clear track with 2 pixels free at either end, a handle of the
// palette's scroll handle colour with rounded ends, at least 24 pixels long, in its hover colour
// while the pointer is over it, and no arrow buttons. It looks as `thinScrollBarStyle` draws it,
// pixel for pixel, and keeps every other part of the application's style.
void useThinScrollBar(QScrollBar* bar, const ThemePalette& palette);

} // namespace brakenvale
