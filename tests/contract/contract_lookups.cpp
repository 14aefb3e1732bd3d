/*
 * Defines the by-key lookups of QJsonObject and QJsonValue again under Qt's own signatures, so
 * that calls from the contract binary land here first. The lookups pass the call to Qt's
 * definition, found through `dlsym`, return its result unchanged, and hand the object and key to
 * `noteMiss` when nothing was found. Misses collect in one list shared by all threads, which
 * exists only while a ContractLookupRecording lives. The constructor opens it, `missed` copies it
 * out, and the destructor drops it.
 */
#include "tests/contract/contract_lookups.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace brakenvale::test {
namespace {

// A cheap first check that spares ordinary lookups the lock; whether a miss is kept is decided by
// `g_missed`.
std::atomic<bool> g_recording{false};
std::mutex g_mutex;
// Null outside a recording; the pointer and its list are touched only under `g_mutex`.
QList<ContractMissedLookup>* g_missed = nullptr;
// A lookup made while a miss is noted (the compact JSON of the object) is Qt's own, not the reader's.
thread_local bool t_noting = false;

void noteMiss(const QJsonObject& object, const QString& key) {
    // Relaxed order is enough: a thread that still sees an old true finds `g_missed` null under
    // the lock and notes nothing.
    if (!g_recording.load(std::memory_order_relaxed) || t_noting)
        return;
    // Set before the object is serialised and cleared after the append, so a lookup made in
    // between on this thread returns at once instead of noting itself without end.
    t_noting = true;
    ContractMissedLookup miss{QJsonDocument(object).toJson(QJsonDocument::Compact), key};
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        // The same object and key are noted once. Rows with different contents, say {"id":1} and
        // {"id":2} both lacking "name", give two entries, which `contractAbsentButRead` then joins
        // by path.
        if (g_missed && !g_missed->contains(miss))
            g_missed->append(std::move(miss));
    }
    t_noting = false;
}

// Qt's own definition of a lookup, found past this binary's.
template <class Fn>
Fn qtOwn(const char* symbol) {
    // RTLD_NEXT searches after this binary; a default search would find the definition below and
    // call it forever.
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found)
        std::abort();
    // Nothing checks that `Fn` fits the symbol, so the two must agree. A plain function taking the
    // object pointer first matches how a const member function is called under this ABI.
    return reinterpret_cast<Fn>(found);
}

using ValueByText = QJsonValue (*)(const QJsonObject*, const QString&);
using ValueByView = QJsonValue (*)(const QJsonObject*, QStringView);
using ValueByLatin1 = QJsonValue (*)(const QJsonObject*, QLatin1String);
using ContainsByText = bool (*)(const QJsonObject*, const QString&);
using ContainsByView = bool (*)(const QJsonObject*, QStringView);
using ContainsByLatin1 = bool (*)(const QJsonObject*, QLatin1String);
using FindByText = QJsonObject::const_iterator (*)(const QJsonObject*, const QString&);
using FindByView = QJsonObject::const_iterator (*)(const QJsonObject*, QStringView);
using FindByLatin1 = QJsonObject::const_iterator (*)(const QJsonObject*, QLatin1String);
using SubscriptByText = QJsonValue (*)(const QJsonValue*, const QString&);
using SubscriptByView = QJsonValue (*)(const QJsonValue*, QStringView);
using SubscriptByLatin1 = QJsonValue (*)(const QJsonValue*, QLatin1String);

} // namespace

ContractLookupRecording::ContractLookupRecording() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_missed = new QList<ContractMissedLookup>();
    // Turned on last, when the list is there to take the misses.
    g_recording.store(true);
}

ContractLookupRecording::~ContractLookupRecording() {
    // Turned off first, so new lookups stay away from the lock; a thread already past the check
    // waits for it and then finds null.
    g_recording.store(false);
    const std::lock_guard<std::mutex> lock(g_mutex);
    delete g_missed;
    g_missed = nullptr;
}

// A copy, to be taken while the recording lives, since its end deletes the list.
QList<ContractMissedLookup> ContractLookupRecording::missed() const {
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_missed ? *g_missed : QList<ContractMissedLookup>();
}

} // namespace brakenvale::test

using brakenvale::test::noteMiss;
using brakenvale::test::qtOwn;

