#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>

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

// Whether a reader makes the same of two messages.
using SameReading = std::function<bool(const QJsonValue&, const QJsonValue&)>;

// The reading of `read` (the client's reader of a reply, or the sandbox's parser of a request):
// its value must compare with ==.
// A reader that raises reads the message as refused.
template <class Read>
SameReading sameReadingOf(Read read) {
    const auto reading = [read](const QJsonValue& message) {
        using Value = std::decay_t<decltype(read(message))>;
        try {
            return std::optional<Value>(read(message));
        } catch (...) {
            return std::optional<Value>();
        }
    };
    return [reading](const QJsonValue& a, const QJsonValue& b) { return reading(a) == reading(b); };
}

namespace contract_detail {

// One step down a message: a field of an object, or the first item of a list.
struct Step {
    QString key; // empty: the list's first item
};

inline QJsonValue replaced(const QJsonValue& at, const QList<Step>& path, int depth,
                           const std::optional<QJsonValue>& value) {
    if (depth == path.size())
        return value.value_or(QJsonValue(QJsonValue::Undefined));
    const Step& step = path[depth];
    if (step.key.isEmpty()) {
        QJsonArray list = at.toArray();
        const QJsonValue inner = replaced(list.at(0), path, depth + 1, value);
        if (inner.isUndefined())
            list.removeAt(0);
        else
            list.replace(0, inner);
        return list;
    }
    QJsonObject object = at.toObject();
    const QJsonValue inner = replaced(object.value(step.key), path, depth + 1, value);
    if (inner.isUndefined())
        object.remove(step.key);
    else
        object.insert(step.key, inner);
    return object;
}

inline QString pathText(const QList<Step>& path) {
    QString out;
    for (const Step& step : path) {
        if (step.key.isEmpty())
            out += QStringLiteral("[]");
        else
            out += (out.isEmpty() ? QString() : QStringLiteral(".")) + step.key;
    }
    return out;
}

inline std::optional<QJsonValue> alteredScalar(const QJsonValue& value) {
    if (value.isString())
        return QJsonValue(value.toString() + QLatin1Char('1'));
    if (value.isDouble())
        return QJsonValue(value.toDouble() + 1);
    if (value.isBool())
        return QJsonValue(!value.toBool());
    return std::nullopt;
}

inline void walk(const QJsonValue& root, const QJsonValue& at, QList<Step>& path, const SameReading& same,
                 QStringList& unread) {
    const auto visit = [&](const QJsonValue& value) {
        if (value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty()))
            return;
        if (value.isArray() && value.toArray().isEmpty()) {
            unread.append(pathText(path) + QStringLiteral("[] (empty)"));
            return;
        }
        const bool removable = !path.last().key.isEmpty();
        const bool changesWithout = removable && !same(root, replaced(root, path, 0, std::nullopt));
        const std::optional<QJsonValue> altered = alteredScalar(value);
        const bool changesAltered = altered && !same(root, replaced(root, path, 0, altered));
        if (value.isObject() || value.isArray()) {
            if (removable && !changesWithout) {
                unread.append(pathText(path));
                return;
            }
            walk(root, value, path, same, unread);
            return;
        }
        if (!changesWithout && !changesAltered)
            unread.append(pathText(path));
    };
    if (at.isObject()) {
        const QJsonObject object = at.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            path.append(Step{it.key()});
            visit(it.value());
            path.removeLast();
        }
    } else if (at.isArray() && !at.toArray().isEmpty()) {
        path.append(Step{});
        visit(at.toArray().at(0));
        path.removeLast();
    }
}

} // namespace contract_detail

// `contractUnreadFields` all the way down: every field of `message`, in nested objects and in the
// first item of every list (the items of a list share one shape), that the reader neither misses
// when it is taken out nor follows when it is altered. Paths read "data.items[].symbol"; a field
// whose whole object goes unread is named once. A list written empty cannot be asked about and
// is named "<path>[] (empty)", so a table fills it before asking.
inline QStringList contractUnreadPaths(const QJsonValue& message, const SameReading& same) {
    QStringList unread;
    QList<contract_detail::Step> path;
    contract_detail::walk(message, message, path, same, unread);
    unread.sort();
    return unread;
}

} // namespace brakenvale::test
