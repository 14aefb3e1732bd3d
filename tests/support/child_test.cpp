/*
 * Starts the running test binary again as a child process limited to one test, and turns its exit
 * and merged output into a verdict.
 */
#include "tests/support/child_test.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace brakenvale::test {

ChildTestRun runChildTest(const QString& test, const QString& flag) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(flag, QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    const bool finished = child.waitForFinished(60000);
    ChildTestRun run;
    run.output = QString::fromUtf8(child.readAll());
    // A filter that matches nothing, or a skipped test, also exits with 0, so the line reporting 1
    // passed test must be there too.
    run.passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                 run.output.contains(QStringLiteral("[  PASSED  ] 1 test"));
    return run;
}

} // namespace brakenvale::test
