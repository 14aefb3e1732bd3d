#pragma once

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

} // namespace brakenvale::test
