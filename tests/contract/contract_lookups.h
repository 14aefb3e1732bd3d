#pragma once

// The keys a reader looks up and does not find, noted while a recording runs: the contract rows
// hold a reply "both ways" with it, so that a reader looking for a field the sandbox never writes
// (and, leniently, reading it as 0 or empty) fails its row.
//
// The contract binaries take the lookups of QJsonObject and QJsonValue by key (value, contains,
// constFind and the const subscripts) over Qt's own, note the misses while a recording runs and
// hand every call on to Qt's. Only the binaries that link this file are affected.

#include <QByteArray>
#include <QList>
#include <QString>

namespace brakenvale::test {

struct ContractMissedLookup {
    QByteArray object; // the object looked into, as compact JSON
    QString key;
    bool operator==(const ContractMissedLookup&) const = default;
};

// Notes every key looked up and missed, on any thread, until the recording ends; nests not.
class ContractLookupRecording {
public:
    ContractLookupRecording();
    ~ContractLookupRecording();
    ContractLookupRecording(const ContractLookupRecording&) = delete;
    ContractLookupRecording& operator=(const ContractLookupRecording&) = delete;

    // The misses so far, each once, in the order first seen.
    QList<ContractMissedLookup> missed() const;
};

} // namespace brakenvale::test
