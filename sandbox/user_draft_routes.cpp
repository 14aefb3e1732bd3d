/*
 * Builds new users step by step over HTTP: a draft is created, its sections are saved one at a
 * time, it is validated, and submitting it turns it into a directory user. Drafts live in memory
 * in one store owned by the server, and each draft call passes the same gate (signed-in caller,
 * role, armed fault) before its own work. A section save is checked against the upline the draft
 * names, and the submit checks the sections again because that upline may have changed in between.
 * Whether a draft is complete is not stored but worked out from its sections whenever it is
 * needed. The same registration adds the trigger definitions, the broker list, broker creation and
 * a route that arms faults for the draft calls.
 */
#include "sandbox/user_draft_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/effective_settings.h"
#include "sandbox/multipart_form.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/section_rules.h"
#include "sandbox/settings_views_routes.h"
#include "sandbox/spread_csv.h"
#include "sandbox/user_directory.h"
#include "sandbox/users_routes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <variant>

namespace brakenvale::sandbox {

namespace {

// A user in the making. Payloads are kept as saved, passwords included, because the submit still
// needs them; replies must therefore go through `draftJson`, which strips them.
struct SandboxDraft {
    int id = 0;
    // The caller that created the draft. Anyone else gets the same 404 as for a draft that does
    // not exist.
    int ownerId = 0;
    QString role;
    // The section last saved through the section route, or the free text the creation named; it is
    // not checked against the section keys. It becomes "submitted" at the end.
    QString currentStep = QStringLiteral("personal_details");
    QList<QPair<QString, QJsonObject>> sections; // in the order first saved
    // Counts the changes: 1 at creation, one more for each section save, spread import and
    // successful submit. A draft with two section saves that was then submitted reads 4.
    int version = 1;
    // 0 while the draft is open. Above 0 it marks the draft as submitted: the section route and a
    // second submit then answer 409, and the status reads "SUBMITTED".
    int createdUserId = 0;
    int parentId = 0; // the parent named when the draft was created (0: none named)

    // Null when the section was never saved, which is not the same as one saved with an empty
    // payload. The pointer leads into `sections` and must not be kept across a change of that
    // list.
    const QJsonObject* section(const QString& key) const {
        for (const auto& entry : sections)
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }
};

// A failure the test route arms for one kind of draft call. `operation` is matched against the
// name each route passes to `draftCallFor`, and `kind` picks the reply in `draftFaultReply`.
struct DraftFault {
    QString operation;
    QString kind;
    int delayMs = 0;
    // How many more calls the fault hits. Only a value above 0 is counted down, so a fault armed
    // with 0 or less stays armed.
    int remaining = 1;
};

// The drafts of one server.
class DraftStore : public QObject {
public:
    // The parent owns the store, so it goes when the server goes; the routes hold it through a
    // QPointer and test for that.
    explicit DraftStore(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("user_draft_store")); }

    // Uses up one hit of the first fault armed for `operation`; later ones for the same operation
    // wait until it is spent. Armed with 2, a fault answers two calls and is removed at the
    // second.
    std::optional<DraftFault> takeFault(const QString& operation) {
        for (qsizetype i = 0; i < faults.size(); ++i) {
            if (faults[i].operation != operation)
                continue;
            // Copied before the countdown, because `removeAt` destroys the entry that is being
            // answered.
            DraftFault out = faults[i];
            if (faults[i].remaining > 0 && --faults[i].remaining == 0)
                faults.removeAt(i);
            return out;
        }
        return std::nullopt;
    }

    // By draft id. `draftOf` hands out pointers to these values, so nothing may insert or remove a
    // draft while a call still holds one.
    QHash<int, SandboxDraft> drafts;
    QList<DraftFault> faults;
    // Only counts upwards, so no two drafts of a server share an id. The user name made up for a
    // client without one relies on that.
    int nextId = 700;
};

// The keys the section route accepts; any other gets a 404. "spread_settings" is left out on
// purpose of the route's contract: it is written by the CSV import instead.
const QStringList& draftSectionKeys() {
    static const QStringList keys{QStringLiteral("personal_details"),    QStringLiteral("trigger_settings"),
                                  QStringLiteral("profit_loss_sharing"), QStringLiteral("exchange_allow"),
                                  QStringLiteral("exchange_settings"),   QStringLiteral("high_low_trade_limit"),
                                  QStringLiteral("brokerage_settings"),  QStringLiteral("trade_settings"),
                                  QStringLiteral("client_broker_fees")};
    return keys;
}

// What a draft of each role must hold to be valid. Any role but ADMIN and CLIENT takes the
// Master's list, which works because the creation lets in just those three. The order here is the
// order in which missing sections are reported.
QStringList draftRequiredSections(const QString& role) {
    if (role == u"ADMIN")
        return {QStringLiteral("personal_details"), QStringLiteral("trigger_settings")};
    if (role == u"CLIENT")
        return {QStringLiteral("personal_details"), QStringLiteral("exchange_allow"),
                QStringLiteral("brokerage_settings"), QStringLiteral("trigger_settings"),
                QStringLiteral("client_broker_fees")};
    // A Master's trade settings are written with its equity step's interest, which a Master
    // without an equity exchange never reaches: they are not required.
    return {QStringLiteral("personal_details"),     QStringLiteral("profit_loss_sharing"),
            QStringLiteral("exchange_allow"),       QStringLiteral("exchange_settings"),
            QStringLiteral("high_low_trade_limit"), QStringLiteral("brokerage_settings"),
            QStringLiteral("trigger_settings")};
}

// Compares exactly, in capitals. Brokers and clients fail it and are answered with a 403.
bool draftMakerRole(const QString& role) {
    return role == u"SUPER_ADMIN" || role == u"ADMIN" || role == u"MASTER";
}

int draftInt(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1String(key));
    if (value.isString())
        return value.toString().trimmed().toInt();
    return value.toInt();
}

