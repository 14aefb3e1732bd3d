#pragma once

class QWidget;

namespace brakenvale {

class ActingForm;

// Gives every form the person presses in its own `ActingForm`: an in-window dialog, else the page
// or tab the press is on. A mouse release or a key there makes it the form of what the press
// begins (until the press has been handled), and typing in one of its fields changes it, so a
// press after that is a new action. The form goes with its dialog or page. Installed once per
// process; later calls do nothing.
void installActingFormWatch();

// The form `widget` sits in, made on first use; none outside every dialog and page.
ActingForm* actingFormOf(QWidget* widget);

} // namespace brakenvale
