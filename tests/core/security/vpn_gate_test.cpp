/*
 * Checks the detection of an active VPN from the bottom up: the text and name rules, the probes
 * that feed them, the service that polls a probe, and the gate that blocks a window while the
 * service reports a threat. The probes get a recording runner and a settable interface list, so
 * the Windows logic runs on any machine; the service and gate get a probe whose answer the test
 * switches. Tests change those shared fakes between checks and count calls on them, so the order
 * of steps within a test matters.
 */
#include "core/network/host_network.h"
#include "core/security/vpn_gate.h"
#include "core/security/vpn_gate_overlay.h"
#include "core/security/vpn_probe.h"

#include "tests/support/run_task.h"

#include <QAction>
#include <QApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;
namespace rules = desktop_vpn_detection;

// Read as the probe's listing reads them: through the network module.
QList<wire::HostAddress> addresses(std::initializer_list<const char*> texts) {
    // A text that is no address goes through the same reader and is not dropped here, so the rules
    // are tested on whatever the reader makes of it.
    QList<wire::HostAddress> out;
    for (const char* text : texts)
        out.append(readHostAddress(QString::fromLatin1(text)));
    return out;
}

// ---------------------------------------------------------------------------------------------
// The rules of DesktopVpnDetection.

TEST(DesktopVpnDetection, ChildProgramOutputs) {
    // The output is trimmed and must then equal 1 exactly: " 1\r\n" counts, while "11" does not
    // although it starts with 1. A non-zero exit code overrides a matching text.
    EXPECT_TRUE(rules::windowsProbeReportsConnected(QStringLiteral(" 1\r\n"), 0));
    EXPECT_FALSE(rules::windowsProbeReportsConnected(QStringLiteral("0"), 0));
    EXPECT_FALSE(rules::windowsProbeReportsConnected(QStringLiteral("1"), 1));
    EXPECT_FALSE(rules::windowsProbeReportsConnected(QStringLiteral("11"), 0));

    // This rule works by exclusion: with exit code 0, text that lacks "no connections" in any
    // letter case counts as a connection. That is why blank output needs its own refusal below;
    // without it, a silent run would read as a VPN.
    EXPECT_FALSE(
        rules::rasdialReportsActiveVpn(QStringLiteral("No connections\r\nCommand completed successfully."), 0));
    EXPECT_FALSE(rules::rasdialReportsActiveVpn(QStringLiteral("NO CONNECTIONS"), 0));
    EXPECT_TRUE(rules::rasdialReportsActiveVpn(
        QStringLiteral("Connected to\r\nOfficeVPN\r\nCommand completed successfully."), 0));
    EXPECT_FALSE(rules::rasdialReportsActiveVpn(QStringLiteral("OfficeVPN"), 1)) << "a non-zero exit is no answer";
    EXPECT_FALSE(rules::rasdialReportsActiveVpn(QStringLiteral("  \n"), 0));

    // A line counts when its type is vpn or wireguard and its state is activated.
    EXPECT_TRUE(rules::nmcliReportsActiveVpn(QStringLiteral("802-3-ethernet:activated\nvpn:activated\n"), 0));
    EXPECT_TRUE(rules::nmcliReportsActiveVpn(QStringLiteral("wireguard:activated\n"), 0));
    // Type and state must match on the same line. Here one line has the vpn type and another has
    // the activated state, and searching the whole text for both would wrongly give true.
    EXPECT_FALSE(rules::nmcliReportsActiveVpn(QStringLiteral("vpn:activating\n802-11-wireless:activated\n"), 0));
    EXPECT_FALSE(rules::nmcliReportsActiveVpn(QStringLiteral("802-3-ethernet:activated\nloopback:activated\n"), 0));
    EXPECT_FALSE(rules::nmcliReportsActiveVpn(QStringLiteral("vpn:activated\n"), 8));
    EXPECT_FALSE(rules::nmcliReportsActiveVpn(QString(), 0));
}

