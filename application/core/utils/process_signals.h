#pragma once

namespace brakenvale {

// Called first in every program's main: a write to a socket whose peer has closed then answers
// an error, as Qt expects, instead of raising SIGPIPE, whose default ends the process without a
// word. Nothing on a platform without the signal.
void ignoreBrokenPipes();

} // namespace brakenvale
