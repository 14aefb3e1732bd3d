#pragma once

namespace brakenvale::test {

// The fsync and fdatasync calls made since the process began: by the calling thread, and by
// every thread. A test binary that uses these answers every such call through its own fsync and
// fdatasync (which the executable's symbols put before the C library's for every library of the
// process, Qt's included), and each passes the call on.
int syncsOnThisThread();
int syncsOnAnyThread();

} // namespace brakenvale::test
