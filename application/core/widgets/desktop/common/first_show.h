#pragma once

#include <functional>

class QWidget;

namespace brakenvale {

// Runs `dress` when `widget` is first shown (at once when it is visible already), before that
// show's first paint, for a widget built with its page that the first frame may never show (a
// replaced start page, a card behind the sign-in form): what `dress` costs (a large font's
// engine, a style sheet's parsing) is paid only by a start that shows it. Until then the widget
// measures as undressed, so a layout that holds it must not depend on its dressed size while it
// is hidden. Nothing runs when the widget goes first.
void whenFirstShown(QWidget* widget, std::function<void()> dress);

} // namespace brakenvale
