#pragma once

class QWidget;

namespace brakenvale {

// A button whose Enter is answered elsewhere than by a press of it (the button itself: a press
// that waits for the key's release, a slide that taps; or the form it belongs to: a ticket where
// Enter places the order) sets this property to true; the process-wide rule below leaves its
// keys alone.
inline constexpr char kAnswersEnterItselfProperty[] = "bvAnswersEnterItself";

// Enter and Return press the focused button, as Space does, in every window of the process:
// the dialogs are overlays inside the window, not QDialogs, so a QPushButton there has no
// default-button handling of its own. A held key presses once; a QPushButton that a QDialog
// makes its default keeps Qt's own handling. Installed once per process; later calls do nothing.
void installEnterPressesButtons();

// Marks `button` as one whose Enter is answered elsewhere than by a press of it.
void answersEnterItself(QWidget* button);

} // namespace brakenvale
