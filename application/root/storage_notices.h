#pragma once

class QWidget;

namespace brakenvale {

class Engine;

// Tells in `window` what the main engine's stores report: a database file found damaged and
// kept aside, the box store's file moved aside at its opening and a write that did not reach the
// disk, those told before now and those told later. Each notice stays until it is closed. A
// chart window's engine tells nothing: its stores are its own and in memory.
void tellStorageNotices(Engine& engine, QWidget* window);

} // namespace brakenvale
