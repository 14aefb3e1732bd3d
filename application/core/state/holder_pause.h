#pragma once

#include <QCoroTask>

#include <chrono>

namespace brakenvale {

class StateHolder;

// Waits `interval`, or less when `holder` closes or goes first. A loop that polls on a timer on
// behalf of a state holder ends with it, instead of sleeping on into a holder that is gone (or,
// at the end of the process, never waking at all). The caller checks the holder again after it.
QCoro::Task<> pauseWhileOpen(StateHolder* holder, std::chrono::milliseconds interval);

} // namespace brakenvale
