/*
 * Runs logo avatars against a local sandbox server to follow a logo from address to pixels. An
 * avatar resolves its address against the API base, asks the shared image cache for the picture
 * and shows a placeholder until it arrives. The server gives each route its own colour and records
 * requests, so the tests can tell which picture was drawn and how often it was fetched. Loading is
 * asynchronous, so results are awaited with waitUntil rather than read straight after
 * construction.
 */
#include "core/widgets/common/server_logo_avatar_widget.h"

#include "core/network/http_network.h"
#include "core/widgets/common/network_image_cache.h"

#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::waitUntil;

// Encodes a plain 6x6 picture in memory. The format is named explicitly because a buffer has no
// file extension to take it from.
QByteArray pngBytes(const QColor& color) {
    QImage picture(6, 6, QImage::Format_ARGB32);
    picture.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

sandbox::SandboxReply png(const QColor& color) {
    sandbox::SandboxReply reply;
    reply.body = pngBytes(color);
    reply.contentType = "image/png";
    return reply;
}

class ServerLogoAvatarWidgetTest : public test::SandboxFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first, since the routes below are added to its server.
        SandboxFixture::SetUp();
        // The pictures take the places the server serves its pictures from (open to anyone),
        // each file a case of its own.
        server().addRoute(QStringLiteral("GET"), QStringLiteral("/logos/{file}"), [](const sandbox::SandboxRequest& r) {
            const QString file = r.params.value(QStringLiteral("file"));
            if (file == u"logo.png")
                return png(Qt::red);
            // The reply succeeds and claims to be a PNG, so the failure comes from decoding the
            // body and not from the request.
            if (file == u"garbage.png") {
                sandbox::SandboxReply reply;
                reply.body = "not a picture";
                reply.contentType = "image/png";
                return reply;
            }
            if (file == u"slow.png") {
                auto reply = png(Qt::green);
                // The delay leaves time to change an avatar's address while this reply is still on
                // its way.
                reply.delayMs = 50;
                return reply;
            }
            return sandbox::SandboxReply::error(404, QStringLiteral("no"));
        });
        // Any name under this path is answered in blue, so a blue pixel proves that the request
        // came through the uploads route.
        server().addRoute(QStringLiteral("GET"), QStringLiteral("/uploads/logos/{name}"),
                          [](const sandbox::SandboxRequest&) { return png(Qt::blue); });
    }

    QString base() const { return baseUrl().toString(); }
    ServerLogoAvatarWidget::Options logo(const QString& address) const {
        return {.logo = address, .apiBase = base(), .size = 18, .radius = std::nullopt};
    }
    int fetches(const QString& path) { return int(server().captured(path).size()); }

    // The cache keeps a pointer to the network, so the network is declared first: it is built
    // before the cache and destroyed after it.
    HttpNetwork network;
    NetworkImageCache cache{&network};
};

TEST_F(ServerLogoAvatarWidgetTest, LoadsTheLogoOnceAndSharesItWithEveryAvatar) {
    ServerLogoAvatarWidget::prefetch(&cache, QStringLiteral("/logos/logo.png"), base());
    // The prefetch used a leading slash and this address has none. Both must resolve to the same
    // URL, or the single fetch expected at the end would become two.
    ServerLogoAvatarWidget first(&cache, logo(QStringLiteral("logos/logo.png")));
    EXPECT_EQ(first.objectName(), QStringLiteral("server_logo_avatar"));
    EXPECT_EQ(first.size(), QSize(18, 18));
    EXPECT_FALSE(first.showsImage()); // the placeholder while it loads
    ASSERT_TRUE(waitUntil([&] { return first.showsImage(); }));
    EXPECT_EQ(first.grab().toImage().pixelColor(9, 9), QColor(Qt::red));

    ServerLogoAvatarWidget second(&cache, logo(QStringLiteral("/logos/logo.png")));
    EXPECT_TRUE(second.showsImage()); // drawn at once from the cache
    EXPECT_EQ(fetches(QStringLiteral("/logos/logo.png")), 1);
}

TEST_F(ServerLogoAvatarWidgetTest, UploadsLoadFromTheApiHostWhateverHostTheAddressNames) {
    // Names under .invalid are reserved and do not resolve, so the picture can appear only if the
    // host was replaced by the API's.
    ServerLogoAvatarWidget avatar(&cache, logo(QStringLiteral("http://elsewhere.invalid/uploads/logos/blue.png")));
    ASSERT_TRUE(avatar.url());
    EXPECT_TRUE(avatar.url()->startsWith(base()));
    ASSERT_TRUE(waitUntil([&] { return avatar.showsImage(); }));
    EXPECT_EQ(avatar.grab().toImage().pixelColor(9, 9), QColor(Qt::blue));
}

