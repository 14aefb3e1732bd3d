#pragma once

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace brakenvale::test {

// The functions of the client's sources under `folder` (relative to the source tree, for example
// "application/features") whose body has a line that `call` matches: "Class::function" of each,
// as its definition names it. A line inside a lambda counts for the function that holds it.
QSet<QString> functionsWithLine(const QString& folder, const QRegularExpression& call);

// The functions of the client's sources under `folder` (relative to the source tree) whose
// definition or declaration returns a table's column description (or a reference to one):
// "Class::function" for a member (out of line, or in its class body one step in), else the
// function's name.
QSet<QString> columnDescriptionFunctions(const QString& folder);

// One line of the client's sources that a pattern matches, with the function that holds it (named
// as `functionsWithLine` names it) and the first line of code after the statement that awaits it:
// the line itself when it awaits, else the next line that does ("auto turn = wait(); co_await
// turn;"). Lines holding only braces and comment lines are passed over.
struct AwaitSite {
    QString function{};
    QString file{};  // relative to the source tree
    int line = 0;    // from 1
    QString after{}; // trimmed; empty when the function ends first
};
QList<AwaitSite> awaitSites(const QString& folder, const QRegularExpression& call);

} // namespace brakenvale::test
