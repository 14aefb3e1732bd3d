#pragma once

#include <QList>
#include <QString>

#include <cstddef>

namespace brakenvale {

// A release identity: the numeric parts of a version text and a build number. Missing parts
// count as 0, so 1.2 and 1.2.0 are the same release; the build breaks ties.
class AppVersionIdentity {
public:
    AppVersionIdentity() = default;
    AppVersionIdentity(QList<qint64> parts, qint64 build);

    // Lenient: each dot-separated segment contributes the run of digits at its start (0 when
    // there is none or it overflows); "+" separates the build. An empty text gives [0] and 0.
    static AppVersionIdentity parse(const QString& text);
    // The identity of a version text with the build number appended after "+".
    static AppVersionIdentity fromVersionAndBuild(const QString& version, const QString& buildNumber);

    const QList<qint64>& parts() const { return m_parts; }
    qint64 build() const { return m_build; }

    // At least one part or the build above 0.
    bool isValid() const;
    // Negative, 0 or positive.
    int compareTo(const AppVersionIdentity& other) const;
    bool isNewerThan(const AppVersionIdentity& other) const { return compareTo(other) > 0; }
    // "1.4.2+17".
    QString toString() const;

    bool operator==(const AppVersionIdentity& other) const { return compareTo(other) == 0; }

private:
    QList<qint64> m_parts{0};
    qint64 m_build = 0;
};

// Equal identities hash alike: trailing zero parts are left out.
size_t qHash(const AppVersionIdentity& identity, size_t seed = 0);

} // namespace brakenvale