TEST_F(ServerLogoAvatarWidgetTest, FailuresShowThePlaceholderAndAreNotAskedForAgain) {
    struct Case {
        QString logo;
        QString apiBase;
    } const cases[] = {
        {QStringLiteral("/logos/missing.png"), base()},
        {QStringLiteral("/logos/garbage.png"), base()},
        {QStringLiteral("/uploads/a.png"), QString()},            // no base: a bare path
        {QStringLiteral("ftp://files.invalid/logo.png"), base()}, // not a web address
        {QStringLiteral("file:///etc/passwd"), base()},           // never read from disk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logo.toStdString());
        // A new spy for each case starts at zero, so a count of one belongs to this address alone.
        QSignalSpy failed(&cache, &NetworkImageCache::imageFailed);
        ServerLogoAvatarWidget avatar(&cache,
                                      {.logo = c.logo, .apiBase = c.apiBase, .size = 22, .radius = std::nullopt});
        // An address that cannot be loaded still yields a URL; the cache is what turns it down and
        // reports the failure.
        ASSERT_TRUE(avatar.url());
        EXPECT_EQ(failed.count(), 0); // reported after the call, never from inside it
        ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
        EXPECT_FALSE(avatar.showsImage());
        EXPECT_FALSE(avatar.grab().isNull());
    }
    EXPECT_EQ(fetches(QStringLiteral("/logos/missing.png")), 1);
    // Drawn again (another avatar, a cell painted again): the failed address is neither fetched
    // nor reported again, so a page repainting on a failure does not ask for it in a loop.
    for (const QString& failedLogo : {QStringLiteral("/logos/missing.png"), QStringLiteral("/logos/garbage.png"),
                                      QStringLiteral("ftp://files.invalid/logo.png")}) {
        SCOPED_TRACE(failedLogo.toStdString());
        QSignalSpy failed(&cache, &NetworkImageCache::imageFailed);
        ServerLogoAvatarWidget again(&cache, logo(failedLogo));
        ASSERT_TRUE(again.url());
        EXPECT_FALSE(cache.isLoading(*again.url()));
        // A failure is reported through the event loop, so one pass gives a repeated report the
        // chance to arrive before the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(failed.count(), 0);
        EXPECT_FALSE(again.showsImage());
    }
    EXPECT_EQ(fetches(QStringLiteral("/logos/missing.png")), 1);
    EXPECT_EQ(fetches(QStringLiteral("/logos/garbage.png")), 1);
}

TEST_F(ServerLogoAvatarWidgetTest, WithoutALogoShowsThePlaceholderAndFetchesNothing) {
    QSignalSpy failed(&cache, &NetworkImageCache::imageFailed);
    // A logo of nothing but spaces counts as no logo. The radius of 0 keeps the corners square, so
    // the pixel at (0, 0) belongs to the placeholder.
    ServerLogoAvatarWidget avatar(&cache, {.logo = QStringLiteral("   "), .apiBase = base(), .size = 18, .radius = 0});
    ServerLogoAvatarWidget::prefetch(&cache, std::nullopt, base());
    EXPECT_FALSE(avatar.url());
    const QImage drawn = avatar.grab().toImage();
    EXPECT_NE(drawn.pixelColor(0, 0).alpha(), 0); // the tinted square with its border
    ServerLogoAvatarWidget nothing(nullptr, logo(QStringLiteral("/logos/logo.png"))); // no cache: no crash
    EXPECT_FALSE(nothing.showsImage());
    // The server saw no request at all, which covers the blank logo, the prefetch without a logo
    // and the avatar without a cache.
    EXPECT_TRUE(server().captured().isEmpty());
    EXPECT_EQ(failed.count(), 0);
}

TEST_F(ServerLogoAvatarWidgetTest, ANewAddressReplacesThePictureAndLateRepliesOfTheOldOneAreIgnored) {
    ServerLogoAvatarWidget avatar(&cache, logo(QStringLiteral("/logos/logo.png")));
    ASSERT_TRUE(waitUntil([&] { return avatar.showsImage(); }));
    avatar.setLogo(QStringLiteral("/logos/slow.png"));
    // The old picture has to go as soon as the address changes, before the new one has loaded.
    EXPECT_FALSE(avatar.showsImage()); // not the old picture under the new address
    avatar.setLogo(QStringLiteral("/uploads/logos/blue.png"));
    // Waiting for the slow picture to reach the cache makes sure its late reply has come in before
    // the colour is read. The avatar has moved on by then, so the centre must be blue; green would
    // mean the old address's reply was drawn.
    ASSERT_TRUE(waitUntil([&] { return cache.image(base() + QStringLiteral("/logos/slow.png")).has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return avatar.showsImage(); }));
    EXPECT_EQ(avatar.grab().toImage().pixelColor(9, 9), QColor(Qt::blue));
}

} // namespace
} // namespace brakenvale
