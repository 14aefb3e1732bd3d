/*
 * Decides whether a VPN is active from two sources: what a system program reports, and the names
 * and addresses of the network interfaces. isVpnActive() lists the interfaces, asks
 * isVpnActiveViaOs(), and lets the interface rule decide only when that says no. The system probes
 * run child programs through a ChildProgramRunner and turn their failures into a logged "no", so
 * the interface rule still gets its turn. The functions in desktop_vpn_detection only judge text
 * and addresses and start nothing.
 */
#include "core/security/vpn_probe.h"

#include "core/network/host_network.h"
#include "core/security/vpn_gate.h"
#include "core/ws_service/ws_completion.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <exception>

namespace brakenvale {

namespace desktop_vpn_detection {

// Searched for anywhere in a lower-cased name, so entries must be lower case: "Office VPN 2"
// becomes "office vpn 2" and matches "vpn".
const QStringList& vpnNameWords() {
    static const QStringList words{
        QStringLiteral("wireguard"),   QStringLiteral("wintun"),        QStringLiteral("tailscale"),
        QStringLiteral("nordlynx"),    QStringLiteral("nordvpn"),       QStringLiteral("openvpn"),
        QStringLiteral("ovpn"),        QStringLiteral("protonvpn"),     QStringLiteral("expressvpn"),
        QStringLiteral("mullvad"),     QStringLiteral("zerotier"),      QStringLiteral("anyconnect"),
        QStringLiteral("pangp"),       QStringLiteral("globalprotect"), QStringLiteral("forticlient"),
        QStringLiteral("tap-windows"), QStringLiteral("tap-win32"),     QStringLiteral("vpn"),
    };
    return words;
}

// Too short to be searched for inside a name; isVpnLikeInterfaceName() accepts them only alone or
// followed by a digit.
const QStringList& tunnelPrefixes() {
    static const QStringList prefixes{QStringLiteral("tun"),   QStringLiteral("tap"), QStringLiteral("ppp"),
                                      QStringLiteral("ipsec"), QStringLiteral("wg"),  QStringLiteral("zt")};
    return prefixes;
}

// Trimming removes the line end: "1\r\n" with exit code 0 is a yes, while "0", empty output or
// another exit code is a no.
bool windowsProbeReportsConnected(const QString& output, int exitCode) {
    return exitCode == 0 && output.trimmed() == QLatin1String("1");
}

// Works by exclusion: after a successful exit, text that does not contain "no connections" counts
// as an active connection, and empty output does not.
bool rasdialReportsActiveVpn(const QString& output, int exitCode) {
    if (exitCode != 0)
        return false;
    const QString text = output.trimmed().toLower();
    return !text.isEmpty() && !text.contains(QLatin1String("no connections"));
}

// One matching line is enough: "vpn:activated" is a yes, "vpn:activating" and
// "802-3-ethernet:activated" are not. Lines without a colon are skipped.
bool nmcliReportsActiveVpn(const QString& output, int exitCode) {
    if (exitCode != 0)
        return false;
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        // Terse mode: "TYPE:STATE"; a colon inside a value would be escaped, types have none.
        const QString line = raw.trimmed().toLower();
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString type = line.left(colon);
        const QString state = line.mid(colon + 1);
        if ((type == QLatin1String("vpn") || type == QLatin1String("wireguard")) && state == QLatin1String("activated"))
            return true;
    }
    return false;
}

// True for "utun" and "utun3", false for "utun3x". These names follow a stricter address rule in
// shouldTreatInterfaceAsActiveVpn().
bool isSystemUtun(const QString& name) {
    static const QRegularExpression utun(QStringLiteral("^utun\\d+$"));
    const QString lower = name.trimmed().toLower();
    return lower == QLatin1String("utun") || utun.match(lower).hasMatch();
}

namespace {

bool beginsLinkLocal(const QString& lower) {
    return lower.startsWith(QLatin1String("169.254.")) || lower.startsWith(QLatin1String("fe80:"));
}

} // namespace

bool isLinkLocalOrLoopback(const QString& address) {
    const QString lower = address.trimmed().toLower();
    if (beginsLinkLocal(lower))
        return true;
    // The zone after "%" is cut off before parsing, so "::1%lo" is read as "::1". Text that does
    // not parse as an address gives false.
    const wire::HostAddress parsed = readHostAddress(lower.section(u'%', 0, 0));
    return parsed.valid && (parsed.loopback || parsed.linkLocal);
}

// The flags come first; the text is examined as well, so an address written with a link-local
// prefix is recognised even when its flag is not set.
bool isLinkLocalOrLoopback(const wire::HostAddress& address) {
    return address.loopback || address.linkLocal || beginsLinkLocal(address.text.trimmed().toLower());
}

bool hasRoutableAddress(const QList<wire::HostAddress>& addresses) {
    for (const wire::HostAddress& address : addresses)
        if (address.valid && !isLinkLocalOrLoopback(address))
            return true;
    return false;
}

bool hasRoutableIpv4(const QList<wire::HostAddress>& addresses) {
    for (const wire::HostAddress& address : addresses)
        if (address.protocol == wire::AddressProtocol::ipv4 && !isLinkLocalOrLoopback(address))
            return true;
    return false;
}

bool isVpnLikeInterfaceName(const QString& name) {
    const QString lower = name.trimmed().toLower();
    // A utun name is never VPN-like by name alone; the caller decides it by its IPv4 addresses.
    if (lower.isEmpty() || isSystemUtun(lower))
        return false;
    for (const QString& word : vpnNameWords())
        if (lower.contains(word))
            return true;
    for (const QString& prefix : tunnelPrefixes()) {
        if (lower == prefix)
            return true;
        // The size test comes first so that at() stays inside the string, and the limit of 128
        // keeps out digits of other scripts, which isDigit() accepts. "wg0" and "tun1" match;
        // "tunnel" does not, as "n" follows the prefix.
        if (lower.size() > prefix.size() && lower.startsWith(prefix) && lower.at(prefix.size()).isDigit() &&
            lower.at(prefix.size()).unicode() < 128)
            return true;
    }
    return false;
}

bool shouldTreatInterfaceAsActiveVpn(const QString& name, const QList<wire::HostAddress>& addresses) {
    if (!hasRoutableAddress(addresses))
        return false;
    if (isSystemUtun(name))
        return hasRoutableIpv4(addresses);
    return isVpnLikeInterfaceName(name);
}

} // namespace desktop_vpn_detection

