#include "core/network/device_identity.h"

#include "core/network/host_network.h"
#include "core/network/token_refresh_service.h"

#include <QCoroSignal>
#include <QFile>
#include <QPointer>
#include <QSysInfo>

Q_LOGGING_CATEGORY(lcDeviceIdentity, "device")

namespace brakenvale {

namespace {

// Outside the coroutines: the logging macros name the function, which GCC 12 cannot do there.
void logWarning(const QString& text) { qCWarning(lcDeviceIdentity).noquote() << text; }

} // namespace

ApiHeaders LoginDeviceDetails::toApiHeaders() const {
    return ApiHeaders{{QStringLiteral("X-Device-Id"), deviceId}, {QStringLiteral("X-Device-Type"), deviceType}};
}

QJsonObject LoginDeviceDetails::toJson() const {
    QJsonObject json{{QStringLiteral("device_id"), deviceId}, {QStringLiteral("device_type"), QStringLiteral("windows")}};
    if (!model.trimmed().isEmpty())
        json.insert(QStringLiteral("model"), model.trimmed());
    return json;
}

QString SystemDevicePlatform::machineId() const { return QString::fromUtf8(QSysInfo::machineUniqueId()); }

QString SystemDevicePlatform::productName() const {
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(256));
}

QString SystemDevicePlatform::hostName() const { return QSysInfo::machineHostName(); }

QList<NetworkInterfaceAddresses> ipv4InterfaceAddresses(const Result<QList<wire::HostInterface>>& listed) {
    QList<NetworkInterfaceAddresses> out;
    if (listed.isFailure()) {
        logWarning(QStringLiteral("resolveLocalIpAddress failed: ") + listed.failure().message());
        return out;
    }
    for (const wire::HostInterface& interface : listed.value()) {
        NetworkInterfaceAddresses entry{interface.name, {}};
        for (const wire::HostAddress& address : interface.addresses)
            if (address.protocol == wire::AddressProtocol::ipv4)
                entry.ipv4.append(address.text);
        if (!entry.ipv4.isEmpty())
            out.append(entry);
    }
    return out;
}

QList<NetworkInterfaceAddresses> SystemDevicePlatform::ipv4Interfaces() const {
    return ipv4InterfaceAddresses(listHostInterfaces());
}

DeviceIdentity::DeviceIdentity(SessionValueStore* store, std::unique_ptr<DevicePlatform> platform, Clock clock,
                               QObject* parent)
    : QObject(parent), m_store(store), m_platform(std::move(platform)), m_clock(std::move(clock)) {}

QDateTime DeviceIdentity::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

QCoro::Task<QString> DeviceIdentity::stableIdFor(QString candidate) {
    candidate = candidate.trimmed();
    const QString id = candidate.isEmpty() ? QStringLiteral("device-") + QString::number(now().toMSecsSinceEpoch())
                                           : candidate;
    if (!m_store)
        co_return id;
    const QString stored = m_store->read(SessionKeys::deviceId).value_or(QString()).trimmed();
    if (!stored.isEmpty())
        co_return stored;
    QHash<QString, QString> values;
    values.insert(SessionKeys::deviceId, id);
    co_await m_store->write(std::move(values));
    co_return id;
}

QCoro::Task<LoginDeviceDetails> DeviceIdentity::resolveLoginDeviceInfo() {
    if (m_details)
        co_return LoginDeviceDetails(*m_details); // a copy: co_return moves from an lvalue
    QPointer<DeviceIdentity> self(this);
    if (m_resolving) {
        co_await qCoro(this, &DeviceIdentity::deviceInfoResolved);
        if (self && m_details)
            co_return LoginDeviceDetails(*m_details); // a copy: co_return moves from an lvalue
    }
    m_resolving = true;
    LoginDeviceDetails details;
    bool failed = false;
    try {
        QString model = m_platform->productName().trimmed();
        if (model.isEmpty())
            model = m_platform->hostName().trimmed();
        details.model = model;
        details.deviceId = m_platform->machineId().trimmed();
        if (details.deviceId.isEmpty())
            details.deviceId = co_await stableIdFor(QStringLiteral("windows-") + model);
    } catch (const std::exception& error) {
        logWarning(QStringLiteral("resolveLoginDeviceInfo failed, using fallback: ") +
                                                     QString::fromUtf8(error.what()));
        failed = true;
    }
    if (failed) {
        details = LoginDeviceDetails{};
        details.deviceId =
            co_await stableIdFor(QStringLiteral("fallback-") + QString::number(now().toMSecsSinceEpoch()));
    }
    if (!self)
        co_return details;
    m_details = details;
    m_resolving = false;
    Q_EMIT deviceInfoResolved();
    co_return details;
}

QString DeviceIdentity::resolveLocalIpAddress() const {
    QString fallback;
    for (const NetworkInterfaceAddresses& interface : m_platform->ipv4Interfaces()) {
        const QString name = interface.name.toLower();
        const bool preferred = name.contains(QLatin1String("wlan")) || name.contains(QLatin1String("wifi")) ||
                               name.contains(QLatin1String("en0")) || name.contains(QLatin1String("eth")) ||
                               name.contains(QLatin1String("rmnet"));
        for (const QString& raw : interface.ipv4) {
            const QString address = raw.trimmed();
            if (address.isEmpty() || address.startsWith(QLatin1String("169.254.")) || readHostAddress(address).loopback)
                continue;
            if (preferred)
                return address;
            if (fallback.isEmpty())
                fallback = address;
        }
    }
    return fallback;
}

QString DeviceIdentity::resolveDemoDeviceId(const LoginDeviceDetails& details) const {
    return QStringLiteral("demo-") + details.deviceId + u'-' + QString::number(now().toSecsSinceEpoch());
}

std::optional<QString> DeviceIdentity::sessionIdFromAccessToken(const QString& token) {
    const auto payload = TokenRefreshService::tokenPayload(token);
    if (!payload)
        return std::nullopt;
    for (const char* key : {"session_id", "sessionId", "sid", "jti"}) {
        const QJsonValue value = payload->value(QLatin1String(key));
        const QString text = (value.isString() ? value.toString() : value.toVariant().toString()).trimmed();
        if (!value.isNull() && !value.isUndefined() && !text.isEmpty())
            return text;
    }
    return std::nullopt;
}

std::optional<QString> DeviceIdentity::readCurrentAuthSessionId() const {
    if (!m_store)
        return std::nullopt;
    const QString token = m_store->read(SessionKeys::authToken).value_or(QString()).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return sessionIdFromAccessToken(token);
}

bool DeviceIdentity::isCurrentAuthSession(const QString& sessionId, const std::optional<AuthSessionRecord>& session) const {
    const QString id = sessionId.trimmed();
    if (id.isEmpty())
        return false;
    if (session && session->isCurrent)
        return true;
    if (const auto current = readCurrentAuthSessionId())
        return *current == id;
    if (m_store && session) {
        const QString storedDevice = m_store->read(SessionKeys::deviceId).value_or(QString()).trimmed();
        if (!storedDevice.isEmpty() && session->deviceId.trimmed() == storedDevice)
            return session->id.trimmed() == id;
    }
    return false;
}

} // namespace brakenvale
