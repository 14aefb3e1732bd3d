// The users' and hierarchy's readers: a user record, the user list and its error message, the
// hierarchy's roots, counts and nodes, the masters below them, and the user settings' lenient
// readers, the brokers' replies, the trigger setting definitions and the hierarchy's stored nodes,
// over structured JSON built from the fuzz bytes or over a reply's text.
#include "features/hierarchy/user_records.h"
#include "features/user_details/data/user_settings_json.h"
#include "features/users/data/create_broker_remote_data_source.h"
#include "features/users/data/trigger_setting_definitions_remote_data_source.h"
#include "features/users/data/user_hierarchy_offline_cache_impl.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    // Every joined literal but the last needs its closing blank, or two keys would merge into one
    // at the seam.
    static const QStringList kKeys =
        fuzzKeys("success data message records users children roots id user_id userId profile_id profileId username "
                 "name role status is_active isActive parent_id parent_profile_id credit balance count counts total "
                 "masters brokers clients created_at settings enabled value user role pl_share_pct "
                 "upper_pl_share_pct brokerage_share_pct isExpanded key label sort_order default_value type "
                 "broker_id broker mobile email owner_id roots admin_count client_count");
    const QJsonObject root = fuzzObjectOrText(data, kKeys);
    // Some readers take a QJsonValue and others the object itself, so the same root is kept in
    // both forms.
    const QJsonValue reply(root);
    const int status = fuzzStatus(data);

    (void)BrokerListItemModel::fromJson(root);
    (void)CreatedBrokerModel::fromApiResponse(root, CreateBrokerRequest{});
    (void)TriggerSettingDefinitionModel::fromJson(root);
    (void)TriggerSettingDefinitionModel::parseResponse(status, reply);
    (void)TriggerSettingDefinitionModel::parseResponse(status, root.value(QLatin1String("data")));
    // The stored value is a CBOR string holding compact JSON text, not a CBOR map. The owner comes
    // from the same root; toString() gives an empty text when owner_id is absent or not a string,
    // so a numeric 42 is read as an empty owner.
    const UserHierarchyOfflineCacheImpl::StoredTreeRead stored = UserHierarchyOfflineCacheImpl::storedTreeRead(
        QCborValue(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact))),
        root.value(QLatin1String("owner_id")).toString());
    // A tree and an error text must not come together. Having neither is allowed.
    BV_FUZZ_CHECK(!stored.tree || stored.error.isEmpty());
    // Many inputs are no valid node, so a failure here is accepted and only a node that was read
    // goes on to the round trip.
    const Result<UserHierarchyNode> node = UserHierarchyOfflineCacheImpl::nodeFromCache(root);
    if (!node.isFailure()) {
        // What is stored reads back as the same tree (collapsed).
        const Result<UserHierarchyNode> again =
            UserHierarchyOfflineCacheImpl::nodeFromCache(UserHierarchyOfflineCacheImpl::nodeToCache(node.value()));
        // The second read must succeed, and a root with three direct children must come back with
        // three. The failure test comes first so that value() is read only on a success.
        BV_FUZZ_CHECK(!again.isFailure() && again.value().children.size() == node.value().children.size());
    }

    (void)userFromApiRecord(root);
    (void)userStatusFromApiRecord(root);
    (void)userFromLegacyJson(root);
    // The users pass through the whole chain: records are extracted from the reply, parsed into
    // users, and each user is written back to JSON.
    const QList<User> users = parseUserListRecords(extractUserListRecords(reply));
    for (const User& user : users)
        (void)userToJson(user);
    (void)userListErrorMessage(reply);
    // The raw roots are kept because the parsing, the masters' collection and both lookups by user
    // id work on the same list.
    const QList<QJsonObject> roots = extractHierarchyRoots(reply);
    (void)extractHierarchyCounts(reply);
    (void)parseHierarchyRoots(roots);
    (void)collectAllMastersFromRawRoots(roots);
    (void)hierarchyUserIdAliases(root);
    (void)hierarchyUserProfileId(root);
    // Only a string user_id is taken; a number or a missing key gives an empty text, so the
    // lookups are also tried with an empty id.
    const QString userId = root.value(QLatin1String("user_id")).toString();
    (void)findRawHierarchyNodeByUserId(roots, userId);
    (void)resolveHierarchyProfileUserId(roots, userId);
    // Each value goes to every lenient reader whatever its key or type, so a number reader also
    // meets texts, arrays and objects. An empty root skips the loop.
    for (auto it = root.begin(); it != root.end(); ++it) {
        (void)userRecordNumber(it.value());
        (void)userRecordCount(it.value());
        (void)userActiveFlag(it.value());
        (void)settingsLenientInt(it.value());
        (void)jsonLenientFlag(it.value());
        (void)settingsText(it.value());
        (void)jsonObjectsOf(it.value());
    }
}