TEST(DesktopVpnDetection, InterfaceNames) {
    struct Case {
        const char* name;
        bool vpnLike;
    };
    // A short tunnel prefix counts when it stands alone or is followed by digits: wg and wg0
    // match, wgx does not, and tunnel is not tun plus a number. Longer words match inside a name
    // whatever the case, as in my-vpn. The utun names are false here because the interface rule
    // judges them separately, by their addresses.
    const Case cases[] = {
        {"WireGuard Tunnel", true},
        {"wg0", true},
        {"wg", true},
        {"wgx", false},
        {"tun0", true},
        {"tun", true},
        {"tunnel", false},
        {"tap1", true},
        {"ppp0", true},
        {"ipsec0", true},
        {"zt7", true},
        {"ztabc", false},
        {"NordLynx", true},
        {"tailscale0", true},
        {"ProtonVPN", true},
        {"my-vpn", true},
        {"eth0", false},
        {"wlan0", false},
        {"enp3s0", false},
        {"utun3", false},
        {"utun", false},
        {"  ", false},
        {"", false},
        {"Wintun Userspace", true},
        {"tap-windows adapter v9", true},
        {"PANGP Virtual Ethernet", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::isVpnLikeInterfaceName(QString::fromUtf8(c.name)), c.vpnLike) << c.name;
    // The sizes are pinned, so adding or removing a word or prefix fails here until the number is
    // updated along with the table above.
    EXPECT_EQ(rules::vpnNameWords().size(), 18);
    EXPECT_EQ(rules::tunnelPrefixes().size(), 6);

    // Spaces and letter case are ignored, and digits after utun are optional, but they must run to
    // the end of the name: utun1a is refused.
    EXPECT_TRUE(rules::isSystemUtun(QStringLiteral(" UTUN12 ")));
    EXPECT_TRUE(rules::isSystemUtun(QStringLiteral("utun")));
    EXPECT_FALSE(rules::isSystemUtun(QStringLiteral("utun1a")));
}

TEST(DesktopVpnDetection, AddressesAndTheInterfaceRule) {
    EXPECT_TRUE(rules::isLinkLocalOrLoopback(readHostAddress(QStringLiteral("169.254.3.4"))));
    EXPECT_TRUE(rules::isLinkLocalOrLoopback(readHostAddress(QStringLiteral("fe80::1"))));
    EXPECT_TRUE(rules::isLinkLocalOrLoopback(readHostAddress(QStringLiteral("127.0.0.1"))));
    EXPECT_TRUE(rules::isLinkLocalOrLoopback(readHostAddress(QStringLiteral("::1"))));
    // The text form copes with surrounding spaces, upper case and a scope suffix such as %eth0
    // before it compares.
    EXPECT_TRUE(rules::isLinkLocalOrLoopback(QStringLiteral(" FE80::abcd%eth0 ")));
    EXPECT_TRUE(rules::isLinkLocalOrLoopback(QStringLiteral(" 127.0.0.1 "))) << "a text is read as an address";
    EXPECT_FALSE(rules::isLinkLocalOrLoopback(QStringLiteral("10.0.0.2")));
    // An unreadable address must not count as routable, or a garbled listing could turn a VPN-like
    // name into a block.
    EXPECT_FALSE(rules::hasRoutableAddress(addresses({"not-an-address", "fe80::1"})));
    EXPECT_FALSE(rules::isLinkLocalOrLoopback(readHostAddress(QStringLiteral("10.0.0.2"))));
    // One routable address is enough; the link-local one beside it does not spoil the result.
    EXPECT_TRUE(rules::hasRoutableAddress(addresses({"fe80::1", "2001:db8::5"})));
    // The same list fails the IPv4 form, since its routable address is IPv6. The utun rule depends
    // on this difference.
    EXPECT_FALSE(rules::hasRoutableIpv4(addresses({"fe80::1", "2001:db8::5"})));
    EXPECT_TRUE(rules::hasRoutableIpv4(addresses({"169.254.1.1", "100.64.0.9"})));

    const auto wg = QStringLiteral("WireGuard Tunnel");
    EXPECT_TRUE(rules::shouldTreatInterfaceAsActiveVpn(wg, addresses({"10.0.0.2"})));
    EXPECT_FALSE(rules::shouldTreatInterfaceAsActiveVpn(wg, addresses({"169.254.10.2"})));
    EXPECT_TRUE(rules::shouldTreatInterfaceAsActiveVpn(QStringLiteral("tun0"), addresses({"10.8.0.6"})));
    EXPECT_FALSE(rules::shouldTreatInterfaceAsActiveVpn(QStringLiteral("tunnel"), addresses({"10.8.0.6"})));
    EXPECT_TRUE(rules::shouldTreatInterfaceAsActiveVpn(QStringLiteral("utun3"), addresses({"10.1.1.1"})));
    EXPECT_FALSE(
        rules::shouldTreatInterfaceAsActiveVpn(QStringLiteral("utun3"), addresses({"fe80::1", "2001:db8::1"})));
    EXPECT_FALSE(rules::shouldTreatInterfaceAsActiveVpn(QStringLiteral("eth0"), addresses({"192.168.1.20"})));
    // No addresses means not active, even for a name that matches.
    EXPECT_FALSE(rules::shouldTreatInterfaceAsActiveVpn(QStringLiteral("tun0"), {}));
}

// ---------------------------------------------------------------------------------------------
// The probes, with a runner that records what would run.

class FakeRunner : public ChildProgramRunner {
public:
    struct Run {
        QString program;
        QStringList arguments;
    };
    // Tests may replace an answer between checks; the lookup happens at each run, so the next
    // check sees the new one.
    std::map<QString, ChildRun> answers; // by program; a missing one does not start
    // Kept apart from the answers: a probe that asks exists() first needs the program in both
    // places before its answer is used.
    QStringList present;                 // programs found on the path
    std::vector<Run> runs;

    bool exists(const QString& program) const override { return present.contains(program); }
    // The limit is ignored and the coroutine never suspends, so a run is finished when the call
    // returns. Program and arguments are taken by value, which lets the coroutine own them.
    QCoro::Task<ChildRun> run(QString program, QStringList arguments, std::chrono::milliseconds) override {
        // Recorded before the lookup, so a program that fails to start still appears in the list.
        runs.push_back({program, arguments});
        const auto found = answers.find(program);
        if (found == answers.end()) {
            ChildRun failed;
            failed.error = QStringLiteral("No such file or directory");
            co_return failed;
        }
        co_return ChildRun(found->second); // a copy: the answer is given again
    }
    static ChildRun output(const char* text, int exitCode = 0) {
        ChildRun run;
        // A started program with a non-zero exit code is a different case from one that did not
        // start: the first has output that the rules must refuse, the second has an error and no
        // output.
        run.started = true;
        run.exitCode = exitCode;
        run.output = QString::fromUtf8(text);
        return run;
    }
};

struct ProbeSetup {
    std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
    // The default is an ordinary wired interface with a routable address. It does not match the
    // name rule, so the faked programs decide the result until a test adds another interface.
    QList<NetworkInterfaceEntry> interfaces{{QStringLiteral("eth0"), addresses({"192.168.1.20", "fe80::1"})}};
    bool listingFails = false;

    InterfaceLister lister() {
        // The lister reads the members through this at the moment of the check, so changes made
        // after the probe was built take effect. It also means the setup must outlive the probe,
        // hence its place first in each test.
        return [this] {
            if (listingFails)
                throw std::runtime_error("cannot list the interfaces");
            return interfaces;
        };
    }
    bool check(VpnProbe& probe) {
        auto result = runTask(probe.isVpnActive());
        // A check that does not finish in time gives no value. The expectation reports that, since
        // the false returned below would otherwise look like a plain "no VPN".
        EXPECT_TRUE(result.has_value());
        return result.value_or(false);
    }
};

TEST(WindowsVpnProbe, PowerShellThenRasdial) {
    ProbeSetup setup;
    WindowsVpnProbe probe(setup.lister(), setup.runner);

    // The first program's yes settles the matter, so the run list must hold a single entry.
    setup.runner->answers[QStringLiteral("powershell")] = FakeRunner::output("1\r\n");
    EXPECT_TRUE(setup.check(probe));
    ASSERT_EQ(setup.runner->runs.size(), 1u) << "rasdial does not run when PowerShell says connected";
    EXPECT_EQ(setup.runner->runs[0].arguments, (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
                                                            WindowsVpnProbe::powershellScript()}));
    EXPECT_TRUE(
        WindowsVpnProbe::powershellScript().startsWith(QStringLiteral("$ErrorActionPreference = 'SilentlyContinue';")));

    // Cleared so that the counts and indexes below start from the next check.
    setup.runner->runs.clear();
    setup.runner->answers[QStringLiteral("powershell")] = FakeRunner::output("0\r\n");
    setup.runner->answers[QStringLiteral("rasdial")] =
        FakeRunner::output("No Connections\r\nCommand completed successfully.\r\n");
    EXPECT_FALSE(setup.check(probe));
    ASSERT_EQ(setup.runner->runs.size(), 2u);
    EXPECT_EQ(setup.runner->runs[1].program, QStringLiteral("rasdial"));
    EXPECT_TRUE(setup.runner->runs[1].arguments.isEmpty());

    // The PowerShell answer is still 0 here, so the result comes from rasdial's text.
    setup.runner->answers[QStringLiteral("rasdial")] = FakeRunner::output("Connected to\r\nOffice\r\n");
    EXPECT_TRUE(setup.check(probe));
    // With exit code 0 the text "Office" would count as a connection; the exit code alone turns it
    // into a no.
    setup.runner->answers[QStringLiteral("rasdial")] = FakeRunner::output("Office\r\n", 623);
    EXPECT_FALSE(setup.check(probe));

    // The interface rule applies whatever the programs say.
    setup.interfaces.append({QStringLiteral("WireGuard Tunnel"), addresses({"10.0.0.2"})});
    // Both programs still say no at this point, so the added interface is what makes the check
    // true.
    EXPECT_TRUE(setup.check(probe));
}

