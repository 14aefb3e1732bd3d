/*
 * Checks the headers the request layer builds, with the token refresh they may set off first, and
 * the device identity drawn from platform values, the session store and the token. The header
 * tests run against the sandbox through the fixture, steering the layer by its store and clock.
 * The identity tests need no server: they build a DeviceIdentity over a FakePlatform and, where
 * something is stored, a memory store.
 */
#include "core/network/host_network.h"
#include "tests/core/request/request_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using sandbox::TestBody;

class RequestHeadersTest : public RequestLayerFixture {};

TEST_F(RequestHeadersTest, WithoutATokenTheSixStandardHeadersGoOut) {
    const auto headers = runTask(layer().headers().header());
    ASSERT_TRUE(headers);
    const ApiHeaders expected{{"content-type", "application/json"},
                              {"Accept", "application/json"},
                              {"deviceType", "windows"},
                              {"version", "1.4"},
                              {"deviceId", ""},
                              {"deviceToken", "xxxx"}};
    // The whole set is compared, so an extra header such as Authorization fails here just as a
    // missing one does.
    EXPECT_EQ(*headers, expected);
}

TEST_F(RequestHeadersTest, AStoredNullTokenCountsAsMissingAndIsRefreshedFirst) {
    // The expiry stored along with it is an hour ahead, so it is the text "null" and not the time
    // that sets off the refresh.
    signInHolding(QStringLiteral("null"));
    const auto refreshed = runTask(layer().headers().header());
    // The store is read after the call, so the header has to carry the token the refresh brought
    // and not the one held before it.
    EXPECT_EQ(refreshed->value("Authorization"),
              QStringLiteral("Bearer ") + store.read(SessionKeys::authToken).value_or(QString()));
    EXPECT_NE(store.read(SessionKeys::authToken), QStringLiteral("null"));
    EXPECT_EQ(controls().refreshRequestCount(), 1);

    signInHolding(QStringLiteral("null"));
    // With the refresh answered 503 no token is gained, and the header is then left out altogether
    // instead of going out as "Bearer null".
    controls().answer("POST", sandbox::TestControls::kRefreshPath, 503, TestBody::json);
    const auto failed = runTask(layer().headers().header());
    EXPECT_FALSE(failed->contains("Authorization"));
}

TEST_F(RequestHeadersTest, DisabledTokenSendsNoAuthorizationAndNoRefresh) {
    signInHolding(QStringLiteral("null"));
    // The first argument leaves the token out, and with it the refresh that the stored "null"
    // would otherwise set off.
    const auto headers = runTask(layer().headers().header(true));
    EXPECT_FALSE(headers->contains("Authorization"));
    EXPECT_EQ(controls().refreshRequestCount(), 0);

    signInHolding(QStringLiteral("held-token"));
    // Ten seconds lie within the 120 in which a token is normally refreshed before a request; the
    // second argument holds that refresh back, and the token goes out as it is held.
    store.set(SessionKeys::tokenExpiresAt, now.addSecs(10).toString(Qt::ISODate));
    const auto held = runTask(layer().headers().header(false, true));
    EXPECT_EQ(held->value("authorization"), QStringLiteral("Bearer held-token"));
    EXPECT_EQ(controls().refreshRequestCount(), 0);
}

// The platform's answers as plain fields, so that a test sets just the ones it is about. Only the
// host name is filled from the start, which lets the fallback to it be tested without setting
// anything.
struct FakePlatform final : DevicePlatform {
    QString id;
    QString product;
    QString host = QStringLiteral("host-1");
    QList<NetworkInterfaceAddresses> interfaces;
    QString machineId() const override { return id; }
    QString productName() const override { return product; }
    QString hostName() const override { return host; }
    QList<NetworkInterfaceAddresses> ipv4Interfaces() const override { return interfaces; }
};

// The platform comes by value and the copy is moved into an object the identity owns, so a test
// may go on using its own. The store is only borrowed: it must outlive the identity, and it may be
// null.
DeviceIdentity identity(SessionValueStore* store, FakePlatform platform) {
    return DeviceIdentity(store, std::make_unique<FakePlatform>(std::move(platform)));
}

TEST(DeviceIdentityTest, AMachineWithoutAnIdKeepsItsFirstStoredId) {
    MemorySessionValueStore store;
    FakePlatform first;
    first.product = QStringLiteral("  Box One ");
    // Without a machine id the id is made of "windows-" and the trimmed product name, "  Box One "
    // giving "windows-Box One", and it is written to the store.
    const auto details = runTask(identity(&store, first).resolveLoginDeviceInfo());
    EXPECT_EQ(details->deviceId, QStringLiteral("windows-Box One"));
    EXPECT_EQ(details->model, QStringLiteral("Box One"));
    EXPECT_EQ(store.read(SessionKeys::deviceId), QStringLiteral("windows-Box One"));

    FakePlatform renamed;
    renamed.product = QStringLiteral("Box Two");
    // The stored id goes before the new product name, so a renamed machine stays the same device
    // to the server.
    EXPECT_EQ(runTask(identity(&store, renamed).resolveLoginDeviceInfo())->deviceId, QStringLiteral("windows-Box One"));

    MemorySessionValueStore other;
    FakePlatform withId;
    withId.id = QStringLiteral(" abc123 ");
    EXPECT_EQ(runTask(identity(&other, withId).resolveLoginDeviceInfo())->deviceId, QStringLiteral("abc123"));
    // A machine id is trimmed and used without a prefix. It is not stored, since the platform can
    // give it again at the next start.
    EXPECT_TRUE(other.values().isEmpty());

    FakePlatform noProduct;
    // With neither an id nor a product the host name serves for both the model and the id, and a
    // missing store does not stop the details from being filled.
    const auto fromHost = runTask(identity(nullptr, noProduct).resolveLoginDeviceInfo());
    EXPECT_EQ(fromHost->model, QStringLiteral("host-1"));
    EXPECT_EQ(fromHost->toJson().value("device_type").toString(), QStringLiteral("windows"));
    EXPECT_EQ(fromHost->toApiHeaders().value("X-Device-Id"), QStringLiteral("windows-host-1"));
}

