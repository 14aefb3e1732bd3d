#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;
class UserDirectory;
struct DirectoryUser;
struct EngineOrder;

// A user's settings as they apply: the sections a screen saved and, for the rest, the sections
// the user was seeded with. The user details routes answer them, the settings tabs change them
// and the ledger charges and refuses orders by them, so that what a screen shows is what applies.

// The sections a user's details carry and a section save accepts.
const QStringList& effectiveSectionKeys();

// The sections the settings tabs keep beside those (saved by their own routes only).
const QStringList& effectiveTabSectionKeys();

// The user's sections (the seeded ones made from its record and parent until it has its own).
QJsonObject effectiveSections(const UserDirectory& directory, const DirectoryUser& user);
// One section of a profile; empty for a profile the server's directory does not hold.
QJsonObject effectiveSection(SandboxServer& server, int profileId, const QString& key);

// A trigger's switch in a trigger settings section, keys matched whatever their case, blanks,
// dashes and underscores; none when the section holds no boolean for it.
std::optional<bool> effectiveTrigger(const QJsonObject& triggerSettings, const QString& key);

// The trigger switches that apply to a user (its own session's and every refusal's alike): its
// role's switches, under its trigger settings section as saved or seeded (a key there wins,
// matched as `effectiveTrigger` matches), its "status" the account's active flag, under the test
// controls' overrides. Each item carries "key", "value" and "default_value".
QJsonArray effectiveTriggerList(SandboxServer& server, int profileId);
// Whether a trigger is on for a user, from that list; `fallback` when it names the key nowhere.
bool effectiveTriggerOn(SandboxServer& server, int profileId, const QString& key, bool fallback);
// A test control's switch of one account's trigger, over every other source.
void effectiveOverrideTrigger(SandboxServer& server, int profileId, const QString& key, bool value);

// Whether an entry of exchange permissions (an exchange's, or one of its groups) allows, as the
// details screens read it: one without an "is_allowed" flag allows, one whose flag is anything
// but true does not.
bool effectiveAllowed(const QJsonObject& entry);

// The one rule of which orders reduce a position: the opposite side of the net quantity held,
// for no more than it. Every control of a user's settings (exchange allow, bans, triggers,
// quantity and position limits) lets such an order through, so that a position can always be
// closed, by its user or by a staff square-off, while its market is open; a closed or halted
// market is refused before the controls are asked.
bool effectiveOrderReduces(const EngineOrder& order, qint64 held);

} // namespace brakenvale::sandbox
