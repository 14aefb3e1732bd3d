#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

class HiveStorage;

// The kinds of order alert the person can switch off, and the trade sounds (the kind's name
// keeps its historical spelling; it is persisted as "tradingSound").
enum class NS { marketOrder, pendingOrder, executePendingOrder, deletePendingOrder, treadingSound };

// Which order alerts pop up as desktop notifications and whether trade sounds play; persisted
// in the box store under a key that survives every session clearing. One per engine.
class NotificationSettingsStore : public QObject {
    Q_OBJECT
public:
    static constexpr auto kSettingsKey = "brakenvale_notification_settings";
    static constexpr auto kSoundDefaultOnMarkKey = "brakenvale_trading_sound_default_on_v1";

    // Starts from the defaults and restores the persisted copy at once.
    explicit NotificationSettingsStore(std::shared_ptr<HiveStorage> storage, QObject* parent = nullptr);

    bool isEnabled(NS kind) const;
    bool tradingSoundEnabled() const { return isEnabled(NS::treadingSound); }
    // Updates memory and tells the listeners before it persists.
    QCoro::Task<> setEnabled(NS kind, bool value);
    const QMap<NS, bool>& values() const { return m_values; }

    static std::optional<NS> resolveOrderAlertKey(const QString& body, const QString& title, const QString& type);
    bool shouldShowOrderAlert(const QString& body, const QString& title, const QString& type) const;
    static bool parseEnabledValue(const QJsonValue& value);
    static std::optional<NS> nsFromName(const QString& name);
    static QString nameOf(NS kind);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> persist();

    std::shared_ptr<HiveStorage> m_storage;
    QMap<NS, bool> m_values;
};

} // namespace brakenvale