// Trimmed, so that a user with only a first or only a last name carries no stray blank.
QString draftUserName(const DirectoryUser& user) {
    if (!user.displayName.isEmpty())
        return user.displayName;
    return QString(user.firstName + QLatin1Char(' ') + user.lastName).trimmed();
}

// What a section lacks, in the words a server would use.
QStringList draftSectionIssues(const SandboxDraft& draft, const QString& key, const QJsonObject& payload) {
    QStringList issues;
    // The checks of one section add up rather than stop at the first, so a form with neither name
    // nor password gets both messages at once. Sections without a branch here have no issues.
    if (key == u"personal_details") {
        if (payload.value(QLatin1String("name")).toString().trimmed().isEmpty())
            issues.append(QStringLiteral("name is required"));
        if (payload.value(QLatin1String("password")).toString().isEmpty())
            issues.append(QStringLiteral("password is required"));
        // A client may leave its user name out, since `draftSubmit` makes one from the draft's id.
        if (draft.role != u"CLIENT" && payload.value(QLatin1String("username")).toString().trimmed().isEmpty())
            issues.append(QStringLiteral("username is required"));
    } else if (key == u"profit_loss_sharing") {
        // A missing share, or one sent as text, reads as -1 and fails the range check, so this
        // value is mandatory. The upline's share and both brokerage shares count as 0 when absent.
        const double share = payload.value(QLatin1String("pl_share_pct")).toDouble(-1);
        if (share < 0 || share > 100)
            issues.append(QStringLiteral("pl_share_pct must be between 0 and 100"));
        else if (share + payload.value(QLatin1String("upper_pl_share_pct")).toDouble() > 100)
            issues.append(QStringLiteral("P/L sharing is too high. Our + upline must not exceed 100%."));
        const double brokerage = payload.value(QLatin1String("brokerage_share_pct")).toDouble();
        if (brokerage + payload.value(QLatin1String("upper_brokerage_share_pct")).toDouble() > 100)
            issues.append(QStringLiteral("Brokerage sharing is too high. Our + upline must not exceed 100%."));
    } else if (key == u"exchange_settings") {
        for (const QJsonValue& entry : payload.value(QLatin1String("exchanges")).toArray()) {
            const double minutes = entry.toObject().value(QLatin1String("profit_square_off")).toDouble();
            // Both ends are allowed: 0 and 60 pass, 61 does not. An exchange without the value
            // counts as 0.
            if (minutes < 0 || minutes > 60) {
                issues.append(QStringLiteral("profit_square_off must be between 0 and 60 minutes"));
                // One message stands for the whole section, however many exchanges are out of
                // range.
                break;
            }
        }
    }
    return issues;
}

// The outcome of checking a whole draft, made anew by `draftVerdict` for each use, so it cannot
// lag behind the sections.
struct DraftVerdict {
    bool valid = false;
    // Valid but for sections a client may go without (its broker fees): such a draft is reported
    // with them missing and is still created.
    bool submittable = false;
    // Sent to the screen as "validation_errors": every message in one flat list, then the missing
    // and the invalid sections apart.
    QJsonObject errors;
    // Lets `draftJson` mark each section as valid or not without checking it a second time.
    QSet<QString> invalidKeys;
};

// Looks first for required sections that were never saved, then at the content of every saved one,
// required or not. An administrator's draft with a P/L share of 120 is therefore invalid, although
// that section is not asked of an administrator.
DraftVerdict draftVerdict(const SandboxDraft& draft) {
    DraftVerdict out;
    QJsonArray issues;
    QJsonArray missing;
    QJsonArray invalid;
    for (const QString& key : draftRequiredSections(draft.role)) {
        // Only presence counts here. A section saved with an empty payload is not missing; the
        // second pass judges what it holds.
        if (!draft.section(key)) {
            missing.append(key);
            issues.append(QString(key + QStringLiteral(" is missing")));
        }
    }
    for (const auto& [key, payload] : draft.sections) {
        const QStringList sectionIssues = draftSectionIssues(draft, key, payload);
        if (sectionIssues.isEmpty())
            continue;
        out.invalidKeys.insert(key);
        invalid.append(
            QJsonObject{{"section_key", key},
                        {"validation_errors", QJsonObject{{"issues", QJsonArray::fromStringList(sectionIssues)}}}});
        for (const QString& issue : sectionIssues)
            issues.append(issue);
    }
    out.valid = missing.isEmpty() && invalid.isEmpty();
    // An invalid section rules the submit out at once. With nothing missing the loop below leaves
    // this true, so a valid draft is always submittable too.
    bool onlyOptional = invalid.isEmpty();
    // A client lacking only "client_broker_fees" ends up not valid but submittable; one that also
    // lacks "brokerage_settings" is neither.
    for (const QJsonValue& key : std::as_const(missing))
        onlyOptional = onlyOptional && draft.role == u"CLIENT" && key.toString() == u"client_broker_fees";
    out.submittable = onlyOptional;
    out.errors = QJsonObject{{"issues", issues}, {"missing_sections", missing}, {"invalid_sections", invalid}};
    return out;
}

// Passwords go in and are never shown again.
QJsonObject draftWithoutSecrets(QJsonObject payload) {
    // `payload` is a copy, so the draft itself keeps its password for `createUser`.
    payload.remove(QStringLiteral("password"));
    payload.remove(QStringLiteral("investor_password"));
    return payload;
}