TEST(WindowsVpnProbe, APowerShellFailureSkipsRasdial) {
    ProbeSetup setup;
    WindowsVpnProbe probe(setup.lister(), setup.runner);
    // PowerShell has no answer and so does not start. The rasdial answer would mean active if it
    // were asked, which is why a false result and a single run together prove that it was skipped.
    setup.runner->answers[QStringLiteral("rasdial")] = FakeRunner::output("Office\r\n");
    EXPECT_FALSE(setup.check(probe));
    ASSERT_EQ(setup.runner->runs.size(), 1u);
    EXPECT_EQ(setup.runner->runs[0].program, QStringLiteral("powershell"));
}

TEST(LinuxVpnProbe, NetworkManagerWhenPresentAndTheInterfaceRule) {
    ProbeSetup setup;
    LinuxVpnProbe probe(setup.lister(), setup.runner);

    // Without nmcli nothing runs; only the interfaces speak.
    EXPECT_FALSE(setup.check(probe));
    // The probe asks whether nmcli exists before running it, so no failed run is recorded.
    EXPECT_TRUE(setup.runner->runs.empty());
    setup.interfaces.append({QStringLiteral("tun0"), addresses({"10.8.0.6"})});
    EXPECT_TRUE(setup.check(probe));
    // Back to the wired interface alone; otherwise tun0 would keep every later check true and hide
    // what nmcli contributes.
    setup.interfaces.removeLast();

    setup.runner->present = {QStringLiteral("nmcli")};
    setup.runner->answers[QStringLiteral("nmcli")] = FakeRunner::output("802-11-wireless:activated\n");
    EXPECT_FALSE(setup.check(probe));
    // The two checks above ran nothing, so this is the first recorded run.
    ASSERT_EQ(setup.runner->runs.size(), 1u);
    EXPECT_EQ(setup.runner->runs[0].program, QStringLiteral("nmcli"));
    // The terse flag and the TYPE,STATE fields give the type:state lines that the nmcli rule
    // reads, so a change to these arguments has to go with a change to that rule.
    EXPECT_EQ(setup.runner->runs[0].arguments,
              (QStringList{QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("TYPE,STATE"),
                           QStringLiteral("connection"), QStringLiteral("show"), QStringLiteral("--active")}));

    setup.runner->answers[QStringLiteral("nmcli")] = FakeRunner::output("802-11-wireless:activated\nvpn:activated\n");
    EXPECT_TRUE(setup.check(probe));
    setup.runner->answers[QStringLiteral("nmcli")] = FakeRunner::output("wireguard:activated\n");
    EXPECT_TRUE(setup.check(probe));
    setup.runner->answers[QStringLiteral("nmcli")] = FakeRunner::output("Error: NetworkManager is not running.\n", 8);
    EXPECT_FALSE(setup.check(probe));
    setup.runner->answers.clear(); // nmcli fails to start: not active, logged
    EXPECT_FALSE(setup.check(probe));

    // Interfaces: grouped by lower-case name, link-local only does not count, utun needs IPv4.
    setup.interfaces = {{QStringLiteral("WireGuard Tunnel"), addresses({"169.254.1.2"})},
                        {QStringLiteral("utun3"), addresses({"2001:db8::4"})},
                        {QStringLiteral("tunnel"), addresses({"10.0.0.9"})}};
    // Three entries fail for three reasons: no routable address, no IPv4 on a utun name, and a
    // name that is not VPN-like although its address is routable.
    EXPECT_FALSE(setup.check(probe));
    // This entry differs from the first in letter case and brings a routable address, which turns
    // the answer to active.
    setup.interfaces.append({QStringLiteral("wireguard tunnel"), addresses({"10.0.0.2"})});
    EXPECT_TRUE(setup.check(probe));
}

