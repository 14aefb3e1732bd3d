/*
 * Keeps one on/off flag per alert kind in memory, mirrored as a single JSON string in the box
 * store. The constructor lays the stored flags over the defaults; setEnabled changes the map,
 * signals, then writes the whole map back through persist. Incoming order texts are matched
 * against phrase lists to find their kind, and that kind's flag decides whether the alert shows.
 * nameOf and nsFromName must stay in step, since together they carry the flags through the JSON.
 */
#include "core/storage/notification_settings_store.h"

#include "core/storage/hive_storage.h"
#include "core/storage/storage_logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <array>
#include <utility>

namespace brakenvale {
namespace {

// Both defaults and nsFromName walk this list, so a kind left out of it has no default entry and
// its stored name is not recognised.
constexpr std::array<NS, 5> kKinds = {NS::marketOrder, NS::pendingOrder, NS::executePendingOrder,
                                      NS::deletePendingOrder, NS::treadingSound};

QMap<NS, bool> defaults() {
    QMap<NS, bool> out;
    for (NS kind : kKinds)
        out.insert(kind, true);
    return out;
}

// `phrases` only refers to its array. The arrays live as long as the static `lists` they are
// initialised in, so a list must not be copied out to outlast it.
struct PhraseList {
    NS kind;
    std::initializer_list<const char*> phrases;
};

// Order matters, as the first list with a hit wins. Outcomes come before placements: "limit order
// filled" contains both "filled" and "limit order" and must count as an execution. The broad words
// "pending" and "market" sit in the last two lists for the same reason.
const std::array<PhraseList, 4>& phraseLists() {
    static const std::array<PhraseList, 4> lists = {{
        {NS::executePendingOrder,
         {"execute pending", "order executed", "order filled", "pending executed", "pending filled", "executed", "filled"}},
        {NS::deletePendingOrder,
         {"delete pending", "order deleted", "order cancelled", "order canceled", "pending cancelled",
          "pending canceled", "pending deleted", "cancelled", "canceled", "deleted", "removed"}},
        {NS::pendingOrder,
         {"pending order", "limit order", "stop order", "sl order", "pending placed", "limit placed", "order pending",
          "pending", "limit"}},
        {NS::marketOrder, {"market order", "order placed", "market placed", "buy market", "sell market", "market"}},
    }};
    return lists;
}

// A task that nobody awaits: the work starts at once and finishes on its own.
void detach(QCoro::Task<> task) {
    // The task moves into the lambda's parameter, which lives in the coroutine's own frame, so it
    // lasts until the awaited work ends even though the lambda is a temporary.
    [](QCoro::Task<> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task));
}

} // namespace

NotificationSettingsStore::NotificationSettingsStore(std::shared_ptr<HiveStorage> storage, QObject* parent)
    : QObject(parent), m_storage(std::move(storage)), m_values(defaults()) {
    QMap<NS, bool> values = defaults();
    if (const auto stored = m_storage->read<QString>(QLatin1String(kSettingsKey)); stored && !stored->trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            qCWarning(lcStorage).noquote() << "NotificationSettingsStore restore failed: " + error.errorString();
        // Text that failed to parse gives an empty object, so the loop does nothing and the
        // defaults stand. Unknown names are skipped, and kinds missing from the JSON stay on.
        const QJsonObject object = document.object();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (const auto kind = nsFromName(it.key()))
                values.insert(*kind, parseEnabledValue(it.value()));
        }
    }
    m_values = values;
    // Trade sounds are switched on once for every installation, whatever was stored before.
    if (m_storage->read<bool>(QLatin1String(kSoundDefaultOnMarkKey)) != std::optional<bool>(true)) {
        // The flag is set before persist runs, because persist builds its JSON from m_values. Both
        // saves are detached since a constructor cannot await. A mark that is absent or false
        // leads here; only a stored true skips it.
        m_values.insert(NS::treadingSound, true);
        detach(m_storage->save(QLatin1String(kSoundDefaultOnMarkKey), QCborValue(true)));
        detach(persist());
    }
}