QHash<QString, QList<wire::HostAddress>> groupByLowerCaseName(const QList<NetworkInterfaceEntry>& interfaces) {
    QHash<QString, QList<wire::HostAddress>> grouped;
    for (const NetworkInterfaceEntry& entry : interfaces)
        grouped[entry.name.toLower()].append(entry.addresses);
    return grouped;
}

QList<NetworkInterfaceEntry> probedInterfaces(const Result<QList<wire::HostInterface>>& listed) {
    QList<NetworkInterfaceEntry> out;
    if (listed.isFailure()) {
        static std::atomic<bool> told{false};
        // exchange() returns the earlier value, so one caller logs per process; the probe runs on
        // every poll and would otherwise repeat the warning. The failed listing itself becomes an
        // empty list.
        if (!told.exchange(true))
            qCWarning(lcDeviceSecurity).noquote()
                << "DeviceSecurityService sees no VPN interface: " + listed.failure().message();
        return out;
    }
    for (const wire::HostInterface& interface : listed.value()) {
        // A tunnel that is configured but down does not count as active.
        if (interface.loopback || !interface.up)
            continue;
        NetworkInterfaceEntry entry;
        // The name rule looks for words, so the readable name is preferred; the system name stands
        // in when that is empty.
        entry.name = interface.humanReadableName.isEmpty() ? interface.name : interface.humanReadableName;
        entry.addresses = interface.addresses;
        out.append(entry);
    }
    return out;
}

QList<NetworkInterfaceEntry> systemNetworkInterfaces() {
    return probedInterfaces(listHostInterfaces());
}

namespace {

class QProcessRunner final : public ChildProgramRunner {
public:
    bool exists(const QString& program) const override { return !QStandardPaths::findExecutable(program).isEmpty(); }