TEST(LinuxVpnProbe, TheListingKeepsTheInterfacesUpUnderTheirFriendlyNames) {
    // After the two names come the up flag and the loopback flag. Of the four, lo is dropped as
    // loopback and tun0 as down, which leaves wg0 and eth0 in their listed order.
    const QList<wire::HostInterface> listed{
        {"lo", "", true, true, addresses({"127.0.0.1"})},
        {"wg0", "WireGuard Tunnel", true, false, addresses({"10.0.0.2", "fe80::1%wg0"})},
        {"tun0", "", false, false, addresses({"10.8.0.6"})},
        {"eth0", "", true, false, addresses({"192.168.1.20"})},
    };
    const QList<NetworkInterfaceEntry> probed = probedInterfaces(listed);
    ASSERT_EQ(probed.size(), 2);
    // The friendly name is preferred and the system name fills in when it is empty, as for eth0
    // below.
    EXPECT_EQ(probed[0].name, QStringLiteral("WireGuard Tunnel"));
    EXPECT_EQ(probed[0].addresses, addresses({"10.0.0.2", "fe80::1%wg0"})) << "link-local addresses are listed too";
    EXPECT_EQ(probed[1].name, QStringLiteral("eth0"));

    // Without the network module no interface is listed: only the operating system's answer counts.
    ProbeSetup setup;
    // A null module yields an empty listing rather than an exception, so the check still completes
    // and nmcli can still decide it.
    LinuxVpnProbe probe([] { return probedInterfaces(listHostInterfaces(nullptr)); }, setup.runner);
    EXPECT_FALSE(setup.check(probe));
    setup.runner->present = {QStringLiteral("nmcli")};
    setup.runner->answers[QStringLiteral("nmcli")] = FakeRunner::output("vpn:activated\n");
    EXPECT_TRUE(setup.check(probe));
}

