/*
 * Searches the source tree as text, with regular expressions over single lines instead of a
 * parser, and reports which functions hold the lines a test asks about. Two of the searches feed
 * each line of a .cpp file, in order, to a tracker that remembers the latest function head, and
 * then try the caller's pattern on that line. The search for column descriptions reads headers too
 * and finds its functions by return type. All of this leans on the layout of the sources:
 * definitions at the margin, class members four spaces in, and closing braces at the margin.
 */
#include "tests/support/source_sites.h"

#include "brakenvale_source_dir.h"

#include <QDirIterator>
#include <QFile>

namespace brakenvale::test {

namespace {

// Follows, line by line, which function of a source file a line belongs to: a definition out of
// line ("Type Class::function(" at the margin), a free function at the margin, or a member
// defined in its class body one step in, named by that class.
class FunctionTracker {
public:
    // The function that holds `line`, once the line is taken into account.
    const QString& take(const QString& line) {
        // The return type is optional, so that constructors and destructors match as well. The
        // name must touch its opening parenthesis.
        static const QRegularExpression outOfLine(QStringLiteral(R"(^(?:[A-Za-z_][\w:<>,\s*&]*\s)?(\w+)::(~?\w+)\()"));
        // A semicolon after the parenthesis rules the line out, which keeps declarations and
        // one-line calls from passing for definitions.
        static const QRegularExpression free(QStringLiteral(R"(^(?:[A-Za-z_][\w:<>,\s*&]*\s)?(\w+)\([^;]*$)"));
        static const QRegularExpression inClass(QStringLiteral(R"(^    (?:[A-Za-z_][\w:<>,\s*&]*\s)?(~?\w+)\([^;]*$)"));
        static const QRegularExpression classHead(QStringLiteral(R"(^(?:class|struct)\s+(\w+)\b[^;]*$)"));
        // Without this check a statement that runs on to the next line, such as "return
        // join(first,", would look like a function `join` with the return type "return".
        static const QRegularExpression notAFunction(QStringLiteral(
            R"(^\s*(return|if|for|while|switch|else|case|do|delete|new|throw|co_return|co_await|emit|Q_\w+)\b)"));
        if (line.startsWith(QStringLiteral("};")))
            m_class.clear();
        if (const QRegularExpressionMatch m = classHead.match(line); m.hasMatch())
            m_class = m.captured(1);
        if (!notAFunction.match(line).hasMatch()) {
            if (const QRegularExpressionMatch m = outOfLine.match(line); m.hasMatch())
                m_current = m.captured(1) + QStringLiteral("::") + m.captured(2);
            else if (const QRegularExpressionMatch f = free.match(line); f.hasMatch())
                m_current = f.captured(1);
            else if (const QRegularExpressionMatch c = inClass.match(line); c.hasMatch() && !m_class.isEmpty())
                m_current = m_class + QStringLiteral("::") + c.captured(1);
        }
        // The name stays until another head matches, which is how body lines and lambdas count for
        // the function around them. The reference is to the tracker's own member, so the next call
        // changes what it shows; copy it to keep it.
        return m_current;
    }

private:
    QString m_current{};
    QString m_class{};
};

// Calls `visit(relative path, lines)` for every .cpp file under `folder` of the source tree.
template <class Visit>
void forEachSource(const QString& folder, Visit&& visit) {
    // The root is also what `visit` has cut from the front of each path, so its closing slash
    // matters: it leaves the path without a leading one.
    const QString root = QStringLiteral(BRAKENVALE_SOURCE_DIR "/");
    QDirIterator it(root + folder, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile source(it.next());
        if (!source.open(QIODevice::ReadOnly))
            continue;
        visit(source.fileName().mid(root.size()), QString::fromUtf8(source.readAll()).split(u'\n'));
    }
}

// The line trimmed, without a comment that ends it.
QString withoutComment(const QString& line) {
    // Lets a statement followed by a remark, such as "run(); // once", still be seen to end in a
    // semicolon.
    const qsizetype comment = line.indexOf(QStringLiteral("//"));
    return (comment < 0 ? line : line.left(comment)).trimmed();
}

} // namespace

QSet<QString> functionsWithLine(const QString& folder, const QRegularExpression& call) {
    QSet<QString> sites;
    forEachSource(folder, [&](const QString&, const QStringList& lines) {
        // A new tracker for each file keeps the last function of one file from claiming the first
        // lines of the next.
        FunctionTracker tracker;
        for (const QString& line : lines) {
            const QString& current = tracker.take(line);
            if (!current.isEmpty() && call.match(line).hasMatch())
                sites.insert(current);
        }
    });
    return sites;
}

QList<AwaitSite> awaitSites(const QString& folder, const QRegularExpression& call) {
    static const QRegularExpression awaits(QStringLiteral(R"(\bco_await\b)"));
    static const QRegularExpression passedOver(QStringLiteral(R"(^\s*(?:[{}]\s*)*(?://.*)?$|^\s*\}\s*else\s*\{\s*$)"));
    QList<AwaitSite> sites;
    forEachSource(folder, [&](const QString& file, const QStringList& lines) {
        FunctionTracker tracker;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& current = tracker.take(lines.at(i));
            if (current.isEmpty() || !call.match(lines.at(i)).hasMatch())
                continue;
            AwaitSite site{current, file, int(i + 1), QString()};
            qsizetype at = i;
            // Walks on from the matched line in three steps: to the line that awaits, to the line
            // where that statement ends in a semicolon, then to the first line of code below it.
            // When no awaiting line is found, `at` runs past the end and the site is still listed,
            // with `after` empty.
            while (at < lines.size() && !awaits.match(lines.at(at)).hasMatch())
                ++at;
            while (at < lines.size() && !withoutComment(lines.at(at)).endsWith(u';'))
                ++at;
            for (++at; at < lines.size(); ++at) {
                if (lines.at(at).startsWith(u'}'))
                    break; // the function ends
                if (!passedOver.match(lines.at(at)).hasMatch()) {
                    site.after = lines.at(at).trimmed();
                    break;
                }
            }
            sites.append(site);
        }
    });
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
            // Accepts a head at the margin, or one four spaces in while a class is open; a local
            // variable of this type in a function body outside a class is thereby passed over.
            if (indent != 0 && !(indent == 4 && !inClass.isEmpty()))
                continue;
            // When the return type fills its line, the function's name is looked for on the next
            // one.
            const QString rest = m.captured(2).isEmpty() && i + 1 < lines.size() ? lines.at(i + 1) : m.captured(2);
            const QRegularExpressionMatch n = name.match(rest);
            if (!n.hasMatch())
                continue;
            const QString function = n.captured(1);
            // A member found in its class body gets the class name in front, so its declaration in
            // a header and its definition out of line both give "Class::function" and make one
            // entry in the set.
            found.insert(indent == 4 && !function.contains(u':') ? inClass + QStringLiteral("::") + function
                                                                 : function);
        }
    }
    return found;
}

} // namespace brakenvale::test