    QCoro::Task<ChildRun> run(QString program, QStringList arguments, std::chrono::milliseconds limit) override {
        ChildRun result;
        QProcess process;
        // Error output stays apart, so it cannot mix into the text that the callers parse.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // A program that reads its input meets the end at once instead of waiting for it until the
        // limit.
        process.setStandardInputFile(QProcess::nullDevice());
        // Ends on "finished" or on a failure to start, whichever comes; the event loop runs
        // meanwhile.
        WsCompletion ended;
        QObject::connect(&process, &QProcess::finished, &ended, [&ended] { ended.complete(); });
        QObject::connect(&process, &QProcess::errorOccurred, &ended, [&ended](QProcess::ProcessError error) {
            // Other errors do not end the wait here: a crash is also followed by finished(), and
            // exitStatus() tells it apart below.
            if (error == QProcess::FailedToStart)
                ended.fail(QStringLiteral("failed to start"));
        });
        // The program and its arguments as given: no shell ever sees them.
        process.start(program, arguments, QIODevice::ReadOnly);
        const WsCompletion::Outcome outcome = co_await ended.wait(limit);
        if (outcome == WsCompletion::Outcome::timedOut) {
            result.error = QStringLiteral("%1 did not end within %2 ms").arg(program).arg(limit.count());
            // Disconnected before the kill, because the killed process still emits finished(),
            // which would complete a wait that has already timed out.
            process.disconnect(&ended);
            process.kill();
            // Gives the killed child up to 500 ms to end before the QProcess is destroyed with
            // this coroutine.
            process.waitForFinished(500);
            co_return result;
        }
        if (outcome == WsCompletion::Outcome::failed) {
            result.error = process.errorString();
            co_return result;
        }
        if (process.exitStatus() != QProcess::NormalExit) {
            result.error = QStringLiteral("%1 crashed").arg(program);
            co_return result;
        }
        // Set only after a normal exit, so despite its name it is also false after a timeout or a
        // crash. Callers test it before they use exitCode and output.
        result.started = true;
        result.exitCode = process.exitCode();
        result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
        co_return result;
    }
};

} // namespace

std::shared_ptr<ChildProgramRunner> makeQProcessRunner() { return std::make_shared<QProcessRunner>(); }

InterfaceVpnProbe::InterfaceVpnProbe(InterfaceLister interfaces, std::shared_ptr<ChildProgramRunner> runner,
                                     std::chrono::milliseconds childLimit)
    : m_interfaces(std::move(interfaces)), m_runner(std::move(runner)), m_childLimit(childLimit) {
    // A null runner means real child programs, so the system probes can call the runner without a
    // null test.
    if (!m_runner)
        m_runner = makeQProcessRunner();
}

namespace {

bool anyInterfaceShowsVpn(const QHash<QString, QList<wire::HostAddress>>& grouped) {
    for (auto it = grouped.cbegin(); it != grouped.cend(); ++it)
        if (desktop_vpn_detection::shouldTreatInterfaceAsActiveVpn(it.key(), it.value()))
            return true;
    return false;
}

} // namespace

// A yes from either source is enough. The interfaces are listed before the wait, so by the time
// they are judged the list is as old as the child programs took. Without a lister only the
// system's answer counts.
QCoro::Task<bool> InterfaceVpnProbe::isVpnActive() {
    // Listed first, as the Part does: a failing listing (it raises) fails the whole check
    // before any child program runs.
    const auto grouped = groupByLowerCaseName(m_interfaces ? m_interfaces() : QList<NetworkInterfaceEntry>());
    if (co_await isVpnActiveViaOs())
        co_return true;
    co_return anyInterfaceShowsVpn(grouped);
}

// The field order matters: nmcliReportsActiveVpn() expects the type before the colon and the state
// after it.
QStringList LinuxVpnProbe::arguments() {
    return {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("TYPE,STATE"), QStringLiteral("connection"),
            QStringLiteral("show"), QStringLiteral("--active")};
}

LinuxVpnProbe::LinuxVpnProbe(InterfaceLister interfaces, std::shared_ptr<ChildProgramRunner> runner,
                             std::chrono::milliseconds childLimit)
    : InterfaceVpnProbe(std::move(interfaces), std::move(runner), childLimit) {}