TEST(LinuxVpnProbe, AFailingInterfaceListingFailsTheCheck) {
    ProbeSetup setup;
    setup.listingFails = true;
    LinuxVpnProbe probe(setup.lister(), setup.runner);
    // The exception passes through the coroutine to the caller instead of becoming a false. The
    // service relies on telling these apart: on a failure it keeps its last state, while a false
    // would lift a block.
    EXPECT_THROW(runTask(probe.isVpnActive()), std::runtime_error);
}

TEST(LinuxVpnProbe, TheSystemProbeRunsOnThisMachine) {
    // Whatever the machine's network, the real probe answers without raising.
    auto probe = makeSystemVpnProbe();
    // Only the presence of an answer is checked, because the machine running the test may or may
    // not have a VPN up.
    EXPECT_TRUE(runTask(probe->isVpnActive(), 20s).has_value());
    for (const NetworkInterfaceEntry& entry : systemNetworkInterfaces())
        EXPECT_FALSE(entry.name.isEmpty());
}

TEST(QProcessRunner, RunsWithoutAShellAndWithoutBlockingTheUiThread) {
    auto runner = makeQProcessRunner();
    ASSERT_TRUE(runner->exists(QStringLiteral("echo")));
    EXPECT_FALSE(runner->exists(QStringLiteral("no-such-program-brakenvale")));

    // A shell would expand $HOME, split at the semicolon and run id. Getting the same characters
    // back shows that none was involved.
    auto echoed = runTask(runner->run(QStringLiteral("echo"), {QStringLiteral("$HOME;"), QStringLiteral("`id`")}, 5s));
    ASSERT_TRUE(echoed.has_value());
    EXPECT_TRUE(echoed->started);
    EXPECT_EQ(echoed->exitCode, 0);
    EXPECT_EQ(echoed->output, QStringLiteral("$HOME; `id`\n")) << "the arguments reach the program as they are";

    // A missing program is reported in the result, not thrown, which is what lets a probe carry on
    // with its other sources.
    auto missing = runTask(runner->run(QStringLiteral("no-such-program-brakenvale"), {}, 5s));
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->started);
    EXPECT_FALSE(missing->error.isEmpty());

    // A program that outlives its limit is killed; meanwhile the UI thread keeps running.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // The timer fires only while the event loop runs, so its ticks show that waiting for the child
    // did not block this thread.
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    // The program would run for a minute: ending far sooner than that is the limit's doing, by
    // any margin a busy machine adds; the UI thread's timer ticked while it ran.
    auto slow = runTask(runner->run(QStringLiteral("sleep"), {QStringLiteral("60")}, 300ms), 30s);
    ASSERT_TRUE(slow.has_value());
    // A killed program is reported like one that never started, so its partial output cannot be
    // taken for an answer.
    EXPECT_FALSE(slow->started);
    EXPECT_LT(clock.elapsed(), 30000);
    // About 30 ticks fit into 300 ms at 10 ms each; asking for two leaves room for a very busy
    // machine.
    EXPECT_GE(ticks, 2);
}

// ---------------------------------------------------------------------------------------------
// The service.

class FakeProbe : public QObject, public VpnProbe {
    Q_OBJECT
public:
    bool active = false;
    bool fails = false;
    bool holds = false; // the check waits until release()
    // Counted on entry, so held and failing checks are included.
    int checks = 0;

