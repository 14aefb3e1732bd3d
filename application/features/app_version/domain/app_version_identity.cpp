#include "features/app_version/domain/app_version_identity.h"

#include <QHashFunctions>

#include <limits>

namespace brakenvale {
namespace {

qint64 leadingNumber(QStringView segment) {
    segment = segment.trimmed();
    qint64 value = 0;
    qsizetype digits = 0;
    for (const QChar c : segment) {
        if (c < u'0' || c > u'9')
            break;
        const int digit = c.unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
        ++digits;
    }
    return digits == 0 ? 0 : value;
}

} // namespace

AppVersionIdentity::AppVersionIdentity(QList<qint64> parts, qint64 build)
    : m_parts(parts.isEmpty() ? QList<qint64>{0} : std::move(parts)), m_build(build) {}

AppVersionIdentity AppVersionIdentity::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const qsizetype plus = trimmed.indexOf(u'+');
    const QStringView version = plus < 0 ? QStringView(trimmed) : QStringView(trimmed).left(plus);
    const QStringView build = plus < 0 ? QStringView() : QStringView(trimmed).mid(plus + 1);
    QList<qint64> parts;
    for (const QStringView segment : version.split(u'.'))
        parts.append(leadingNumber(segment));
    return {std::move(parts), leadingNumber(build)};
}

AppVersionIdentity AppVersionIdentity::fromVersionAndBuild(const QString& version, const QString& buildNumber) {
    return parse(version + u'+' + buildNumber);
}

bool AppVersionIdentity::isValid() const {
    if (m_build > 0)
        return true;
    return std::any_of(m_parts.begin(), m_parts.end(), [](qint64 part) { return part > 0; });
}

int AppVersionIdentity::compareTo(const AppVersionIdentity& other) const {
    const qsizetype count = std::max(m_parts.size(), other.m_parts.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 mine = m_parts.value(i, 0);
        const qint64 theirs = other.m_parts.value(i, 0);
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
    if (m_build != other.m_build)
        return m_build < other.m_build ? -1 : 1;
    return 0;
}

QString AppVersionIdentity::toString() const {
    QStringList texts;
    for (const qint64 part : m_parts)
        texts.append(QString::number(part));
    return texts.join(u'.') + u'+' + QString::number(m_build);
}

size_t qHash(const AppVersionIdentity& identity, size_t seed) {
    QList<qint64> parts = identity.parts();
    while (!parts.isEmpty() && parts.last() == 0)
        parts.removeLast();
    return qHashMulti(seed, qHashRange(parts.begin(), parts.end()), identity.build());
}

} // namespace brakenvale
