#include "tests/contract/contract_absent_reads.h"

#include "tests/contract/contract_lookups.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// Every object of a message by its compact JSON, with the path of the first that reads so.
void objectPaths(const QJsonValue& value, const QString& prefix, QHash<QByteArray, QString>& out) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const QByteArray compact = QJsonDocument(object).toJson(QJsonDocument::Compact);
        if (!out.contains(compact))
            out.insert(compact, prefix);
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            objectPaths(it.value(), prefix.isEmpty() ? it.key() : prefix + u'.' + it.key(), out);
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            objectPaths(element, prefix + QStringLiteral("[]"), out);
    }
}

// The message with `key` set to `added` in the first object that reads as `object`.
QJsonValue withKeyAdded(const QJsonValue& value, const QByteArray& object, const QString& key, const QJsonValue& added,
                        bool& done) {
    if (done)
        return value;
    if (value.isObject()) {
        QJsonObject out = value.toObject();
        if (QJsonDocument(out).toJson(QJsonDocument::Compact) == object) {
            done = true;
            out.insert(key, added);
            return out;
        }
        for (auto it = out.begin(); it != out.end() && !done; ++it)
            it.value() = withKeyAdded(it.value(), object, key, added, done);
        return out;
    }
    if (value.isArray()) {
        QJsonArray out = value.toArray();
        for (qsizetype i = 0; i < out.size() && !done; ++i)
            out.replace(i, withKeyAdded(out.at(i), object, key, added, done));
        return out;
    }
    return value;
}

} // namespace

// The known gaps: by endpoint, the reply fields the client looks for and the sandbox leaves out
// ("<path> <endpoint>" a line; "#" begins a comment).
const QHash<QString, QStringList>& contractKnownAbsent() {
    static const QHash<QString, QStringList> known = [] {
        QHash<QString, QStringList> out;
        QFile file(QStringLiteral(BRAKENVALE_CONTRACT_ABSENT_FIELDS));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ADD_FAILURE() << "the list of known absent fields cannot be read: " << BRAKENVALE_CONTRACT_ABSENT_FIELDS;
            return out;
        }
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype space = line.indexOf(u' ');
            if (space > 0)
                out[line.mid(space + 1).trimmed()].append(line.left(space));
        }
        return out;
    }();
    return known;
}

// The fields of `reply` that `read` (one reading of a message) looks for and does not find, and
// whose presence would change what it makes of the reply: a reader taking the field leniently as
// 0 or empty is reading a field the sandbox never writes.
QStringList contractAbsentButRead(const QJsonValue& reply, const std::function<void(const QJsonValue&)>& read,
                                  const std::function<bool(const QJsonValue&)>& same) {
    QList<ContractMissedLookup> missed;
    {
        const ContractLookupRecording recording;
        read(reply);
        missed = recording.missed();
    }
    QHash<QByteArray, QString> objects;
    objectPaths(reply, QString(), objects);
    QStringList out;
    // One probe per path: the rows of a list share their paths, and probing each row's copy of a
    // field would reread the reply once per row for what its first row already tells.
    QSet<QString> probed;
    for (const ContractMissedLookup& miss : std::as_const(missed)) {
        const auto at = objects.constFind(miss.object);
        if (at == objects.constEnd())
            continue; // an object of the client's own, not of the reply
        const QString path = at->isEmpty() ? miss.key : *at + u'.' + miss.key;
        if (probed.contains(path))
            continue;
        probed.insert(path);
        for (const QJsonValue& probe : {QJsonValue(1), QJsonValue(QStringLiteral("1")), QJsonValue(true)}) {
            bool done = false;
            if (!same(withKeyAdded(reply, miss.object, miss.key, probe, done))) {
                out.append(path);
                break;
            }
        }
    }
    return out;
}

} // namespace brakenvale::test
