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

// `dialog` (an in-window dialog) asks a question for the form whose press is being handled as it
// opens: a press in it (its Yes) is that form's press, so a Yes again after an outcome not known
// asks again under the first key. Called by the question dialogs as they open.
void actsForItsOpener(QWidget* dialog);

// The form `widget` sits in, made on first use; none outside every dialog and page.
ActingForm* actingFormOf(QWidget* widget);

} // namespace brakenvale
