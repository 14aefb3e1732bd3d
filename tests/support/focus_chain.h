#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace brakenvale::test {

// The name a focus-order table uses for a widget: its object name, else its accessible name,
// else its class and text (so an unnamed control still shows in a failure message).
QString focusName(const QWidget* widget);

// Focuses `first` and presses Tab `steps` times on whatever has the focus, recording the focus
// widget's name before the first press and after each (a step with no focus widget reads "-").
QStringList tabChain(QWidget* first, int steps, bool backwards = false);

// Whether `widget` draws itself differently while it has the keyboard focus (its focus ring):
// its picture focused, against its picture once the focus has gone to `elsewhere`.
bool drawsFocusRing(QWidget* widget, QWidget* elsewhere);

// How well the focus ring `widget` shows once Tab brings the keyboard to it, from the window's
// pixels over the control and a few pixels round it: the highest contrast of a pixel drawn focused
// against the same pixel once the focus has gone on to `elsewhere` (what surrounds the ring there).
// 1 when nothing changes, 0 when Tab never reaches it.
double focusRingContrast(QWidget* widget, QWidget* elsewhere);

// The names among `names` (found under `root`, or its window) whose widget draws no focus ring.
QStringList stopsWithoutRing(QWidget* root, const QStringList& names);

} // namespace brakenvale::test
