#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace brakenvale::test {

// The functions of the client's sources under `folder` (relative to the source tree, for example
// "application/features") whose body has a line that `call` matches: "Class::function" of each,
// as its definition names it. A line inside a lambda counts for the function that holds it.
QSet<QString> functionsWithLine(const QString& folder, const QRegularExpression& call);

} // namespace brakenvale::test
