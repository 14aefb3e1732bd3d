#include "tests/support/source_sites.h"

#include "brakenvale_source_dir.h"

#include <QDirIterator>
#include <QFile>

namespace brakenvale::test {

QSet<QString> functionsWithLine(const QString& folder, const QRegularExpression& call) {
    // A definition out of line ("Type Class::function(" at the margin), a free function at the
    // margin, or a member defined in its class body one step in, named by that class.
    static const QRegularExpression outOfLine(QStringLiteral(R"(^(?:[A-Za-z_][\w:<>,\s*&]*\s)?(\w+)::(~?\w+)\()"));
    static const QRegularExpression free(QStringLiteral(R"(^(?:[A-Za-z_][\w:<>,\s*&]*\s)?(\w+)\([^;]*$)"));
    static const QRegularExpression inClass(QStringLiteral(R"(^    (?:[A-Za-z_][\w:<>,\s*&]*\s)?(~?\w+)\([^;]*$)"));
    static const QRegularExpression classHead(QStringLiteral(R"(^(?:class|struct)\s+(\w+)\b[^;]*$)"));
    static const QRegularExpression notAFunction(QStringLiteral(
        R"(^\s*(return|if|for|while|switch|else|case|do|delete|new|throw|co_return|co_await|emit|Q_\w+)\b)"));
    QSet<QString> sites;
    QDirIterator it(QStringLiteral(BRAKENVALE_SOURCE_DIR "/") + folder, {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile source(it.next());
        if (!source.open(QIODevice::ReadOnly))
            continue;
        QString current;
        QString inClassName;
        for (const QString& line : QString::fromUtf8(source.readAll()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("};")))
                inClassName.clear();
            if (const QRegularExpressionMatch m = classHead.match(line); m.hasMatch())
                inClassName = m.captured(1);
            if (!notAFunction.match(line).hasMatch()) {
                if (const QRegularExpressionMatch m = outOfLine.match(line); m.hasMatch())
                    current = m.captured(1) + QStringLiteral("::") + m.captured(2);
                else if (const QRegularExpressionMatch f = free.match(line); f.hasMatch())
                    current = f.captured(1);
                else if (const QRegularExpressionMatch c = inClass.match(line); c.hasMatch() && !inClassName.isEmpty())
                    current = inClassName + QStringLiteral("::") + c.captured(1);
            }
            if (!current.isEmpty() && call.match(line).hasMatch())
                sites.insert(current);
        }
    }
    return sites;
}

QSet<QString> columnDescriptionFunctions(const QString& folder) {
    static const QRegularExpression head(
        QStringLiteral(R"(^( *)(?:(?:static|inline|const)\s+)*TableColumnDescriptions<[^;()]*>\s*&?\s*(.*)$)"));
    static const QRegularExpression name(QStringLiteral(R"(^\s*((?:\w+::)?~?\w+)\()"));
    static const QRegularExpression classHead(QStringLiteral(R"(^(?:class|struct)\s+(\w+)\b[^;]*$)"));
    QSet<QString> found;
    QDirIterator it(QStringLiteral(BRAKENVALE_SOURCE_DIR "/") + folder,
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile source(it.next());
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
        QString inClass;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            if (line.startsWith(QStringLiteral("};")))
                inClass.clear();
            if (const QRegularExpressionMatch c = classHead.match(line); c.hasMatch())
                inClass = c.captured(1);
            const QRegularExpressionMatch m = head.match(line);
            const qsizetype indent = m.hasMatch() ? m.captured(1).size() : -1;
            if (indent != 0 && !(indent == 4 && !inClass.isEmpty()))
                continue;
            const QString rest = m.captured(2).isEmpty() && i + 1 < lines.size() ? lines.at(i + 1) : m.captured(2);
            const QRegularExpressionMatch n = name.match(rest);
            if (!n.hasMatch())
                continue;
            const QString function = n.captured(1);
            found.insert(indent == 4 && !function.contains(u':') ? inClass + QStringLiteral("::") + function
                                                                 : function);
        }
    }
    return found;
}

} // namespace brakenvale::test
