#include "core/session/chart_session_stamp.h"

#include <QRandomGenerator>

#include <atomic>
#include <chrono>

namespace brakenvale {

QString ChartSessionStamp::create() {
    static std::atomic<quint64> counter{0};
    const qint64 micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const quint64 count = ++counter;
    const quint32 random = QRandomGenerator::global()->bounded(quint32(1) << 30);
    return QStringLiteral("%1-%2-%3").arg(micros).arg(count).arg(random);
}

void ChartSessionStamp::bind(const QString& stamp) {
    const QString trimmed = stamp.trimmed();
    if (trimmed.isEmpty())
        m_current.reset();
    else
        m_current = trimmed;
}

} // namespace brakenvale
