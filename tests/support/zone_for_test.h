#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace brakenvale::test {

// Sets the machine's zone for the life of the object (POSIX TZ; the sign is west of UTC).
struct ZoneForTest {
    explicit ZoneForTest(const QByteArray& zone) : before(qgetenv("TZ")), hadZone(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneForTest() {
        if (hadZone)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneForTest(const ZoneForTest&) = delete;
    ZoneForTest& operator=(const ZoneForTest&) = delete;
    QByteArray before;
    bool hadZone;
};

} // namespace brakenvale::test