// The draft as every draft route shows it, with the verdict worked out for this reply.
QJsonObject draftJson(const SandboxDraft& draft) {
    const DraftVerdict verdict = draftVerdict(draft);
    QJsonArray sections;
    QJsonArray completed;
    for (const auto& [key, payload] : draft.sections) {
        // The id is put together from draft and key, as in "700-personal_details", so it stays the
        // same when the section is saved again.
        sections.append(QJsonObject{{"id", QStringLiteral("%1-%2").arg(draft.id).arg(key)},
                                    {"section_key", key},
                                    {"payload", draftWithoutSecrets(payload)},
                                    {"is_valid", !verdict.invalidKeys.contains(key)}});
        // Completed means saved: a section with issues is listed too, and its own "is_valid" tells
        // the difference.
        completed.append(key);
    }
    QJsonObject out{{"id", draft.id},
                    {"role", draft.role},
                    {"status", draft.createdUserId > 0 ? QStringLiteral("SUBMITTED") : QStringLiteral("DRAFT")},
                    {"current_step", draft.currentStep},
                    {"completed_steps", completed},
                    {"version", draft.version},
                    {"is_valid", verdict.valid},
                    {"sections", sections},
                    {"validation_errors", verdict.errors}};
    return out;
}

// The broken answers a screen has to cope with: a body without "success", a 422 without a message,
// and a 502 that is plain text instead of JSON. "fail" matches none of the branches and takes the
// 500 at the end; "delay" is not passed in, as it refuses nothing.
SandboxReply draftFaultReply(const DraftFault& fault) {
    if (fault.kind == u"no_success")
        return SandboxReply::json(QJsonObject{{"data", QJsonObject()}});
    if (fault.kind == u"no_message")
        return SandboxReply::json(QJsonObject(), 422);
    if (fault.kind == u"plain_502") {
        SandboxReply reply;
        reply.status = 502;
        reply.body = "Bad Gateway";
        reply.contentType = "text/plain";
        return reply;
    }
    return SandboxReply::error(500, QStringLiteral("The draft service is unavailable."));
}

// The caller, its draft and the armed fault of one draft call.
struct DraftCall {
    // Empty only when the call was refused with a 401, so read it after `refusal` has been looked
    // at.
    std::optional<SandboxAccount> caller;
    // When set, the route returns it as it is and does nothing else.
    std::optional<SandboxReply> refusal;
    // For a call that goes through but is to answer late: the route puts it on its own reply.
    int delayMs = 0;
    // Points into the store's hash and is meant for the length of one call.
    SandboxDraft* draft = nullptr; // of a call on one draft (`draftCallOn`)
};

// The order matters. A fault is taken only after sign-in and role were accepted, so a refused
// caller does not use one up. It is taken before `draftCallOn` looks for the draft, so a call on
// an unknown draft does use it up.
DraftCall draftCallFor(DraftStore* store, UserDirectory* directory, const SandboxRequest& request,
                       const QString& operation) {
    DraftCall call;
    call.caller = SandboxAccounts::fromRequest(request);
    // The routes hand in what their QPointers hold, which is null once the object is gone. After
    // this test they may use store and directory without asking again.
    if (!call.caller || !store || !directory) {
        call.refusal = SandboxReply::error(401, QStringLiteral("Unauthorized"));
        return call;
    }
    if (!draftMakerRole(call.caller->role)) {
        call.refusal = SandboxReply::error(403, QStringLiteral("Only administrators and masters can create users."));
        return call;
    }
    if (const std::optional<DraftFault> fault = store->takeFault(operation)) {
        call.delayMs = fault->delayMs;
        // A "delay" fault lets the call do its work; the other kinds replace the answer, and the
        // work is not done.
        if (fault->kind != u"delay") {
            call.refusal = draftFaultReply(*fault);
            // A failing fault can be late as well.
            call.refusal->delayMs = fault->delayMs;
        }
    }
    return call;
}

// Null for an id that is no number, is unknown or belongs to someone else. The caller cannot tell
// these apart.
SandboxDraft* draftOf(DraftStore& store, const SandboxRequest& request, int callerId) {
    bool ok = false;
    const int id = request.params.value(QStringLiteral("id")).trimmed().toInt(&ok);
    auto it = store.drafts.find(id);
    if (!ok || it == store.drafts.end() || it->ownerId != callerId)
        return nullptr;
    return &*it;
}

// A call on the caller's own draft named by the path: `draftCallFor`'s refusals, then a 404 when
// the draft is none of the caller's.
DraftCall draftCallOn(DraftStore* store, UserDirectory* directory, const SandboxRequest& request,
                      const QString& operation) {
    DraftCall call = draftCallFor(store, directory, request, operation);
    if (call.refusal)
        return call;
    // With no refusal, `draftCallFor` has made sure of both the store and the caller, which are
    // used here unchecked.
    call.draft = draftOf(*store, request, call.caller->id);
    if (!call.draft)
        call.refusal = SandboxReply::error(404, QStringLiteral("Draft not found."));
    return call;
}

// `key`'s section of `draft` set to `section` (after the others when it is new).
void draftPutSection(SandboxDraft& draft, const QString& key, const QJsonObject& section) {
    for (auto& entry : draft.sections)
        if (entry.first == key) {
            // The payload is replaced as a whole, not merged, so a key left out of the new one is
            // gone. The entry keeps its place, and with it the order of "completed_steps".
            entry.second = section;
            return;
        }
    draft.sections.append({key, section});
}

// The success envelope shared by the create, section and validate routes. The delay of an armed
// fault has to be handed on here, or the call would answer at once.
SandboxReply draftReply(const SandboxDraft& draft, const QString& message, int delayMs, int status = 200) {
    SandboxReply reply = SandboxReply::json(
        QJsonObject{{"success", true}, {"message", message}, {"data", QJsonObject{{"draft", draftJson(draft)}}}},
        status);
    reply.delayMs = delayMs;
    return reply;
}

