/*
 * Checks the address parser and interface listing that the loadable network module provides, using
 * Qt's own answers as the reference for the listing. The tests first make sure that the module's
 * function table is filled, then go through readHostAddress and listHostInterfaces. The last test
 * passes a null table to show what callers get when the module is absent.
 */
#include "core/network/host_network.h"

#include "tests/support/gtest_qt_printers.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using wire::AddressProtocol;

// A missing module is reported here with its load failure, but the test is not stopped, since a
// fatal gtest assertion cannot be used in a function that returns a value. The caller gets an
// empty table instead, whose null function pointers trip its own ASSERT_NE.
const wire::Functions& loadedModule() {
    const wire::Functions* module = wire::networkFunctions();
    EXPECT_NE(module, nullptr) << wire::networkModuleFailure().toStdString();
    // Static, so that the returned reference stays valid after the call.
    static const wire::Functions none{};
    return module ? *module : none;
}

TEST(HostNetwork, AddressTextsReadAsTheirKind) {
    ASSERT_NE(loadedModule().host.parseAddress, nullptr);
    struct Case {
        const char* text;
        bool valid;
        AddressProtocol protocol;
        const char* written;
        bool loopback;
        bool linkLocal;
    };
    const Case cases[] = {
        {"10.0.0.2", true, AddressProtocol::ipv4, "10.0.0.2", false, false},
        {"127.0.0.1", true, AddressProtocol::ipv4, "127.0.0.1", true, false},
        {"127.9.9.9", true, AddressProtocol::ipv4, "127.9.9.9", true, false},
        {"169.254.3.4", true, AddressProtocol::ipv4, "169.254.3.4", false, true},
        {"::1", true, AddressProtocol::ipv6, "::1", true, false},
        {"FE80::ABCD%eth0", true, AddressProtocol::ipv6, "fe80::abcd%eth0", false, true},
        {"2001:db8::5", true, AddressProtocol::ipv6, "2001:db8::5", false, false},
        {"", false, AddressProtocol::unknown, "", false, false},
        {" 10.0.0.1\t", true, AddressProtocol::ipv4, "10.0.0.1", false, false},
        {"1.2.3.256", false, AddressProtocol::unknown, "", false, false},
        {"not-an-address", false, AddressProtocol::unknown, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const wire::HostAddress read = readHostAddress(QString::fromLatin1(c.text));
        EXPECT_EQ(read.valid, c.valid);
        EXPECT_EQ(read.protocol, c.protocol);
        EXPECT_EQ(read.text, QString::fromLatin1(c.written));
        EXPECT_EQ(read.loopback, c.loopback);
        EXPECT_EQ(read.linkLocal, c.linkLocal);
    }
}

// Whatever this machine's interfaces are, the module lists them as Qt does, in the same order.
TEST(HostNetwork, TheInterfacesAreThePlatformsInItsOrder) {
    ASSERT_NE(loadedModule().host.interfaces, nullptr);
    const Result<QList<wire::HostInterface>> listed = listHostInterfaces();
    ASSERT_TRUE(listed.isOk()) << listed.failure().message().toStdString();
    const QList<QNetworkInterface> platform = QNetworkInterface::allInterfaces();
    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(listed.value().size(), platform.size());
    for (qsizetype i = 0; i < platform.size(); ++i) {
        const wire::HostInterface& plain = listed.value()[i];
        const QNetworkInterface& qt = platform[i];
        SCOPED_TRACE(qt.name().toStdString());
        EXPECT_EQ(plain.name, qt.name());
        EXPECT_EQ(plain.humanReadableName, qt.humanReadableName());
        EXPECT_EQ(plain.up, qt.flags().testFlag(QNetworkInterface::IsUp));
        EXPECT_EQ(plain.loopback, qt.flags().testFlag(QNetworkInterface::IsLoopBack));
        const QList<QNetworkAddressEntry> entries = qt.addressEntries();
        ASSERT_EQ(plain.addresses.size(), entries.size());
        for (qsizetype a = 0; a < entries.size(); ++a) {
            const QHostAddress ip = entries[a].ip();
            EXPECT_EQ(plain.addresses[a].text, ip.toString());
            // Compared as numbers, so AddressProtocol has to keep Qt's values, such as 0 for IPv4
            // and 1 for IPv6.
            EXPECT_EQ(static_cast<int>(plain.addresses[a].protocol), static_cast<int>(ip.protocol()));
            EXPECT_EQ(plain.addresses[a].loopback, ip.isLoopback());
            EXPECT_EQ(plain.addresses[a].linkLocal, ip.isLinkLocal());
        }
    }
}

TEST(HostNetwork, WithoutTheModuleNothingIsReadAndTheListingSaysWhy) {
    // Parsing has no error channel: without a module, even a well-formed address gives a default
    // HostAddress.
    EXPECT_EQ(readHostAddress(QStringLiteral("10.0.0.1"), nullptr), wire::HostAddress{});
    const Result<QList<wire::HostInterface>> listed = listHostInterfaces(nullptr);
    ASSERT_TRUE(listed.isFailure());
    // Just the beginning of the message is fixed, which leaves room for a reason after it.
    EXPECT_TRUE(listed.failure().message().startsWith(
        QStringLiteral("The network interfaces cannot be listed: the network module did not load")))
        << listed.failure().message().toStdString();
}

} // namespace
} // namespace brakenvale
