#pragma once

#include <QString>

namespace brakenvale::test {

// What a run of one test of this binary in a process of its own gave.
struct ChildTestRun {
    bool passed = false; // ended normally, with its one test passed
    QString output{};    // its standard output and error, merged
};

// Runs this test binary again with only `test` ("Suite.Name") and `flag` set to 1 in its
// environment: for a test that needs a fresh process (nothing loaded yet that this one has). The
// child test skips itself where `flag` is not set.
ChildTestRun runChildTest(const QString& test, const QString& flag);

} // namespace brakenvale::test
