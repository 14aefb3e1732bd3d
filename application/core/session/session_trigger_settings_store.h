#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brakenvale {

class HiveStorage;

// Where the signed-in user's details come from: GET "/users/me/details" through the request
// layer, answering the reply's "data" object (as `readUserDetailsReply` gives it) or a failure.
using TriggerSettingsSource = std::function<QCoro::Task<Result<QJsonObject>>()>;

// The trigger settings of the signed-in session: switches that allow or deny features, loaded
// once after sign-in, persisted in the box store and restored from there when the server
// cannot be reached. Tells its listeners (`changed`) after every load and clear; the revision
// only grows, so every change can be told apart. One per engine.
class SessionTriggerSettingsStore : public QObject {
    Q_OBJECT
public:
    static constexpr auto kSettingsKey = "brakenvale_session_trigger_settings";
    static constexpr auto kRoleKey = "brakenvale_session_trigger_settings_role";

    SessionTriggerSettingsStore(std::shared_ptr<HiveStorage> storage, TriggerSettingsSource source,
                                QObject* parent = nullptr);

    // The details reply: a status outside 200..299 or "success" false is a failure with the
    // server's message (or "Failed to load user details. (<status>)."); else "data" as an
    // object ({} when it is not one).
    static Result<QJsonObject> readUserDetailsReply(int status, const QJsonObject& body);
    // Administrators, masters and clients have trigger settings; brokers and unknown roles not.
    static bool shouldLoadTriggersForRole(const QString& role);

    // Never fails: a failed load falls back to the persisted copy.
    QCoro::Task<> loadForSessionRole(QString role);
    QCoro::Task<> clear();

    // The setting for an administrator or super administrator session; false for other roles.
    bool isEnabled(const QString& key) const;
    bool settingValue(const QString& key) const;
    // The session's own value of a switch, whatever the role; none when the settings lack it.
    std::optional<bool> heldValue(const QString& key) const;

    int revision() const { return m_revision; }
    bool isLoaded() const { return m_loaded; }
    const std::optional<QString>& role() const { return m_role; }
    const QList<std::pair<QString, bool>>& settings() const { return m_settings; }

Q_SIGNALS:
    void changed();

private:
    bool restoreFromStorage();
    void finishChange();

    std::shared_ptr<HiveStorage> m_storage;
    TriggerSettingsSource m_source;
    QList<std::pair<QString, bool>> m_settings;
    std::optional<QString> m_role;
    bool m_loaded = false;
    int m_revision = 0;
};

} // namespace brakenvale
