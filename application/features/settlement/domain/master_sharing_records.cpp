#include "features/settlement/domain/master_sharing_records.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {

namespace {

// The value when whole, a real cut to its whole part, a text parsed, otherwise 0.
qint64 sharingInteger(const QJsonValue& value) {
    return lenientWholeNumberFromJson(value).value_or(0);
}

QString sharingText(const QJsonObject& map, const char* key) {
    return jsonScalarText(map.value(QLatin1String(key)));
}

bool sharingFlag(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isNull() || value.isUndefined())
        return false;
    const QString text = value.isDouble() ? jsonScalarText(value) : value.toVariant().toString();
    const QString folded = text.trimmed().toLower();
    return folded == QLatin1String("true") || folded == QLatin1String("1");
}

QString sharingRole(const QString& role) {
    return role.trimmed().toUpper();
}

// The status decides first; then the body must be an object whose "success" is not false.
struct SharingTexts {
    const char* statusFailure; // "... ({status})."
    const char* envelopeFailure;
};

Result<QJsonObject> judgeSharingReply(int status, const QJsonValue& body, SharingTexts texts) {
    if (status < 200 || status > 299) {
        if (body.isObject()) {
            const QJsonObject map = body.toObject();
            for (const char* key : {"message", "error"}) {
                const QString text = sharingText(map, key).trimmed();
                if (!text.isEmpty())
                    return ServerFailure(text);
            }
        } else if (body.isString() && !body.toString().trimmed().isEmpty()) {
            return ServerFailure(body.toString().trimmed());
        }
        return ServerFailure(QString::fromLatin1(texts.statusFailure).arg(status));
    }
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject map = body.toObject();
    if (map.value(QLatin1String("success")) == QJsonValue(false))
        return ServerFailure(ApiJsonHelpers::apiMessage(map).value_or(QString::fromLatin1(texts.envelopeFailure)));
    return map;
}

} // namespace

IntroducedMaster IntroducedMaster::fromJson(const QJsonObject& map) {
    IntroducedMaster m;
    m.rootMasterProfileId = sharingInteger(map.value(QLatin1String("root_master_profile_id")));
    m.rootMasterUsername = sharingText(map, "root_master_username");
    m.sharePct = DecimalAmount::fromJson(map.value(QLatin1String("share_pct"))).value_or(DecimalAmount());
    m.downlineUserCount = sharingInteger(map.value(QLatin1String("downline_user_count")));
    m.startedAt = sharingText(map, "started_at");
    return m;
}

RootIntroducer RootIntroducer::fromJson(const QJsonObject& map) {
    RootIntroducer u;
    u.id = sharingInteger(map.value(QLatin1String("id")));
    u.authId = sharingInteger(map.value(QLatin1String("auth_id")));
    u.username = sharingText(map, "username");
    u.displayName = sharingText(map, "display_name");
    u.name = sharingText(map, "name");
    u.role = sharingText(map, "role");
    u.isActive = sharingFlag(map.value(QLatin1String("is_active")));
    u.introducedMasters = jsonObjectList(map.value(QLatin1String("introduced_masters")), &IntroducedMaster::fromJson);
    u.introducedMasterCount = sharingInteger(map.value(QLatin1String("introduced_master_count")));
    if (u.introducedMasterCount < 1)
        u.introducedMasterCount = u.introducedMasters.size();
    return u;
}

bool RootIntroducer::isMaster() const {
    return sharingRole(role) == QLatin1String("MASTER");
}

bool RootIntroducer::isRootIntroducer() const {
    const QString folded = sharingRole(role);
    return folded == QLatin1String("ROOT_INTRODUCER") || folded == QLatin1String("INTRODUCER");
}

QString RootIntroducer::displayLabel() const {
    for (const QString* text : {&displayName, &name, &username}) {
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

QString RootIntroducer::listLabel() const {
    const QString label = displayLabel();
    return isMaster() && !label.isEmpty() ? label + QStringLiteral(" (M)") : label;
}

QJsonObject CreateRootIntroducerParams::toJson() const {
    return {{QStringLiteral("username"), username.trimmed()},
            {QStringLiteral("password"), password},
            {QStringLiteral("display_name"), displayName.trimmed()}};
}

// The share travels as a JSON number; written from the exact text, so 12.5 goes out as 12.5.
QJsonObject AssignRootMasterIntroducerParams::toJson() const {
    return {{QStringLiteral("introducer_profile_id"), introducerProfileId},
            {QStringLiteral("share_pct"), sharePct.toText().toDouble()}};
}

QJsonObject UpdateRootMasterIntroducerParams::toJson() const {
    return {{QStringLiteral("share_pct"), sharePct.toText().toDouble()}};
}

QString masterSharePctText(const DecimalAmount& share) {
    return share.rounded(0) == share ? share.toFixed(0) : share.toFixed(2);
}

QString createRootIntroducerInputError(const CreateRootIntroducerParams& params) {
    if (params.username.trimmed().isEmpty())
        return QStringLiteral("Please enter a username.");
    if (params.password.isEmpty())
        return QStringLiteral("Please enter a password.");
    if (params.displayName.trimmed().isEmpty())
        return QStringLiteral("Please enter a display name.");
    return {};
}

QString assignRootMasterInputError(const AssignRootMasterIntroducerParams& params) {
    if (params.rootMasterId < 1)
        return QStringLiteral("Please select a master.");
    if (params.introducerProfileId < 1)
        return QStringLiteral("Invalid introducer.");
    return {};
}

QString updateRootMasterInputError(const UpdateRootMasterIntroducerParams& params) {
    return params.rootMasterId < 1 ? QStringLiteral("Please select a master.") : QString();
}

Result<QList<RootIntroducer>> readRootIntroducersReply(int status, const QJsonValue& body) {
    const Result<QJsonObject> map =
        judgeSharingReply(status, body, {"Failed to load third parties (%1).", "Failed to load third parties."});
    if (!map)
        return map.failure();
    const QJsonValue data = map.value().value(QLatin1String("data"));
    if (!data.isObject())
        return QList<RootIntroducer>();
    return jsonObjectList(data.toObject().value(QLatin1String("records")), &RootIntroducer::fromJson);
}

Result<RootIntroducer> readCreateRootIntroducerReply(int status, const QJsonValue& body) {
    const Result<QJsonObject> map =
        judgeSharingReply(status, body, {"Failed to create third party (%1).", "Failed to create third party."});
    if (!map)
        return map.failure();
    const QJsonValue data = map.value().value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Invalid create third party response."));
    return RootIntroducer::fromJson(data.toObject());
}

Result<QString> readAssignRootMasterReply(int status, const QJsonValue& body) {
    const Result<QJsonObject> map =
        judgeSharingReply(status, body, {"Failed to assign master (%1).", "Failed to assign master."});
    if (!map)
        return map.failure();
    return ApiJsonHelpers::apiMessage(map.value()).value_or(QStringLiteral("Root master introducer assigned."));
}

Result<QString> readUpdateRootMasterReply(int status, const QJsonValue& body) {
    const Result<QJsonObject> map =
        judgeSharingReply(status, body, {"Failed to update assignment (%1).", "Failed to update assignment."});
    if (!map)
        return map.failure();
    return ApiJsonHelpers::apiMessage(map.value())
        .value_or(QStringLiteral("Root master introducer assignment updated."));
}

} // namespace brakenvale
