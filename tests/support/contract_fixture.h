#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

namespace brakenvale::test {

// One endpoint's contract between the client and the sandbox, held field by field: a field that
// one side writes counts as read by the other when taking it out of the message, or altering its
// value (a text lengthened, a number raised by one, a flag turned), changes what the other makes
// of it; altering catches a field whose value is the reader's own default. `read` turns a message into a comparable
// value: the client's own reader of a reply, or the sandbox's own parser of a request seen through the values it keeps.
// A field written empty (null or an empty text) carries nothing and is not asked about.
template <class Read>
QStringList contractUnreadFields(const QJsonObject& message, const Read& read) {
    const auto whole = read(message);
    QStringList unread;
    for (auto it = message.constBegin(); it != message.constEnd(); ++it) {
        const QJsonValue value = it.value();
        if (value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty()))
            continue;
        QJsonObject without = message;
        without.remove(it.key());
        QJsonObject altered = message;
        if (value.isString())
            altered.insert(it.key(), QString(value.toString() + QLatin1Char('1')));
        else if (value.isDouble())
            altered.insert(it.key(), value.toDouble() + 1);
        else if (value.isBool())
            altered.insert(it.key(), !value.toBool());
        if (read(without) == whole && read(altered) == whole)
            unread.append(it.key());
    }
    unread.sort();
    return unread;
}

} // namespace brakenvale::test