// Why the section names someone or a server the caller does not reach; none when it does not.
std::optional<SandboxReply> draftTreeRefusal(const UserDirectory& directory, int callerId, const QJsonObject& payload) {
    for (const char* key : {"parent_user_id", "master_id"}) {
        const int id = draftInt(payload, key);
        // Nobody named under this key, which is no reason to refuse.
        if (id <= 0)
            continue;
        const DirectoryUser* user = directory.byId(id);
        // A new user goes into the caller's own hierarchy: a broker's clients are read through
        // it, never placed under.
        if (!user || !directory.isWithin(callerId, id))
            return SandboxReply::error(
                403, QStringLiteral("%1 %2 is outside your hierarchy.").arg(QLatin1String(key)).arg(id));
        // A client may also go directly below the caller, whatever the caller's role; any other
        // user named as "master_id" has to be a master.
        if (QLatin1String(key) == QLatin1String("master_id") && user->role != u"MASTER" && id != callerId)
            return SandboxReply::error(422, QStringLiteral("master_id %1 is not a master.").arg(id));
    }
    // An administrator opens a main master on any server; anyone else stays on the servers its
    // tree is on.
    const DirectoryUser* caller = directory.byId(callerId);
    const bool administrator = caller && isAdministratorRole(caller->role);
    const int serverId = draftInt(payload, "server_id");
    if (serverId > 0 && !administrator) {
        // A server counts as reached when any user in the caller's scope is on it, the caller
        // included.
        bool reached = false;
        for (int id : directory.scopeOf(callerId))
            if (const DirectoryUser* user = directory.byId(id); user && user->serverId == serverId)
                reached = true;
        if (!reached)
            return SandboxReply::error(403, QStringLiteral("server_id %1 is outside your hierarchy.").arg(serverId));
    }
    return std::nullopt;
}

// The user the draft's user goes below: the parent or master its personal details name, else the
// parent named at its creation, else the caller.
int draftParentId(const SandboxDraft& draft, int callerId) {
    // Which key names the parent depends on the role: "master_id" for a client, "parent_user_id"
    // for the others.
    if (const QJsonObject* personal = draft.section(QStringLiteral("personal_details"))) {
        const int named = draftInt(*personal, draft.role == u"CLIENT" ? "master_id" : "parent_user_id");
        if (named > 0)
            return named;
    }
    // Created with "parent_id" 12 and later saved with a master of 15, a client goes below 15.
    // Without the later choice it goes below 12, and with neither it goes below the caller.
    return draft.parentId > 0 ? draft.parentId : callerId;
}