    QCoro::Task<bool> isVpnActive() override {
        ++checks;
        // The hold is looked at once, on entry, while fails and active are read after the release,
        // so a test can still change the outcome of a waiting check. Without a hold the task
        // finishes without suspending.
        if (holds)
            co_await qCoro(this, &FakeProbe::released);
        if (fails)
            throw std::runtime_error("interfaces cannot be listed");
        co_return bool(active);
    }
    // The signal is not remembered: a release sent before a check is waiting has no effect on it.
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

class FakeVpnConnectivity : public ConnectivitySource {
    Q_OBJECT
public:
    QList<ConnectionKind> kinds{ConnectionKind::wifi};
    QList<ConnectionKind> current() const override { return kinds; }
    void report(QList<ConnectionKind> now) {
        // Stored before the signal goes out, so a slot that calls current() sees the same kinds as
        // the signal carries. Equal reports are sent too, which leaves the filtering to the
        // service.
        kinds = now;
        Q_EMIT changed(now);
    }
};

class FakeLifecycle : public LifecycleSource {
    Q_OBJECT
public:
    // Nothing is stored; a state reaches just those connected at that moment.
    void enter(AppLifecycleState state) { Q_EMIT stateChanged(state); }
};

TEST(DeviceSecurityState, HeadlineMessagesAndEquality) {
    const DeviceSecurityState clear;
    EXPECT_FALSE(clear.isBlocked());
    EXPECT_TRUE(clear.headline().isEmpty());
    EXPECT_TRUE(clear.messages().isEmpty());
    const DeviceSecurityState vpn({DeviceSecurityThreat::vpn});
    EXPECT_TRUE(vpn.isBlocked());
    EXPECT_EQ(vpn.headline(), QStringLiteral("VPN detected"));
    EXPECT_EQ(vpn.messages(), QStringList{QStringLiteral("Turn off your VPN to continue.")});
    // Equality compares the threats and not the object, which is what lets the service recognise
    // that nothing has changed.
    EXPECT_EQ(vpn, DeviceSecurityState({DeviceSecurityThreat::vpn}));
    EXPECT_NE(vpn, clear);
}

class DeviceSecurityServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeProbe> probe = std::make_shared<FakeProbe>();
    FakeVpnConnectivity connectivity;
};

TEST_F(DeviceSecurityServiceTest, ChecksAtStartOnEveryTickAndOnConnectivityChanges) {
    // With an hour between polls no tick falls within the test, so each count below comes from an
    // explicit step.
    DeviceSecurityService service(probe, &connectivity, 1h);
    ASSERT_TRUE(runTask(service.recheck()));
    EXPECT_EQ(probe->checks, 0) << "recheck before start does nothing";

    service.start();
    // The check begins inside start() itself, with no turn of the event loop needed.
    EXPECT_EQ(probe->checks, 1);
    service.start();
    EXPECT_EQ(probe->checks, 1) << "a second start does nothing";

    // The fake starts on wifi, so even the first report after start is no change: the service
    // compares it with the kinds it began with.
    connectivity.report({ConnectionKind::wifi});
    EXPECT_EQ(probe->checks, 1) << "a report equal to the one before is ignored";
    connectivity.report({ConnectionKind::ethernet});
    EXPECT_EQ(probe->checks, 2);
    connectivity.report({ConnectionKind::ethernet});
    EXPECT_EQ(probe->checks, 2);

    ASSERT_TRUE(runTask(service.recheck()));
    EXPECT_EQ(probe->checks, 3);

    // A second service shares the probe and its count. Its start makes 4 and two polls make 6,
    // while the first service's hour-long interval adds nothing.
    DeviceSecurityService polled(probe, &connectivity, 20ms);
    polled.start();
    EXPECT_TRUE(waitUntil([&] { return probe->checks >= 6; }, 2s));
}

TEST_F(DeviceSecurityServiceTest, PublishesEachTransitionOnce) {
    DeviceSecurityService service(probe, &connectivity, 1h);
    QList<DeviceSecurityState> published;
    QObject::connect(&service, &DeviceSecurityService::stateChanged,
                     [&](const DeviceSecurityState& state) { published.append(state); });
    service.start();
    EXPECT_TRUE(published.isEmpty()) << "no threat at start: nothing changed";

    probe->active = true;
    ASSERT_TRUE(runTask(service.recheck()));
    // The second recheck finds the same threat again, and the list must still hold one entry.
    ASSERT_TRUE(runTask(service.recheck()));
    ASSERT_EQ(published.size(), 1);
    EXPECT_TRUE(published[0].isBlocked());
    EXPECT_TRUE(service.state().isBlocked());

    // A failing check keeps the last state.
    probe->fails = true;
    // The recheck completes normally although the probe throws, so callers need not handle a
    // failing probe.
    ASSERT_TRUE(runTask(service.recheck()));
    EXPECT_TRUE(service.state().isBlocked());
    // The in-flight mark must be cleared on failure as well; if it stayed set, later checks would
    // be dropped and the block could never lift.
    EXPECT_FALSE(service.isCheckInFlight());

    probe->fails = false;
    probe->active = false;
    ASSERT_TRUE(runTask(service.recheck()));
    ASSERT_EQ(published.size(), 2);
    EXPECT_FALSE(published[1].isBlocked());
}

