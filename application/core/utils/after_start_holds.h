#pragma once

#include <functional>

namespace brakenvale {

// Work the program holds back until the main window's start ends its holds, once its first page's
// frame is on the screen (or the start has failed): set-up that the first page does not need and
// would only delay. A step given before that end runs at it, in the order given; a step given
// after it runs at once. UI thread only.
void runAfterStartHolds(std::function<void()> step);

// Ends the holds: runs the steps held so far, and every later one as it comes. Ending again changes
// nothing.
void endHeldSteps();

} // namespace brakenvale
