/*
 * Turns KEY=value text into a lookup table line by line, skipping a line that holds no assignment
 * instead of failing. `load` adds only the reading of the file as UTF-8 and reports a missing file
 * apart from an unreadable one.
 */
#include "core/utils/env_file.h"

#include <QFile>

namespace brakenvale {

namespace {

QString stripQuotes(QString value) {
    // A lone quote must not count as its own pair. One layer is removed, so "'a'" in double quotes
    // keeps its single ones.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

EnvFile EnvFile::parse(const QString& text) {
    EnvFile env;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.size() > 6 && line.startsWith(QLatin1String("export")) && line.at(6).isSpace()) {
            line = line.mid(7).trimmed();
            // "export # x=1" is a comment, not the key "# x".
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
        }
        // The first '=' splits the line: "URL=a=b" gives the key "URL" and the value "a=b".
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        // A repeated key keeps its last value. Trimming comes before the quotes are stripped, so
        // blanks inside quotes survive.
        env.m_values.insert(key, stripQuotes(line.mid(eq + 1).trimmed()));
    }
    return env;
}

Result<EnvFile> EnvFile::load(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return CacheFailure(QStringLiteral("Environment file not found: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return CacheFailure(QStringLiteral("Environment file could not be read: %1 (%2)").arg(path, file.errorString()));
    return parse(QString::fromUtf8(file.readAll()));
}

} // namespace brakenvale