TEST_F(DeviceSecurityServiceTest, OneCheckAtATimeAndTicksDuringACheckAreDropped) {
    DeviceSecurityService service(probe, &connectivity, 10ms);
    // Set before start(), because the check begins within that call and reads the flag at once.
    probe->holds = true;
    probe->active = true;
    service.start();
    EXPECT_TRUE(service.isCheckInFlight());
    bool recheckDone = false;
    auto tracking = [&]() -> QCoro::Task<> {
        co_await service.recheck();
        recheckDone = true;
    }();
    // A real change of connection, which would normally cause a check, is dropped like the ticks
    // while one is running.
    connectivity.report({ConnectionKind::mobile});
    // At 10 ms per poll about eight ticks pass here, and the count still has to be 1.
    QTest::qWait(80); // several poll ticks pass while the check hangs
    EXPECT_EQ(probe->checks, 1);
    EXPECT_TRUE(recheckDone) << "a recheck during a check returns at once";

    // The hold goes first: if it were still set at the release, the next poll would hang again and
    // the count could stall.
    probe->holds = false;
    probe->release();
    ASSERT_TRUE(waitUntil([&] { return service.state().isBlocked(); }, 2s));
    EXPECT_TRUE(waitUntil([&] { return probe->checks > 1; }, 2s)) << "polling goes on after the check";
}

// ---------------------------------------------------------------------------------------------
// The gate on a real (offscreen) window, driven with QTest input.

class DeviceSecurityGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("Buy"), &window);
        edit = new QLineEdit(&window);
        layout->addWidget(button);
        layout->addWidget(edit);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), &window);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts; });
        action = new QAction(&window);
        action->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
        // An action's shortcut works only once the action is added to a widget, so without this
        // line the zero counts under a block would prove nothing.
        window.addAction(action);
        QObject::connect(action, &QAction::triggered, [this] { ++actions; });

        // Not started here: the gate does that, and tests set the probe's answer beforehand to
        // choose what the first check finds.
        service = std::make_unique<DeviceSecurityService>(probe, &connectivity, 1h);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Shortcuts fire only in the active window, so the window has to be active before a test
        // sends keys.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // One unblocked pass adds two clicks (mouse and space), the text ab, one shortcut and one
    // action. The counters are not reset, so the tests compare running totals.
    void useTheWindow() {
        QTest::mouseClick(button, Qt::LeftButton);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_J, Qt::ControlModifier);
        QTest::keyClick(button, Qt::Key_Space); // a focused push button clicks on space
    }

    // Members are destroyed in reverse order: the window goes before the service, lifecycle and
    // connectivity that a gate on it uses. Keep the window declared after them.
    std::shared_ptr<FakeProbe> probe = std::make_shared<FakeProbe>();
    FakeVpnConnectivity connectivity;
    FakeLifecycle lifecycle;
    std::unique_ptr<DeviceSecurityService> service;
    QWidget window;
    // These four are children of the window, which deletes them.
    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
    QShortcut* shortcut = nullptr;
    QAction* action = nullptr;
    int clicks = 0;
    int shortcuts = 0;
    int actions = 0;
};

TEST_F(DeviceSecurityGateTest, WithoutAVpnEverythingReachesTheWindow) {
    auto* gate = new DeviceSecurityGate(window, service.get(), &lifecycle);
    EXPECT_TRUE(service->isStarted()) << "the gate starts the service";
    // The gate has started a check; waiting for it to end makes the result below its answer and
    // not the state before it.
    ASSERT_TRUE(waitUntil([&] { return !service->isCheckInFlight(); }));
    EXPECT_FALSE(gate->isBlocking());
    EXPECT_FALSE(gate->overlay()->isVisible());
    button->setFocus();
    useTheWindow();
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(shortcuts, 1);
    EXPECT_EQ(actions, 1);
}

