#pragma once

#include "core/errors/result.h"
#include "core/network/host_wire.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace brakenvale {

// DesktopVpnDetection: the pure rules that turn child-program output, interface
// names and addresses into a yes or no. The Windows rules (PowerShell, rasdial) and the rule
// for NetworkManager's list on Linux.
namespace desktop_vpn_detection {

// Exit code 0 and the trimmed output is "1".
bool windowsProbeReportsConnected(const QString& output, int exitCode);
// Exit code 0 and the output, trimmed and lower-cased, is not empty and has no "no connections".
bool rasdialReportsActiveVpn(const QString& output, int exitCode);
// Exit code 0 and a line of `nmcli -t -f TYPE,STATE connection show --active` of type "vpn"
// or "wireguard" in the state "activated".
bool nmcliReportsActiveVpn(const QString& output, int exitCode);

// "utun" or "utun" followed by digits (trimmed, any case).
bool isSystemUtun(const QString& name);
// Loopback or link-local, or text starting "169.254." or "fe80:" (trimmed, any case).
// The text is read through the network module; without it only the text's beginning counts.
bool isLinkLocalOrLoopback(const wire::HostAddress& address);
bool isLinkLocalOrLoopback(const QString& address);
bool hasRoutableAddress(const QList<wire::HostAddress>& addresses);
bool hasRoutableIpv4(const QList<wire::HostAddress>& addresses);
// One of the 18 words, or one of the 6 tunnel prefixes alone or directly followed by a digit;
// never an empty or a system utun name.
bool isVpnLikeInterfaceName(const QString& name);
// A routable address, and either a system utun name with a routable IPv4 address or a
// VPN-like name.
bool shouldTreatInterfaceAsActiveVpn(const QString& name, const QList<wire::HostAddress>& addresses);

const QStringList& vpnNameWords();
const QStringList& tunnelPrefixes();

} // namespace desktop_vpn_detection

// One network interface as the probe sees it.
struct NetworkInterfaceEntry {
    QString name{};
    QList<wire::HostAddress> addresses{};
};

// The addresses of the interfaces grouped by the interface name in lower case.
QHash<QString, QList<wire::HostAddress>> groupByLowerCaseName(const QList<NetworkInterfaceEntry>& interfaces);

// The listed interfaces that are up, each under its friendly name, with every address
// (link-local ones included); loopback interfaces are left out. None when the listing failed:
// no interface then shows a VPN, and the log says why (once, since a module that did not load
// is not tried again).
QList<NetworkInterfaceEntry> probedInterfaces(const Result<QList<wire::HostInterface>>& listed);
// `probedInterfaces` of this machine's interfaces.
QList<NetworkInterfaceEntry> systemNetworkInterfaces();

// What one run of a child program gave.
struct ChildRun {
    bool started = false;  // false: the program could not be started, or did not end in time
    int exitCode = -1;
    QString output{}; // standard output as text
    QString error{};  // why it failed to start or run
};

// Runs child programs with a fixed argument list (never through a shell) without blocking the
// calling thread; tests inject their own.
class ChildProgramRunner {
public:
    virtual ~ChildProgramRunner() = default;
    // Whether the program can be found on the search path.
    virtual bool exists(const QString& program) const = 0;
    // Starts the program and completes when it ended, or after `limit` (then it is killed and
    // the run counts as failed).
    virtual QCoro::Task<ChildRun> run(QString program, QStringList arguments, std::chrono::milliseconds limit) = 0;
};

// QProcess, awaited through the event loop.
std::shared_ptr<ChildProgramRunner> makeQProcessRunner();

// Whether a VPN connection is active on this computer. May raise when the check itself fails
// (the interfaces cannot be listed); the service then keeps its last state.
class VpnProbe {
public:
    virtual ~VpnProbe() = default;
    virtual QCoro::Task<bool> isVpnActive() = 0;
};

using InterfaceLister = std::function<QList<NetworkInterfaceEntry>()>;

// Active when the operating system says so or when an interface passes the interface rule.
// Failures of the child programs only count as "not active" for that source (logged).
class InterfaceVpnProbe : public VpnProbe {
public:
    explicit InterfaceVpnProbe(InterfaceLister interfaces, std::shared_ptr<ChildProgramRunner> runner,
                               std::chrono::milliseconds childLimit);

    QCoro::Task<bool> isVpnActive() override;

protected:
    // What the operating system itself says; never raises.
    virtual QCoro::Task<bool> isVpnActiveViaOs() = 0;

    ChildProgramRunner& runner() const { return *m_runner; }
    std::chrono::milliseconds childLimit() const { return m_childLimit; }

private:
    InterfaceLister m_interfaces;
    std::shared_ptr<ChildProgramRunner> m_runner;
    std::chrono::milliseconds m_childLimit;
};

// Linux: the interface rule, and, when `nmcli` exists, NetworkManager's active VPN and
// WireGuard connections (`nmcli -t -f TYPE,STATE connection show --active`).
class LinuxVpnProbe final : public InterfaceVpnProbe {
public:
    static QString program() { return QStringLiteral("nmcli"); }
    static QStringList arguments();

    explicit LinuxVpnProbe(InterfaceLister interfaces = systemNetworkInterfaces,
                           std::shared_ptr<ChildProgramRunner> runner = makeQProcessRunner(),
                           std::chrono::milliseconds childLimit = std::chrono::seconds(10));

protected:
    QCoro::Task<bool> isVpnActiveViaOs() override;
};

// Windows: the interface rule, PowerShell's list of connected VPN connections (user and all
// users), then `rasdial`; a failure of PowerShell skips `rasdial`.
class WindowsVpnProbe final : public InterfaceVpnProbe {
public:
    static QString powershellScript();

    explicit WindowsVpnProbe(InterfaceLister interfaces = systemNetworkInterfaces,
                             std::shared_ptr<ChildProgramRunner> runner = makeQProcessRunner(),
                             std::chrono::milliseconds childLimit = std::chrono::seconds(15));

protected:
    QCoro::Task<bool> isVpnActiveViaOs() override;
};

// The probe of the platform the program runs on.
std::shared_ptr<VpnProbe> makeSystemVpnProbe();

} // namespace brakenvale