QCoro::Task<bool> LinuxVpnProbe::isVpnActiveViaOs() {
    if (!runner().exists(program()))
        co_return false; // no NetworkManager: only the interface rule speaks
    // Nothing thrown while the program runs leaves this method; an exception here would fail the
    // whole check and skip the interface rule.
    try {
        const ChildRun run = co_await runner().run(program(), arguments(), childLimit());
        if (!run.started) {
            qCInfo(lcDeviceSecurity).noquote() << "DeviceSecurityService OS VPN probe failed: " + run.error;
            co_return false;
        }
        co_return desktop_vpn_detection::nmcliReportsActiveVpn(run.output, run.exitCode);
    } catch (const std::exception& e) {
        qCInfo(lcDeviceSecurity).noquote() << "DeviceSecurityService OS VPN probe failed: " + QString::fromUtf8(e.what());
        co_return false;
    }
}

// Counts the user's connected VPN entries and adds those shared by all users; the inner try keeps
// the first count if the second query throws. It prints just 1 or 0, the form
// windowsProbeReportsConnected() compares with: one user entry and no shared one gives 1.
QString WindowsVpnProbe::powershellScript() {
    return QStringLiteral(
        "$ErrorActionPreference = 'SilentlyContinue'; $n = @(Get-VpnConnection | Where-Object { $_.ConnectionStatus "
        "-eq 'Connected' }).Count; try { $n += @(Get-VpnConnection -AllUserConnection | Where-Object { "
        "$_.ConnectionStatus -eq 'Connected' }).Count } catch {}; if ($n -gt 0) { Write-Output '1' } else { "
        "Write-Output '0' }");
}

WindowsVpnProbe::WindowsVpnProbe(InterfaceLister interfaces, std::shared_ptr<ChildProgramRunner> runner,
                                 std::chrono::milliseconds childLimit)
    : InterfaceVpnProbe(std::move(interfaces), std::move(runner), childLimit) {}

QCoro::Task<bool> WindowsVpnProbe::isVpnActiveViaOs() {
    try {
        // Built outside the co_await expression (GCC mis-compiles string literals there).
        const QString powershellProgram = QStringLiteral("powershell");
        QStringList powershellArguments;
        powershellArguments << QStringLiteral("-NoProfile") << QStringLiteral("-Command") << powershellScript();
        const ChildRun powershell = co_await runner().run(powershellProgram, powershellArguments, childLimit());
        if (!powershell.started) {
            qCInfo(lcDeviceSecurity).noquote() << "DeviceSecurityService OS VPN probe failed: " + powershell.error;
            co_return false;
        }
        // A yes ends the probe here; rasdial is asked only after PowerShell ran and reported no
        // connection.
        if (desktop_vpn_detection::windowsProbeReportsConnected(powershell.output, powershell.exitCode))
            co_return true;
        const QString rasdialProgram = QStringLiteral("rasdial");
        // Without arguments rasdial lists the present connections and changes none.
        const ChildRun rasdial = co_await runner().run(rasdialProgram, QStringList(), childLimit());
        if (!rasdial.started) {
            qCInfo(lcDeviceSecurity).noquote() << "DeviceSecurityService OS VPN probe failed: " + rasdial.error;
            co_return false;
        }
        co_return desktop_vpn_detection::rasdialReportsActiveVpn(rasdial.output, rasdial.exitCode);
    } catch (const std::exception& e) {
        qCInfo(lcDeviceSecurity).noquote() << "DeviceSecurityService OS VPN probe failed: " + QString::fromUtf8(e.what());
        co_return false;
    }
}

// Chosen at compile time. Each platform other than Windows gets the nmcli probe, which leaves the
// decision to the interface rule where nmcli is not installed.
std::shared_ptr<VpnProbe> makeSystemVpnProbe() {
#ifdef Q_OS_WIN
    return std::make_shared<WindowsVpnProbe>();
#else
    return std::make_shared<LinuxVpnProbe>();
#endif
}

} // namespace brakenvale
