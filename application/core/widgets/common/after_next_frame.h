#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

namespace brakenvale {

// Runs `step` once, after the next frame of `window`'s top-level window has been drawn and has
// gone to the screen and what that paint pass queued has run, or after `limit` when the window
// draws none (minimised, not shown). Goes with the window.
void runAfterNextFrame(QWidget* window, std::chrono::milliseconds limit, std::function<void()> step);

} // namespace brakenvale