bool NotificationSettingsStore::isEnabled(NS kind) const {
    if (kind == NS::treadingSound)
        return m_values.value(kind, true);
    return m_values.value(kind, defaults().value(kind, false));
}

QCoro::Task<> NotificationSettingsStore::setEnabled(NS kind, bool value) {
    // Setting the value already held neither signals nor writes.
    if (m_values.contains(kind) && m_values.value(kind) == value)
        co_return;
    QMap<NS, bool> next = m_values;
    next.insert(kind, value);
    // The map is replaced before the signal, so a listener that calls isEnabled from changed()
    // reads the new value without waiting for the store.
    m_values = std::move(next);
    Q_EMIT changed();
    co_await persist();
}

QCoro::Task<> NotificationSettingsStore::persist() {
    QJsonObject object;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        object.insert(nameOf(it.key()), it.value());
    const QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // The JSON is a snapshot taken before the wait, and the local pointer keeps the store alive
    // through it. Nothing after the wait touches a member.
    std::shared_ptr<HiveStorage> storage = m_storage;
    co_await storage->save(QLatin1String(kSettingsKey), QCborValue(json));
}

// These strings are the keys of the persisted JSON: changing one makes nsFromName miss flags saved
// under the old name. A value outside the enum gives an empty string.
QString NotificationSettingsStore::nameOf(NS kind) {
    switch (kind) {
    case NS::marketOrder:
        return QStringLiteral("marketOrder");
    case NS::pendingOrder:
        return QStringLiteral("pendingOrder");
    case NS::executePendingOrder:
        return QStringLiteral("executePendingOrder");
    case NS::deletePendingOrder:
        return QStringLiteral("deletePendingOrder");
    case NS::treadingSound:
        return QStringLiteral("tradingSound");
    }
    return QString();
}

// Accepts flags stored as a boolean, number or text. Only exactly 1 counts as on among numbers, so
// 2 is off; " ON " is on after trimming and lowering. Null, arrays and objects are off.
bool NotificationSettingsStore::parseEnabledValue(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1.0;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("on");
    }
    return false;
}

std::optional<NS> NotificationSettingsStore::nsFromName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Three spellings are read for the trade sounds, while persist writes only "tradingSound".
    // Matching is case-sensitive.
    if (trimmed == QLatin1String("treadingSound") || trimmed == QLatin1String("tradingSound") ||
        trimmed == QLatin1String("tradeSound"))
        return NS::treadingSound;
    for (NS kind : kKinds) {
        if (kind != NS::treadingSound && nameOf(kind) == trimmed)
            return kind;
    }
    return std::nullopt;
}

std::optional<NS> NotificationSettingsStore::resolveOrderAlertKey(const QString& body, const QString& title,
                                                                  const QString& type) {
    // The fields are joined into one text, so a phrase may span two of them: type "order" with
    // title "placed" gives "order placed". With the separators turned to spaces, "STOP_ORDER"
    // becomes "stop order" and resolves to pendingOrder.
    QString text = QString(type + QLatin1Char(' ') + title + QLatin1Char(' ') + body).trimmed().toLower();
    text.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    if (text.isEmpty())
        return std::nullopt;
    for (const PhraseList& list : phraseLists()) {
        for (const char* phrase : list.phrases) {
            if (text.contains(QLatin1String(phrase)))
                return list.kind;
        }
    }
    return std::nullopt;
}

bool NotificationSettingsStore::shouldShowOrderAlert(const QString& body, const QString& title,
                                                     const QString& type) const {
    // A text that matches no phrase has no kind and is not shown, whatever the flags say.
    const auto kind = resolveOrderAlertKey(body, title, type);
    return kind && isEnabled(*kind);
}

} // namespace brakenvale
