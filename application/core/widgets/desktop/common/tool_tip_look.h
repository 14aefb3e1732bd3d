#pragma once

namespace brakenvale {

// Tooltips are drawn by our own rule, opaque and square: the platform's translucent, rounded
// tooltip turns into a black box on an X display without a compositor. The rule goes on the
// tooltip alone, never on the application: a style sheet there replaces the application's
// style for every window of the process, so a program would draw unlike the one before it in
// the same process. Installed once per process; later calls do nothing.
void installToolTipLook();

} // namespace brakenvale
