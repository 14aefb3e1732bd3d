#pragma once

// A contract row's reply held the other way: the fields the client's reader looks for that the
// sandbox leaves out (contract_lookups.h notes the lookups), and the list of the known ones.

#include <QHash>
#include <QJsonValue>
#include <QStringList>

#include <functional>

namespace brakenvale::test {

// The fields of `reply` that `read` (one reading of a message) looks for and does not find, and
// whose presence (as a number, a text or a flag) would change what `same` makes of the reply.
QStringList contractAbsentButRead(const QJsonValue& reply, const std::function<void(const QJsonValue&)>& read,
                                  const std::function<bool(const QJsonValue&)>& same);

// The known gaps (contract_absent_fields.txt), by endpoint: the paths the client looks for and
// the sandbox does not write yet.
const QHash<QString, QStringList>& contractKnownAbsent();

} // namespace brakenvale::test