TEST_F(DeviceSecurityGateTest, AVpnBlocksClicksKeysShortcutsAndScrollingUntilItGoes) {
    probe->active = true;
    auto* gate = new DeviceSecurityGate(window, service.get(), &lifecycle);
    ASSERT_TRUE(waitUntil([&] { return gate->isBlocking(); }));
    VpnBlockOverlay* overlay = gate->overlay();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), window.rect());
    EXPECT_EQ(overlay->headlineText(), QStringLiteral("VPN detected"));
    EXPECT_EQ(overlay->messageLines(), QStringList{QStringLiteral("• Turn off your VPN to continue.")});
    EXPECT_LE(overlay->card()->width(), VpnBlockOverlay::maxCardWidth);
    // Asks the window which child lies topmost at the middle of the button; it may be the overlay
    // itself or something inside it, such as the card.
    QWidget* onTop = window.childAt(button->geometry().center());
    EXPECT_TRUE(onTop == overlay || overlay->isAncestorOf(onTop)) << "the block screen is on top";

    // These events are sent straight to the button and the edit field, past whatever covers them.
    // The gate must therefore stop the events themselves; lying on top is not enough.
    useTheWindow();
    // The same spot clicked through the window, as a user's pointer would reach it.
    QTest::mouseClick(&window, Qt::LeftButton, {}, button->geometry().center());
    QWheelEvent wheel(QPointF(10, 10), window.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_TRUE(QApplication::sendEvent(edit, &wheel)) << "the scroll is taken by the gate";
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(shortcuts, 0);
    EXPECT_EQ(actions, 0);

    // No back action removes it.
    QTest::keyClick(overlay, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::mouseClick(overlay, Qt::LeftButton);
    EXPECT_TRUE(overlay->isVisible());

    // A widget added later does not cover the block screen.
    auto* late = new QPushButton(QStringLiteral("Late"), &window);
    late->show();
    QApplication::processEvents();
    // Qt keeps sibling widgets in stacking order with the topmost last, so a new child would
    // normally end up above the overlay; the gate has to raise the overlay again.
    EXPECT_EQ(window.children().last(), overlay);

    // A dialog of the window is blocked too.
    QDialog dialog(&window);
    // A dialog is a window of its own, which the overlay cannot cover, so its input must be
    // stopped by the gate's handling of events.
    auto* inDialog = new QLineEdit(&dialog);
    dialog.show();
    QTest::keyClicks(inDialog, QStringLiteral("zz"));
    EXPECT_TRUE(inDialog->text().isEmpty());
    dialog.hide();

    // The window is resized: the block screen follows.
    window.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(overlay->geometry(), window.rect());

    // The VPN goes: the next check lifts the block without any action.
    probe->active = false;
    // The unblocking happens within the recheck, so the state can be read right after it without
    // waiting.
    ASSERT_TRUE(runTask(service->recheck()));
    EXPECT_FALSE(gate->isBlocking());
    EXPECT_FALSE(overlay->isVisible());
    // Showing the dialog may have moved the activation, and the shortcuts below need this window
    // active.
    QApplication::setActiveWindow(&window);
    button->setFocus();
    useTheWindow();
    // The totals equal exactly one pass, so nothing sent during the block was queued and delivered
    // later.
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(shortcuts, 1);
    EXPECT_EQ(actions, 1);
}

TEST_F(DeviceSecurityGateTest, ReturningToTheForegroundRechecks) {
    auto* gate = new DeviceSecurityGate(window, service.get(), &lifecycle);
    ASSERT_TRUE(waitUntil([&] { return !service->isCheckInFlight(); }));
    // Taken after the first check has ended, since a recheck during a running check would be
    // dropped and the count would not move.
    const int before = probe->checks;
    probe->active = true;
    lifecycle.enter(AppLifecycleState::inactive);
    // Leaving the foreground must not cause a check; returning causes exactly one.
    EXPECT_EQ(probe->checks, before);
    lifecycle.enter(AppLifecycleState::resumed);
    EXPECT_EQ(probe->checks, before + 1);
    ASSERT_TRUE(waitUntil([&] { return gate->isBlocking(); }));
}

TEST_F(DeviceSecurityGateTest, WithoutAServiceTheGateNeverBlocks) {
    auto* gate = new DeviceSecurityGate(window, nullptr, &lifecycle);
    // With no service there is nothing to recheck, and the return to the foreground must pass
    // without effect.
    lifecycle.enter(AppLifecycleState::resumed);
    QApplication::processEvents();
    EXPECT_FALSE(gate->isBlocking());
    button->setFocus();
    useTheWindow();
    // The two clicks show that input still reaches the window with the gate installed.
    EXPECT_EQ(clicks, 2);
}

} // namespace
} // namespace brakenvale::test

#include "vpn_gate_test.moc"