TEST(DeviceIdentityTest, EverySignInSendsTheSameFilledDetails) {
    MemorySessionValueStore store;
    FakePlatform platform;
    platform.product = QStringLiteral("Box One");
    // One identity serves all the calls below, where the test above makes a new one for each, so
    // details that were emptied or changed by the first call would show in the later ones.
    DeviceIdentity device = identity(&store, platform);
    const auto first = runTask(device.resolveLoginDeviceInfo());
    ASSERT_TRUE(first);
    for (int signIn = 0; signIn < 3; ++signIn) {
        SCOPED_TRACE(signIn);
        const auto later = runTask(device.resolveLoginDeviceInfo());
        ASSERT_TRUE(later);
        EXPECT_EQ(later->deviceId, QStringLiteral("windows-Box One"));
        EXPECT_EQ(later->model, QStringLiteral("Box One"));
        EXPECT_EQ(later->toJson(), first->toJson());
        EXPECT_EQ(later->toJson().value("device_type").toString(), QStringLiteral("windows"));
        EXPECT_EQ(later->toApiHeaders().value("X-Device-Id"), QStringLiteral("windows-Box One"));
    }
}

TEST(DeviceIdentityTest, LocalAddressPrefersNamedInterfacesInPlatformOrder) {
    struct Case {
        const char* name;
        QList<NetworkInterfaceAddresses> interfaces;
        QString expected;
    };
    // In the first case vEthernet and eth0 both count as named interfaces and the earlier one
    // gives the address, while docker0 is passed over although it is listed first. Without a named
    // interface another one serves, as tun0 does. Loopback, link-local (169.254) and blank
    // addresses are skipped, and when nothing else is left the result is empty.
    const QList<Case> cases{
        {"first eth wins",
         {{"docker0", {"172.17.0.1"}}, {"vEthernet", {"10.0.0.5"}}, {"eth0", {"192.168.1.7"}}},
         "10.0.0.5"},
        {"other as fallback", {{"lo", {"127.0.0.1"}}, {"tun0", {"10.8.0.2"}}}, "10.8.0.2"},
        {"link-local skipped", {{"wlan0", {"169.254.3.4", " ", "192.168.0.9"}}}, "192.168.0.9"},
        {"nothing usable", {{"lo", {"127.0.0.1"}}, {"eth1", {"169.254.1.1"}}}, ""},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.interfaces = c.interfaces;
        EXPECT_EQ(identity(nullptr, platform).resolveLocalIpAddress(), c.expected) << c.name;
    }
}

// The machine's listing as the system platform reads it: its IPv4 addresses only, and none
// when the listing failed (the network module did not load), so the address is empty then.
TEST(DeviceIdentityTest, TheLocalAddressComesFromTheListedIpv4Addresses) {
    const auto address = [](const char* text) { return readHostAddress(QString::fromLatin1(text)); };
    const QList<wire::HostInterface> listed{
        {"lo", "", true, true, {address("127.0.0.1"), address("::1")}},
        {"eth0", "", true, false, {address("fe80::1%eth0")}},
        {"tun0", "", true, false, {address("2001:db8::9"), address("10.8.0.2")}},
        {"wlan0", "", true, false, {address("192.168.0.9")}},
    };
    FakePlatform platform;
    platform.interfaces = ipv4InterfaceAddresses(listed);
    // An interface left without an IPv4 address is dropped whole, as eth0 is; lo and tun0 stay
    // with their IPv4 address alone.
    EXPECT_EQ(platform.interfaces, (QList<NetworkInterfaceAddresses>{
                                       {"lo", {"127.0.0.1"}}, {"tun0", {"10.8.0.2"}}, {"wlan0", {"192.168.0.9"}}}));
    // The address of wlan0 is taken although tun0 is listed before it: a named interface goes
    // before the others, and the listing's order decides only among equals.
    EXPECT_EQ(identity(nullptr, platform).resolveLocalIpAddress(), QStringLiteral("192.168.0.9"));

    platform.interfaces = ipv4InterfaceAddresses(listHostInterfaces(nullptr));
    EXPECT_TRUE(platform.interfaces.isEmpty());
    EXPECT_EQ(identity(nullptr, platform).resolveLocalIpAddress(), QString());
}

TEST(DeviceIdentityTest, CurrentSessionIsReadFromTheToken) {
    MemorySessionValueStore store;
    // The claim is padded with spaces to show that it is trimmed before it is compared: " s-7 "
    // matches "s-7" below.
    store.set(SessionKeys::authToken, makeJwt(QJsonObject{{"sid", " s-7 "}}));
    const auto device = identity(&store, FakePlatform{});
    // A blank session id is not the current session, even when a record is handed in with it.
    EXPECT_FALSE(device.isCurrentAuthSession(QStringLiteral("  "), AuthSessionRecord{"x", "d", true}));
    EXPECT_TRUE(device.isCurrentAuthSession(QStringLiteral("s-7"), std::nullopt));
    EXPECT_FALSE(device.isCurrentAuthSession(QStringLiteral("s-8"), std::nullopt));
}

} // namespace
} // namespace brakenvale::test
