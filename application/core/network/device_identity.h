#pragma once

#include "core/errors/result.h"
#include "core/network/api_response.h"
#include "core/network/host_wire.h"
#include "core/network/session_value_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcDeviceIdentity)

namespace brakenvale {

// The device identity that sign-in and some trading requests send.
struct LoginDeviceDetails {
    QString deviceId{};
    // The wire contract of this client on every platform.
    QString deviceType = QStringLiteral("windows");
    QString model{};

    // "X-Device-Id" and "X-Device-Type".
    ApiHeaders toApiHeaders() const;
    // "device_id", "device_type" and, when the trimmed model is not empty, "model".
    QJsonObject toJson() const;

    bool operator==(const LoginDeviceDetails&) const = default;
};

// One network interface with its IPv4 addresses, as the platform lists them.
struct NetworkInterfaceAddresses {
    QString name{};
    QStringList ipv4{};

    bool operator==(const NetworkInterfaceAddresses&) const = default;
};

// The readings of the machine the identity is made from. The system implementation reads the
// machine id, the DMI product name, the host name and the interface list; tests give fixed ones.
class DevicePlatform {
public:
    virtual ~DevicePlatform() = default;
    virtual QString machineId() const = 0;
    virtual QString productName() const = 0;
    virtual QString hostName() const = 0;
    virtual QList<NetworkInterfaceAddresses> ipv4Interfaces() const = 0;
};

// The interfaces of `listed` that have an IPv4 address, with those addresses as text. None when
// the listing failed (logged), as on a machine without an address.
QList<NetworkInterfaceAddresses> ipv4InterfaceAddresses(const Result<QList<wire::HostInterface>>& listed);

class SystemDevicePlatform final : public DevicePlatform {
public:
    QString machineId() const override;
    QString productName() const override;
    QString hostName() const override;
    QList<NetworkInterfaceAddresses> ipv4Interfaces() const override;
};

// A session listed by the server, as far as telling the current one apart needs.
struct AuthSessionRecord {
    QString id{};
    QString deviceId{};
    bool isCurrent = false;
};

// Resolves this machine's device identity once per engine and keeps it; concurrent first
// callers share one resolution. The id persists under "brakenvale_device_id" when the platform
// gives none.
class DeviceIdentity : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // `store` may be null (no key-value store registered): ids are then not persisted.
    DeviceIdentity(SessionValueStore* store, std::unique_ptr<DevicePlatform> platform, Clock clock = {},
                   QObject* parent = nullptr);

    QCoro::Task<LoginDeviceDetails> resolveLoginDeviceInfo();
    // The stored id when there is one, else the candidate (or "device-" + ms) stored.
    QCoro::Task<QString> stableIdFor(QString candidate);
    // The preferred local IPv4 address, or empty.
    QString resolveLocalIpAddress() const;
    static QString resolveLoginDeviceLocation() { return QStringLiteral("Dubai, AE"); }
    // "demo-" + the device id + "-" + the present Unix time in seconds.
    QString resolveDemoDeviceId(const LoginDeviceDetails& details) const;

    bool isCurrentAuthSession(const QString& sessionId, const std::optional<AuthSessionRecord>& session) const;
    std::optional<QString> readCurrentAuthSessionId() const;
    static std::optional<QString> sessionIdFromAccessToken(const QString& token);

Q_SIGNALS:
    void deviceInfoResolved();

private:
    QDateTime now() const;

    SessionValueStore* m_store;
    std::unique_ptr<DevicePlatform> m_platform;
    Clock m_clock;
    std::optional<LoginDeviceDetails> m_details;
    bool m_resolving = false;
};

} // namespace brakenvale
