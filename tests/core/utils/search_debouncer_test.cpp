/*
 * Checks when typed text turns into a search, which links may be opened and how shared image links
 * are rewritten. The debouncer runs on a timer fired by hand, so no test waits: onChanged arms the
 * timer, fire() runs what is pending, and the searches list records every text handed out. The
 * link tests put a recording opener in the platform's place, so nothing is really opened.
 */
#include "core/utils/search_debouncer.h"
#include "core/utils/url_opener.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// A timer the test fires by hand.
class ManualTimer : public DebounceTimer {
public:
    // Starting again replaces the pending call, so only the latest one can fire, as with a
    // restarted timer.
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        lastDelay = delay;
        pending = std::move(fire);
    }
    void stop() override { pending = nullptr; }
    void fire() {
        // The call is taken out and the slot cleared before it runs, so a callback that starts the
        // timer again keeps its new call. Firing with nothing pending does nothing.
        auto f = std::move(pending);
        pending = nullptr;
        if (f)
            f();
    }
    std::function<void()> pending;
    std::chrono::milliseconds lastDelay{0};
};

struct DebouncerFixture : ::testing::Test {
    DebouncerFixture() {
        auto t = std::make_unique<ManualTimer>();
        // The debouncer takes ownership of the timer, so the plain pointer is fetched before the
        // move and is valid only as long as the debouncer lives.
        timer = t.get();
        // The 2 is the shortest text searched: "ab" is, "a" is not.
        debouncer = std::make_unique<SearchInputDebouncer>(
            SearchInputDebouncer::kDefaultDelay, 2, [this](const QString& q) { searches << q; },
            std::move(t));
    }
    ManualTimer* timer;
    std::unique_ptr<SearchInputDebouncer> debouncer;
    QStringList searches;
};

TEST_F(DebouncerFixture, WaitsForAPauseAndNeverRepeats) {
    debouncer->onChanged(QStringLiteral("ab"));
    debouncer->onChanged(QStringLiteral("abc"));
    EXPECT_TRUE(searches.isEmpty());
    EXPECT_EQ(timer->lastDelay, std::chrono::milliseconds(400));
    timer->fire();
    EXPECT_EQ(searches, QStringList{QStringLiteral("abc")});
    // The added space does not make a new search, because the trimmed text equals the last one
    // searched.
    debouncer->onChanged(QStringLiteral("abc "));
    timer->fire();
    EXPECT_EQ(searches.size(), 1);
}

// Short text clears the results only after the pause, while empty text clears them without the
// timer. The four entries are "ab", empty, "ab" and empty: the second "ab" is searched again
// because a clearing came between.
TEST_F(DebouncerFixture, ShortTextClearsLaterEmptyTextClearsAtOnce) {
    debouncer->submit(QStringLiteral("ab"));
    debouncer->onChanged(QStringLiteral("a"));
    EXPECT_EQ(searches.size(), 1);
    timer->fire();
    EXPECT_EQ(searches, (QStringList{QStringLiteral("ab"), QString()}));
    debouncer->submit(QStringLiteral("ab"));
    debouncer->onChanged(QString());
    EXPECT_EQ(searches.last(), QString());
    EXPECT_EQ(searches.size(), 4);
}

TEST_F(DebouncerFixture, SubmitCancelsThePendingSearchAndResetForgets) {
    debouncer->onChanged(QStringLiteral("abc"));
    debouncer->submit(QStringLiteral("abc"));
    EXPECT_FALSE(timer->pending);
    EXPECT_EQ(searches, QStringList{QStringLiteral("abc")});
    debouncer->submit(QStringLiteral("a")); // too short: not searched, nothing cleared
    EXPECT_EQ(searches.size(), 1);
    debouncer->reset();
    // The same text is searched a second time only because reset() dropped the memory of the last
    // search.
    debouncer->submit(QStringLiteral("abc"));
    EXPECT_EQ(searches.size(), 2);
}

// Keeps each link it is asked to open, in order, and returns the answer the test has set, so a
// platform that refuses can be played too.
class RecordingOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url, LaunchMode mode) override {
        opened.append({url, mode});
        return answer;
    }
    QList<std::pair<QUrl, LaunchMode>> opened;
    bool answer = true;
};

// A refused scheme is a successful result holding false and never reaches the opener, so the count
// stays at two. Text that is no link at all is a failure instead. When the opener itself says no,
// that also comes back as false.
TEST(UrlLauncher, OpensOnlyWebAndMailLinks) {
    RecordingOpener opener;
    UrlLauncher launcher(opener);
    EXPECT_EQ(launcher.open(QStringLiteral("https://example.com/a")), Result<bool>(true));
    EXPECT_EQ(launcher.open(QStringLiteral("mailto:desk@example.com")), Result<bool>(true));
    ASSERT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(opener.opened[0].second, LaunchMode::externalApplication);
    EXPECT_EQ(opener.opened[1].second, LaunchMode::platformDefault);
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share"})
        EXPECT_EQ(launcher.open(QString::fromLatin1(refused)), Result<bool>(false)) << refused;
    EXPECT_EQ(opener.opened.size(), 2);
    EXPECT_TRUE(launcher.open(QStringLiteral("not a url")).isFailure());
    opener.answer = false;
    EXPECT_EQ(launcher.open(QStringLiteral("HTTP://example.com")), Result<bool>(false));
}

// The file id is taken from the path or from the id parameter, and both forms give the same direct
// link. Other hosts, and Drive links without a file id such as folders, come back unchanged; blank
// text becomes empty.
TEST(ImageLinks, DriveShareLinksBecomeDirectImages) {
    const QString direct = QStringLiteral("https://lh3.googleusercontent.com/d/AbC_1-x=w512");
    EXPECT_EQ(normalizeRemoteImageUrl(QStringLiteral(" https://drive.google.com/file/d/AbC_1-x/view?usp=sharing ")), direct);
    EXPECT_EQ(normalizeRemoteImageUrl(QStringLiteral("https://drive.google.com/open?id=AbC_1-x")), direct);
    EXPECT_EQ(normalizeRemoteImageUrl(QStringLiteral("https://example.com/file/d/AbC/view")),
              QStringLiteral("https://example.com/file/d/AbC/view"));
    EXPECT_EQ(normalizeRemoteImageUrl(QStringLiteral("https://drive.google.com/drive/folders/x")),
              QStringLiteral("https://drive.google.com/drive/folders/x"));
    EXPECT_EQ(normalizeRemoteImageUrl(QStringLiteral("   ")), QString());
    // An id cannot break out of the image path.
    EXPECT_EQ(normalizeRemoteImageUrl(QStringLiteral("https://drive.google.com/open?id=a%2F..%2Fb")),
              QStringLiteral("https://lh3.googleusercontent.com/d/a%2F..%2Fb=w512"));
}

} // namespace
} // namespace brakenvale