QJsonValue QJsonObject::value(const QString& key) const {
    static const auto own = qtOwn<brakenvale::test::ValueByText>("_ZNK11QJsonObject5valueERK7QString");
    QJsonValue out = own(this, key);
    // Undefined means the key is absent. A key present with null gives a null value, which is no
    // miss.
    if (out.isUndefined())
        noteMiss(*this, key);
    return out;
}

QJsonValue QJsonObject::value(QStringView key) const {
    static const auto own = qtOwn<brakenvale::test::ValueByView>("_ZNK11QJsonObject5valueE11QStringView");
    QJsonValue out = own(this, key);
    // The note outlives the caller's buffer, so the viewed text is copied.
    if (out.isUndefined())
        noteMiss(*this, key.toString());
    return out;
}

QJsonValue QJsonObject::value(QLatin1String key) const {
    static const auto own = qtOwn<brakenvale::test::ValueByLatin1>("_ZNK11QJsonObject5valueE13QLatin1String");
    QJsonValue out = own(this, key);
    if (out.isUndefined())
        noteMiss(*this, QString(key));
    return out;
}

// Goes through `value` above, which notes the miss.
QJsonValue QJsonObject::operator[](const QString& key) const {
    return value(key);
}

bool QJsonObject::contains(const QString& key) const {
    static const auto own = qtOwn<brakenvale::test::ContainsByText>("_ZNK11QJsonObject8containsERK7QString");
    const bool out = own(this, key);
    // A reader that asks `contains` before `value` is seen here, as it may never reach `value`.
    if (!out)
        noteMiss(*this, key);
    return out;
}

bool QJsonObject::contains(QStringView key) const {
    static const auto own = qtOwn<brakenvale::test::ContainsByView>("_ZNK11QJsonObject8containsE11QStringView");
    const bool out = own(this, key);
    if (!out)
        noteMiss(*this, key.toString());
    return out;
}

bool QJsonObject::contains(QLatin1String key) const {
    static const auto own = qtOwn<brakenvale::test::ContainsByLatin1>("_ZNK11QJsonObject8containsE13QLatin1String");
    const bool out = own(this, key);
    if (!out)
        noteMiss(*this, QString(key));
    return out;
}

QJsonObject::const_iterator QJsonObject::constFind(const QString& key) const {
    static const auto own = qtOwn<brakenvale::test::FindByText>("_ZNK11QJsonObject9constFindERK7QString");
    const const_iterator out = own(this, key);
    if (out == constEnd())
        noteMiss(*this, key);
    return out;
}

QJsonObject::const_iterator QJsonObject::constFind(QStringView key) const {
    static const auto own = qtOwn<brakenvale::test::FindByView>("_ZNK11QJsonObject9constFindE11QStringView");
    const const_iterator out = own(this, key);
    if (out == constEnd())
        noteMiss(*this, key.toString());
    return out;
}

QJsonObject::const_iterator QJsonObject::constFind(QLatin1String key) const {
    static const auto own = qtOwn<brakenvale::test::FindByLatin1>("_ZNK11QJsonObject9constFindE13QLatin1String");
    const const_iterator out = own(this, key);
    if (out == constEnd())
        noteMiss(*this, QString(key));
    return out;
}

const QJsonValue QJsonValue::operator[](const QString& key) const {
    static const auto own = qtOwn<brakenvale::test::SubscriptByText>("_ZNK10QJsonValueixERK7QString");
    QJsonValue out = own(this, key);
    // Only an object can lack a key. In a chain such as reply["data"]["turnover"] with "data"
    // absent, the first step is noted and the second, on an undefined value, is not.
    if (isObject() && out.isUndefined())
        noteMiss(toObject(), key);
    return out;
}

const QJsonValue QJsonValue::operator[](QStringView key) const {
    static const auto own = qtOwn<brakenvale::test::SubscriptByView>("_ZNK10QJsonValueixE11QStringView");
    QJsonValue out = own(this, key);
    if (isObject() && out.isUndefined())
        noteMiss(toObject(), key.toString());
    return out;
}

// Each key type has its own overload in Qt, so each is taken over separately; otherwise lookups by
// this type would go unnoted.
const QJsonValue QJsonValue::operator[](QLatin1String key) const {
    static const auto own = qtOwn<brakenvale::test::SubscriptByLatin1>("_ZNK10QJsonValueixE13QLatin1String");
    QJsonValue out = own(this, key);
    if (isObject() && out.isUndefined())
        noteMiss(toObject(), QString(key));
    return out;
}
