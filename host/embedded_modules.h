#pragma once

namespace brakenvale::host {

// Hands the program's own modules (the spreadsheet writer, the sound sink, the credential store,
// ...) to `DeferredModule` as images carried inside the executable: a module found beside the
// executable is loaded from there, and one that is not (the executable copied on its own) from its
// image. Called once at start, before any module is used.
void registerEmbeddedModules();

} // namespace brakenvale::host