// Why a draft may not be created below the "parent_id" its creation names: none named, a user the
// caller reaches (a master, for a client) or the caller itself; refused otherwise, never ignored.
std::optional<SandboxReply> draftCreateParentRefusal(const UserDirectory& directory, const SandboxAccount& caller,
                                                     const QString& role, const QJsonObject& body, int* parentId) {
    // Leaving the key out, or sending null, is allowed and does not touch `*parentId`, which the
    // route starts at 0 for none named. A key that is there but names no user is an error.
    const QJsonValue value = body.value(QLatin1String("parent_id"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const int parent = draftInt(body, "parent_id");
    if (parent <= 0)
        return SandboxReply::error(422, QStringLiteral("parent_id must name a user."));
    const DirectoryUser* user = directory.byId(parent);
    if (!user || !accessReaches(directory, caller, parent))
        return SandboxReply::error(403, QStringLiteral("parent_id %1 is outside your hierarchy.").arg(parent));
    // The caller itself is accepted as a client's parent even when it is no master.
    if (role == u"CLIENT" && user->role != u"MASTER" && parent != caller.id)
        return SandboxReply::error(422, QStringLiteral("parent_id %1 is not a master.").arg(parent));
    // Catches the roles the check above does not cover: nobody is placed below a client.
    if (user->role == u"CLIENT")
        return SandboxReply::error(422, QStringLiteral("parent_id %1 is a client.").arg(parent));
    *parentId = parent;
    return std::nullopt;
}

// Turns the draft into a user. The draft is not changed until `createUser` has succeeded, so after
// a refusal its sections can be corrected and the submit repeated.
SandboxReply draftSubmit(UserDirectory& directory, SandboxDraft& draft, int callerId, int delayMs) {
    // Without this, submitting twice would try to create a second user from the same draft.
    if (draft.createdUserId > 0)
        return SandboxReply::error(409, QStringLiteral("This draft has already been submitted."));
    // Asks for submittable, not valid, so that a client without broker fees gets through. The
    // refusal carries the draft, whose "validation_errors" say what is missing.
    if (!draftVerdict(draft).submittable) {
        SandboxReply reply = SandboxReply::json(QJsonObject{{"success", false},
                                                            {"message", QStringLiteral("The draft is incomplete.")},
                                                            {"data", QJsonObject{{"draft", draftJson(draft)}}}},
                                                422);
        reply.delayMs = delayMs;
        return reply;
    }
    // Sections saved before the personal details named another upline are held to that one's rules.
    const SectionUpline upline = sectionUplineOf(directory, draftParentId(draft, callerId));
    for (const auto& [key, section] : std::as_const(draft.sections))
        if (const std::optional<QString> refused = sectionPayloadRefusal(key, section, upline, draft.role.toUpper()))
            return sectionRefusalReply(*refused);
    // Can be read without a null test, because every role requires the personal details and the
    // verdict above found them.
    const QJsonObject personal = *draft.section(QStringLiteral("personal_details"));
    const DirectoryUser* parent = directory.byId(draftParentId(draft, callerId));
    DirectoryUser user;
    user.userName = personal.value(QLatin1String("username")).toString().trimmed();
    // Happens for clients only, as a blank name is an issue for the other roles. Draft 700 gives
    // "cl700".
    if (user.userName.isEmpty())
        user.userName = QStringLiteral("cl%1").arg(draft.id);
    user.displayName = personal.value(QLatin1String("name")).toString().trimmed();
    user.role = draft.role;
    user.parentId = parent ? parent->id : callerId;
    // A number, or its text.
    const QJsonValue credit = personal.value(QLatin1String("credit"));
    user.credit = credit.isString() ? credit.toString().trimmed().toDouble() : credit.toDouble();
    // A new user has no profit or loss yet, so its equity starts out as its credit.
    user.equity = user.credit;
    // A leverage of 50 becomes "1:50". When it is absent, 0 or sent as text, the record keeps its
    // default of "1:100".
    const int leverage = personal.value(QLatin1String("leverage")).toInt();
    if (leverage > 0)
        user.leverage = QStringLiteral("1:%1").arg(leverage);
    // The parent's server applies first, and one named in the personal details then overrides it.
    const int serverId = draftInt(personal, "server_id");
    if (parent)
        user.serverId = parent->serverId, user.serverName = parent->serverName;
    if (serverId > 0) {
        user.serverId = serverId;
        // The name of the server is read off a user who is already on it.
        for (const DirectoryUser& known : directory.users())
            if (known.serverId == serverId)
                user.serverName = known.serverName;
    }
    // Without a sharing section, which only a Master's draft must have, both shares stay 0.
    if (const QJsonObject* sharing = draft.section(QStringLiteral("profit_loss_sharing"))) {
        user.plSharePct = sharing->value(QLatin1String("pl_share_pct")).toDouble();
        user.brokerageSharePct = sharing->value(QLatin1String("brokerage_share_pct")).toDouble();
    }
    // The presence of either key turns the rental on, even with a quota of 0.
    if (personal.contains(QLatin1String("master_quota")) || personal.contains(QLatin1String("client_quota"))) {
        user.rentalEnabled = true;
        user.masterQuota = personal.value(QLatin1String("master_quota")).toInt();
        user.clientQuota = personal.value(QLatin1String("client_quota")).toInt();
    }
    // `createUser` gives 0 for a taken name or an empty password. The verdict has already ruled
    // out the empty password, so 0 can only mean the name.
    const int id = directory.createUser(user, personal.value(QLatin1String("password")).toString());
    if (id <= 0)
        return SandboxReply::error(409, QStringLiteral("Username already exists."));
    DirectoryUser* created = directory.byId(id);
    QJsonObject sections = directoryDefaultSections(*created, parent);
    // The wizard chooses no margins (it has no margin step; its Equity step writes interest
    // alone): a new user has no trade settings of its own but those its draft saved, so that its
    // orders and its views take the administrator's trade settings as they apply, seeded or saved,
    // and its downline's floors those of the masters above it, else the administrator's.
    sections.insert(QStringLiteral("trade_settings"), QJsonObject{{"exchanges", QJsonArray{}}});
    // Goes last so that what was saved wins over the defaults and over the emptied trade settings.
    // The personal details are stored without their passwords, which were needed only to create
    // the account.
    for (const auto& [key, payload] : draft.sections) {
        sections.insert(key, key == u"personal_details" ? draftWithoutSecrets(payload) : payload);
        created->savedSections.insert(key);
    }
    created->sections = sections;
    // Has to follow the two lists above, since the broker is read from the fees section and only
    // when that section is marked as saved.
    created->brokerId = directoryBrokerOf(*created);
    // From here on the draft counts as submitted. It is set before `draftJson` runs below, so that
    // the reply already shows the new status.
    draft.createdUserId = id;
    draft.currentStep = QStringLiteral("submitted");
    ++draft.version;
    // The sign-in id is the user's id moved up by 100000, so user 5012 has "auth_user_id" 105012.
    // `draftBrokerRecord` uses the same offset, and the two must stay alike.
    const QJsonObject ids{
        {"auth_user_id", id + 100000}, {"profile_user_id", id}, {"login_id", id}, {"username", created->userName}};
    QJsonObject data{{"draft", draftJson(draft)}};
    QJsonObject root{{"success", true}, {"message", QStringLiteral("User created successfully")}};
    // The ids sit in two places: for a client beside "data" as "created_user", for the other roles
    // inside it as "user".
    if (draft.role == u"CLIENT")
        root.insert(QStringLiteral("created_user"), ids);
    else
        data.insert(QStringLiteral("user"), ids);
    root.insert(QStringLiteral("data"), data);
    SandboxReply reply = SandboxReply::json(root, 201);
    reply.delayMs = delayMs;
    return reply;
}

// The switches a screen offers for a role, in display order. A role other than the three gives an
// empty list.
QJsonArray draftTriggerDefinitions(const QString& role) {
    QStringList keys;
    if (role == u"ADMIN")
        keys = {QStringLiteral("status"), QStringLiteral("add_master"), QStringLiteral("cancel_order"),
                QStringLiteral("delete_trade"), QStringLiteral("view_only")};
    else if (role == u"MASTER")
        keys = {QStringLiteral("status"),     QStringLiteral("fresh_limit_sl"),       QStringLiteral("auto_square_off"),
                QStringLiteral("add_master"), QStringLiteral("modify_pending_order"), QStringLiteral("cancel_order"),
                QStringLiteral("show_p_l"),   QStringLiteral("can_do_settlement")};
    else if (role == u"CLIENT")
        keys = {QStringLiteral("status"),
                QStringLiteral("fresh_limit_sl"),
                QStringLiteral("auto_square_off"),
                QStringLiteral("close_only"),
                QStringLiteral("bet_lock"),
                QStringLiteral("view_only"),
                QStringLiteral("change_password_first_time")};
    // Keeps the ids of the roles apart: "status" is 101 for an administrator, 201 for a master and
    // 301 for a client.
    const int base = role == u"ADMIN" ? 100 : role == u"MASTER" ? 200 : 300;
    QJsonArray out;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const int id = base + int(i) + 1;
        QString label = keys[i];
        // "cancel_order" becomes "Cancel order": blanks for the underscores, and only the first
        // letter in upper case.
        label.replace(QLatin1Char('_'), QLatin1Char(' '));
        label[0] = label[0].toUpper();
        // The ids alternate between number and text (101, "102", 103), so whoever reads them has
        // to accept both.
        out.append(QJsonObject{{"id", i % 2 == 0 ? QJsonValue(id) : QJsonValue(QString::number(id))},
                               {"key", keys[i]},
                               {"label", label},
                               {"description", QString(label + QStringLiteral(" for this user"))},
                               {"role", role},
                               {"sort_order", int(i) + 1},
                               {"value_type", QStringLiteral("bool")},
                               {"default_value", keys[i] == u"status"},
                               {"icon_key", keys[i]},
                               {"parent_check_enabled", keys[i] != u"status"}});
    }
    return out;
}

// The base of a row in the broker list; the list route adds client count, fees and creation date.
QJsonObject draftBrokerRecord(const DirectoryUser& broker) {
    return QJsonObject{{"id", broker.id},
                       {"profile_user_id", broker.id},
                       {"auth_id", broker.id + 100000},
                       {"username", broker.userName},
                       {"name", draftUserName(broker)}};
}

// The brokers offered for `masterId`: those created below the master or anyone above it.
QList<const DirectoryUser*> draftBrokersOf(const UserDirectory& directory, int masterId) {
    // The test runs upwards: the master must lie in the tree of the broker's parent. If masters 3
    // and 4 are both below administrator 2, a broker created by 2 is offered for either, while one
    // created by 4 is not offered for 3.
    QList<const DirectoryUser*> out;
    for (const DirectoryUser& user : directory.users())
        if (user.role == u"BROKER" && directory.isWithin(user.parentId, masterId))
            out.append(&user);
    // A fixed order, so that pages fit together from one request to the next.
    std::sort(out.begin(), out.end(), [](const DirectoryUser* a, const DirectoryUser* b) { return a->id < b->id; });
    return out;
}

// Why `caller` may not make a master: its "add_master" switch is off (a super administrator's
// never is). Checked when the draft is made and again when it is submitted.
std::optional<SandboxReply> draftMasterRefusal(SandboxServer& server, const SandboxAccount& caller,
                                               const QString& role) {
    // It is the caller's switch that counts, not that of the parent named in the draft. Drafts for
    // other roles pass unchecked.
    if (role != u"MASTER" || caller.role == u"SUPER_ADMIN" ||
        effectiveTriggerOn(server, caller.id, QStringLiteral("add_master"), true))
        return std::nullopt;
    return SandboxReply::error(403, QStringLiteral("You are not allowed to create masters."));
}

} // namespace

// Call it after the server's user routes are registered: the drafts then create users in the
// directory those routes serve. Otherwise they get a directory of their own.
void registerUserDraftRoutes(SandboxServer& server) {
    UserDirectory* existing = userDirectory(server);
    // The handlers keep QPointers, which turn null when the object is destroyed, so that a late
    // request can be refused instead of reaching into freed memory.
    QPointer<UserDirectory> directory(existing ? existing : new UserDirectory(&server));
    QPointer<DraftStore> store(new DraftStore(&server));
    QPointer<SandboxServer> owner(&server);

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/user-create-drafts"),
                    [owner, directory, store](const SandboxRequest& request) {
                        DraftCall call = draftCallFor(store, directory, request, QStringLiteral("create"));
                        if (call.refusal)
                            return *call.refusal;
                        // Put into capitals once, here, because all later comparisons of the
                        // draft's role are exact. "client" is accepted and stored as "CLIENT".
                        const QString role = request.json().value(QLatin1String("role")).toString().trimmed().toUpper();
                        if (role != u"ADMIN" && role != u"MASTER" && role != u"CLIENT")
                            return SandboxReply::error(422, QStringLiteral("role must be ADMIN, MASTER or CLIENT."));
                        if (role == u"ADMIN" && call.caller->role == u"MASTER")
                            return SandboxReply::error(403, QStringLiteral("A master cannot create administrators."));
                        if (owner)
                            if (std::optional<SandboxReply> refused = draftMasterRefusal(*owner, *call.caller, role))
                                return *refused;
                        // Stays 0 when the body names no parent, and `draftParentId` then falls
                        // back to the caller.
                        int parentId = 0;
                        if (std::optional<SandboxReply> refused =
                                draftCreateParentRefusal(*directory, *call.caller, role, request.json(), &parentId))
                            return *refused;
                        SandboxDraft draft;
                        draft.parentId = parentId;
                        // Taken after every refusal, so a refused creation uses up no id.
                        draft.id = store->nextId++;
                        draft.ownerId = call.caller->id;
                        draft.role = role;
                        // The step the wizard opens the draft at ("personal_details" when none is named).
                        const QString step = request.json().value(QLatin1String("current_step")).toString().trimmed();
                        if (!step.isEmpty())
                            draft.currentStep = step;
                        store->drafts.insert(draft.id, draft);
                        return draftReply(draft, QStringLiteral("Draft created"), call.delayMs, 201);
                    });

    server.addRoute(
        QStringLiteral("PATCH"), QStringLiteral("/api/v1/user-create-drafts/{id}/sections/{key}"),
        [directory, store](const SandboxRequest& request) {
            // The CSV import goes by the same operation name, so a fault armed for "section" hits
            // whichever of the two comes first.
            const DraftCall call = draftCallOn(store, directory, request, QStringLiteral("section"));
            if (call.refusal)
                return *call.refusal;
            SandboxDraft* draft = call.draft;
            if (draft->createdUserId > 0)
                return SandboxReply::error(409, QStringLiteral("This draft has already been submitted."));
            const QString key = request.params.value(QStringLiteral("key"));
            if (!draftSectionKeys().contains(key))
                return SandboxReply::error(404, QStringLiteral("Unknown section."));
            // A body that is not JSON parses to an empty object, so it ends in the 422 below like
            // a missing payload.
            const QJsonValue payload = QJsonDocument::fromJson(request.body).object().value(QLatin1String("payload"));
            if (!payload.isObject())
                return SandboxReply::error(422, QStringLiteral("payload must be an object."));
            // The checks and additions work on this copy, so a refused save leaves the stored
            // section as it was.
            QJsonObject kept = payload.toObject();
            if (std::optional<SandboxReply> refused = draftTreeRefusal(*directory, call.caller->id, kept))
                return *refused;
            if (key == u"client_broker_fees")
                if (std::optional<SandboxReply> refused = sandboxBrokerNamingRefusal(*directory, *call.caller, kept))
                    return *refused;
            // Every section is held to the rules an existing user's is held to, under the
            // upline the draft names (the personal details may name a new one).
            const char* parentKey = draft->role == u"CLIENT" ? "master_id" : "parent_user_id";
            // The personal details being saved are not in the draft yet, so a new parent must be
            // read from the payload, or they would be held to the old upline's rules.
            const int named = key == u"personal_details" ? draftInt(kept, parentKey) : 0;
            const SectionUpline upline =
                sectionUplineOf(*directory, named > 0 ? named : draftParentId(*draft, call.caller->id));
            if (const std::optional<QString> refused = sectionPayloadRefusal(key, kept, upline, draft->role.toUpper()))
                return sectionRefusalReply(*refused);
            if (key == u"personal_details" || key == u"profit_loss_sharing") {
                // The upline's shares ride on the personal details (the wizard reads them there
                // before the sharing step) and on the sharing section itself.
                kept.insert(QStringLiteral("upper_pl_share_pct"), upline.plSharePct);
                // Both inserts overwrite whatever the request sent under these names. The 100%
                // check in `draftSectionIssues` adds these figures, so they come from the
                // directory and not from the screen.
                kept.insert(QStringLiteral("upper_brokerage_share_pct"), upline.brokerageSharePct);
            }
            // A section with issues is saved all the same and answered as a success, with
            // "is_valid" false; only the refusals above keep it out.
            draftPutSection(*draft, key, kept);
            draft->currentStep = key;
            ++draft->version;
            return draftReply(*draft, QStringLiteral("Section saved"), call.delayMs);
        });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/user-create-drafts/{id}/validate"),
                    [directory, store](const SandboxRequest& request) {
                        const DraftCall call = draftCallOn(store, directory, request, QStringLiteral("validate"));
                        if (call.refusal)
                            return *call.refusal;
                        const SandboxDraft* draft = call.draft;
                        // Changes nothing in the draft, and an incomplete one is still a
                        // successful answer. A client lacking only its broker fees is reported as
                        // incomplete here, though the submit would accept it.
                        const bool valid = draftVerdict(*draft).valid;
                        return draftReply(*draft,
                                          valid ? QStringLiteral("Draft is valid")
                                                : QStringLiteral("Draft has missing or invalid sections"),
                                          call.delayMs);
                    });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/user-create-drafts/{id}/submit"),
                    [owner, directory, store](const SandboxRequest& request) {
                        const DraftCall call = draftCallOn(store, directory, request, QStringLiteral("submit"));
                        if (call.refusal)
                            return *call.refusal;
                        SandboxDraft* draft = call.draft;
                        // The switch may have been turned off since the draft was made.
                        if (owner)
                            if (std::optional<SandboxReply> refused =
                                    draftMasterRefusal(*owner, *call.caller, draft->role))
                                return *refused;
                        return draftSubmit(*directory, *draft, call.caller->id, call.delayMs);
                    });

    // A spread CSV ("symbol_id,spread_pct" rows, a header allowed) for one exchange code: the
    // draft's only way to spread settings. It changes the rows of the symbols it names only.
    server.addRoute(QStringLiteral("POST"),
                    QStringLiteral("/api/v1/user-create-drafts/{id}/sections/spread_settings/import-csv"),
                    [directory, store](const SandboxRequest& request) {
                        const DraftCall call = draftCallOn(store, directory, request, QStringLiteral("section"));
                        if (call.refusal)
                            return *call.refusal;
                        SandboxDraft* draft = call.draft;
                        const MultipartForm parts = multipartParts(request);
                        // Holds either the rows or the refusal to send; only after the test below
                        // is it certain to be the rows.
                        auto read = spreadCsvRows(parts);
                        if (SandboxReply* refused = std::get_if<SandboxReply>(&read))
                            return *refused;
                        const QJsonArray& symbols = std::get<QJsonArray>(read);
                        // The rows of earlier imports, empty at the first one. They are needed
                        // because `draftPutSection` replaces the whole section.
                        QJsonArray held;
                        for (const auto& [key, saved] : std::as_const(draft->sections))
                            if (key == u"spread_settings")
                                held = saved.value(QLatin1String("symbols")).toArray();
                        const QJsonObject section{{"symbols", spreadRowsAfterImport(held, symbols)}};
                        // Unlike a section save, the import leaves "current_step" where it was.
                        draftPutSection(*draft, QStringLiteral("spread_settings"), section);
                        ++draft->version;
                        // "saved_count" is the number of rows read from this file, not of those
                        // held after the merge.
                        SandboxReply reply =
                            SandboxReply::ok(QJsonObject{{"draft", draftJson(*draft)}, {"saved_count", symbols.size()}},
                                             QStringLiteral("Spread settings imported"));
                        reply.delayMs = call.delayMs;
                        return reply;
                    });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/users/trigger-setting-definitions"),
        [](const SandboxRequest& request) {
            // Being signed in is enough; the caller's own role plays no part in which definitions
            // it may read.
            if (!SandboxAccounts::fromRequest(request))
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const QString role =
                request.query.queryItemValue(QStringLiteral("role"), QUrl::FullyDecoded).trimmed().toUpper();
            if (role != u"ADMIN" && role != u"MASTER" && role != u"CLIENT")
                return SandboxReply::error(400, QStringLiteral("role must be ADMIN, MASTER or CLIENT."));
            return SandboxReply::ok(QJsonObject{{"records", draftTriggerDefinitions(role)}});
        });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/brokers"),
        [directory, owner = QPointer<SandboxServer>(&server)](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !directory)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const QString master = request.query.queryItemValue(QStringLiteral("master_user_id")).trimmed();
            // Without the parameter the caller stands in for the master. Text that is no number
            // becomes 0, which names nobody and is refused.
            const int masterId = master.isEmpty() ? caller->id : master.toInt();
            // The brokers a new client of this hierarchy may be given: a master of the caller's own
            // hierarchy (a broker's clients are no masters).
            if (!directory->byId(masterId) || !directory->isWithin(caller->id, masterId))
                return SandboxReply::error(403, QStringLiteral("This master is outside your hierarchy."));
            const auto [page, size] = request.pageAsked(50);
            const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
            // Filtered before it is paged, so that the total and "hasNextPage" count the matches
            // and not all brokers.
            QList<const DirectoryUser*> brokers;
            for (const DirectoryUser* broker : draftBrokersOf(*directory, masterId))
                if (search.isEmpty() || broker->userName.contains(search, Qt::CaseInsensitive) ||
                    draftUserName(*broker).contains(search, Qt::CaseInsensitive))
                    brokers.append(broker);
            QJsonArray records;
            // Page 2 with 50 to a page covers the indexes 50 to 99, and a page past the end gives
            // no records. The widening comes before the multiplication, so a large page number
            // does not overflow an int.
            for (qsizetype i = qsizetype(page - 1) * size; i < brokers.size() && i < qsizetype(page) * size; ++i) {
                // What the broker list shows: the broker's clients and their fees.
                QJsonObject record = draftBrokerRecord(*brokers.at(i));
                // The broker's clients the caller reaches, as its client list shows them.
                qsizetype clients = 0;
                // Summed over the clients the caller reaches, so two callers can see different
                // figures for the same broker. It is done for the brokers of this page only.
                double fees = 0;
                for (const DirectoryUser* client : sandboxBrokerClients(*directory, *brokers.at(i))) {
                    if (!accessReaches(*directory, *caller, client->id))
                        continue;
                    ++clients;
                    fees += sandboxBrokerClientFee(*owner, *brokers.at(i), client->id, 0);
                }
                record.insert(QStringLiteral("clients_count"), clients);
                record.insert(QStringLiteral("total_brokerage"), fees);
                record.insert(QStringLiteral("created_at"), brokers.at(i)->createdAt.toString(Qt::ISODate));
                records.append(record);
            }
            return SandboxReply::ok(QJsonObject{{"records", records},
                                                {"pageNumber", page},
                                                {"pageSize", size},
                                                {"totalRecords", brokers.size()},
                                                {"hasNextPage", sandboxHasNextPage(brokers.size(), page, size)}});
        });

    // Brokers need no draft: one request creates them.
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/brokers"), [directory](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !directory)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            if (!draftMakerRole(caller->role))
                return SandboxReply::error(403, QStringLiteral("Only administrators and masters can create brokers."));
            const QJsonObject body = request.json();
            DirectoryUser broker;
            broker.userName = body.value(QLatin1String("username")).toString().trimmed();
            broker.displayName = body.value(QLatin1String("name")).toString().trimmed();
            const QString password = body.value(QLatin1String("password")).toString();
            // With the password checked here, a 0 from `createUser` below can only mean that the
            // name is taken.
            if (broker.userName.isEmpty() || broker.displayName.isEmpty() || password.isEmpty())
                return SandboxReply::error(422, QStringLiteral("username, password and name are required."));
            broker.role = QStringLiteral("BROKER");
            // The new broker goes below the caller; the request has no say in that. This also
            // decides for which masters `draftBrokersOf` offers it.
            broker.parentId = caller->id;
            if (const DirectoryUser* parent = directory->byId(caller->id))
                broker.serverId = parent->serverId, broker.serverName = parent->serverName;
            const int id = directory->createUser(broker, password);
            if (id <= 0)
                return SandboxReply::error(409, QStringLiteral("Username already exists."));
            // The broker page chooses no margins, as the wizard chooses none: the new broker has no
            // trade settings of its own, so that its orders and its views take the administrator's
            // trade settings as they apply, seeded or saved.
            if (DirectoryUser* created = directory->byId(id)) {
                // The parent is looked up after the creation, because adding a user can move the
                // records of the directory's list.
                QJsonObject sections = directoryDefaultSections(*created, directory->byId(created->parentId));
                sections.insert(QStringLiteral("trade_settings"), QJsonObject{{"exchanges", QJsonArray{}}});
                // `savedSections` is left empty, so none of these sections counts as saved by a
                // screen.
                created->sections = sections;
            }
            return SandboxReply::json(
                QJsonObject{
                    {"success", true},
                    {"message", QStringLiteral("Broker created successfully")},
                    {"data", QJsonObject{{"id", id}, {"username", broker.userName}, {"name", broker.displayName}}}},
                201);
        });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/user-create-drafts/fault"),
                    [store](const SandboxRequest& request) {
                        if (!store)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        const QJsonObject body = request.json();
                        DraftFault fault;
                        fault.operation = body.value(QLatin1String("operation")).toString();
                        fault.kind = body.value(QLatin1String("kind")).toString(QStringLiteral("fail"));
                        // A negative delay counts as none.
                        fault.delayMs = std::max(0, body.value(QLatin1String("delay_ms")).toInt(0));
                        // One call when "times" is absent; 0 or less keeps the fault armed for as
                        // long as the store lives.
                        fault.remaining = body.value(QLatin1String("times")).toInt(1);
                        // These must match the names the routes pass to `draftCallFor`. A new
                        // operation missing here could not be armed.
                        static const QStringList operations{QStringLiteral("create"), QStringLiteral("section"),
                                                            QStringLiteral("validate"), QStringLiteral("submit")};
                        // Goes with the branches of `draftFaultReply`: a kind added only here
                        // would answer with the general 500.
                        static const QStringList kinds{QStringLiteral("fail"), QStringLiteral("no_success"),
                                                       QStringLiteral("no_message"), QStringLiteral("plain_502"),
                                                       QStringLiteral("delay")};
                        if (!operations.contains(fault.operation) || !kinds.contains(fault.kind))
                            return SandboxReply::error(400, QStringLiteral("Unknown operation or kind."));
                        // Added at the end, so several faults for one operation strike in the
                        // order they were armed.
                        store->faults.append(fault);
                        return SandboxReply::ok(QJsonObject{{"armed", fault.operation}});
                    });
}

} // namespace brakenvale::sandbox
