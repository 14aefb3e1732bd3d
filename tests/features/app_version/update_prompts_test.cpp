/*
 * Drives the update and patch sheets as real widgets: it opens them on a shown window, sends mouse
 * and key events, and reads what is left on screen. The first tests open a sheet or its body
 * directly; the later ones let a listener open it from a bloc's state, fed by in-memory
 * repositories. isShowing() is static and a second update sheet is refused while one is up, so a
 * test must remove its sheet, or the window owning it, before the next one begins. Closing may
 * finish only in the event loop, hence the waits and the flushed deletions.
 */
#include "features/app_version/data/version_repository.h"
#include "features/app_version/domain/patch_prompt_store.h"
#include "features/app_version/presentation/app_update_bloc.h"
#include "features/app_version/presentation/desktop/app_bottom_sheet.h"
#include "features/app_version/presentation/desktop/app_update_prompt.h"
#include "features/app_version/presentation/desktop/patch_sheets.h"
#include "features/app_version/presentation/desktop/patch_update_listener.h"
#include "features/app_version/presentation/version_bloc.h"
#include "tests/support/run_task.h"
#include "tests/support/symbol_glyphs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// The default notes are two spaces, so a sheet built without notes of its own has to treat blank
// text as missing. The identity is a separate field and must be parsed from the version here;
// setting the version alone would leave the two out of step.
LatestAppVersion promptRelease(bool mandatory, QString url = QStringLiteral("https://dl.invalid/setup.exe"),
                         QString notes = QStringLiteral("  ")) {
    LatestAppVersion latest;
    latest.version = QStringLiteral("9.0.0");
    latest.identity = AppVersionIdentity::parse(latest.version);
    latest.mandatory = mandatory;
    latest.downloadUrl = std::move(url);
    latest.releaseNotes = std::move(notes);
    return latest;
}

// Owns the host widget by value, so child widgets, an open sheet included, are destroyed when it
// leaves scope. find() returns null if no descendant has both the name and the type, which the
// tests use to check that a control is absent.
struct Window {
    QWidget widget;
    explicit Window(QSize size = {1000, 700}) {
        widget.resize(size);
        widget.show();
    }
    template <class T = QWidget>
    T* find(const char* name) const {
        return widget.findChild<T*>(QString::fromLatin1(name));
    }
};

TEST(AppUpdateSheetTest, AnOptionalReleaseCanBeDismissedAMandatoryOneCannot) {
    for (const bool mandatory : {false, true}) {
        SCOPED_TRACE(mandatory ? "mandatory" : "optional");
        Window window;
        int closed = 0;
        QList<QUrl> opened;
        // The opener callback records the address and returns true, so pressing the button starts
        // no browser.
        AppBottomSheet* sheet = AppUpdateBottomSheet::show(
            &window.widget, promptRelease(mandatory),
            [&](const QUrl& url) {
                opened.append(url);
                return true;
            },
            [&] { ++closed; });
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->objectName(), mandatory ? QStringLiteral("app_update_bottom_sheet_mandatory")
                                                 : QStringLiteral("app_update_bottom_sheet"));
        EXPECT_FALSE(AppUpdateBottomSheet::show(&window.widget, promptRelease(mandatory), {})) << "one sheet at a time";
        // The blank notes of promptRelease() must appear as a dash and not as an empty label.
        EXPECT_EQ(window.find<QLabel>("app_update_notes")->text(), QStringLiteral("—"));
        EXPECT_EQ(window.find("app_update_close") != nullptr, !mandatory);
        EXPECT_TRUE(drawsNoSymbolGlyph(&window.widget)) << "the close mark is an icon glyph";
        EXPECT_EQ(window.find("sheet_drag_handle") != nullptr, !mandatory);
        QTest::mouseClick(window.find("app_update_now"), Qt::LeftButton);
        EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://dl.invalid/setup.exe"))});

        // Two ways to dismiss are tried one after the other: Escape, then a click near the top
        // left corner, outside the body. An optional sheet must still report its closing once, not
        // twice, and a mandatory one must ignore both.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        // An object released with deleteLater() lives until an event loop handles its deletion,
        // and none runs here. Sending the posted deletions by hand completes the closing before
        // isShowing() is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(AppUpdateBottomSheet::isShowing(), mandatory);
        EXPECT_EQ(closed, mandatory ? 0 : 1);
        // A mandatory sheet has no way out through its own controls, so the test deletes it. The
        // static flag has to follow the destruction, or later tests could not open a sheet.
        if (mandatory) {
            delete sheet;
            EXPECT_FALSE(AppUpdateBottomSheet::isShowing());
        }
    }
}

TEST(AppUpdateSheetTest, UpdateNowOpensOnlyWebLinksAndIsDisabledWithoutOne) {
    // Only http and https count as openable. Mail, file and script links are refused, and so is an
    // empty string.
    const std::pair<const char*, bool> links[] = {{"https://x.invalid/a", true},  {"http://x.invalid/a", true},
                                                  {"mailto:a@b.invalid", false},  {"file:///etc/passwd", false},
                                                  {"javascript:alert(1)", false}, {"", false}};
    for (const auto& [link, openable] : links) {
        SCOPED_TRACE(link);
        EXPECT_EQ(AppUpdateSheetBody::isOpenableDownloadUrl(QString::fromLatin1(link)), openable);
    }
    Window window;
    int opened = 0;
    AppBottomSheet* sheet =
        AppUpdateBottomSheet::show(&window.widget, promptRelease(false, QStringLiteral("file:///x")), [&](const QUrl&) {
            ++opened;
            return true;
        });
    // A callback is supplied this time, so a count of 0 shows that the file link was refused and
    // not that nobody was listening.
    QTest::mouseClick(window.find("app_update_now"), Qt::LeftButton);
    EXPECT_EQ(opened, 0);
    delete sheet;
    // With no address at all the button is disabled, where the file link above is checked only for
    // opening nothing.
    sheet = AppUpdateBottomSheet::show(&window.widget, promptRelease(false, QString()), {});
    EXPECT_FALSE(window.find<QAbstractButton>("app_update_now")->isEnabled());
    delete sheet;
}

TEST(AppBottomSheetTest, TheBodySpansTheWidthOnlyOnACompactWindow) {
    // Both windows are 800 wide, so it is the height that tips the layout: at 599 the window is
    // compact and the body takes the full 800, at 600 it is held to 480.
    for (const auto& [side, width] : {std::pair{599, 800}, std::pair{600, 480}}) {
        SCOPED_TRACE(side);
        Window window({800, side});
        auto* body = new QWidget;
        AppBottomSheet* sheet = AppBottomSheet::open(&window.widget, body, true, QStringLiteral("s"));
        EXPECT_EQ(body->width(), width);
        delete sheet;
    }
}

TEST(AppBottomSheetTest, KeepsTheKeyboardInsideWhileShownAndOnlyAnOptionalOneClosesOnEscape) {
    for (const bool dismissible : {false, true}) {
        SCOPED_TRACE(dismissible ? "optional" : "mandatory");
        Window window;
        auto* field = new QLineEdit(&window.widget);
        field->show();
        int shortcuts = 0;
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &window.widget);
        QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcuts; });
        // Key focus and window shortcuts depend on the window being active, and activation is
        // asynchronous on most platforms, so nothing below can be relied on before this wait
        // succeeds.
        QApplication::setActiveWindow(&window.widget);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.widget));
        field->setFocus();
        // Baseline: the counter must reach 1 with no sheet open. Otherwise its staying at 1 later
        // would not prove that the sheet blocks the shortcut.
        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
        ASSERT_EQ(shortcuts, 1) << "the window's shortcut works without a sheet";

        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->addWidget(new QPushButton(QStringLiteral("one"), body));
        column->addWidget(new QPushButton(QStringLiteral("two"), body));
        // The QPointer becomes null when the sheet is destroyed, which is how the test later sees
        // whether Escape closed it. The focus lambda checks it first and so stays valid after the
        // deletion.
        QPointer<AppBottomSheet> sheet = AppBottomSheet::open(field, body, dismissible, QStringLiteral("s"));
        const auto focusInSheet = [&] { return sheet && sheet->isAncestorOf(QApplication::focusWidget()); };
        EXPECT_TRUE(focusInSheet());
        // The body has two buttons, so three Tab presses are enough to run past the last one;
        // focus has to wrap round inside the sheet instead of moving on to the field.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(focusInSheet()) << "Tab " << i;
        }
        QTest::keyClicks(field, QStringLiteral("ab"));
        EXPECT_TRUE(field->text().isEmpty()) << "keys aimed under the sheet are eaten";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(shortcuts, 1);
        // Focus is taken by force, as code in the window might do. The sheet may win it back a
        // moment later, so the check waits instead of testing at once.
        field->setFocus();
        EXPECT_TRUE(waitUntil(focusInSheet)) << "focus given under the sheet comes back";

        // Escape is sent to the field beneath the sheet, not to the sheet, so the guard has to act
        // on keys aimed elsewhere in the window.
        QTest::keyClick(field, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(sheet.isNull(), dismissible);
        // After an optional sheet has closed, the pointer is null and this does nothing; a
        // mandatory sheet is still there and is removed here. Either way the field must accept
        // typing again below.
        delete sheet;
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("ab"));
        EXPECT_EQ(field->text(), QStringLiteral("ab")) << "the guard goes with the sheet";
    }
}

TEST(PatchRestartSheetTest, TheButtonWaitsForTheCountdownThenPreparesAndExits) {
    Window window;
    QStringList calls;
    PatchRestartSheetBody::Options options;
    options.info = AppVersionInfo{QStringLiteral("1.0.0"), QStringLiteral("3"), 2};
    // One countdown step lasts 5 ms here, so three steps take about 15 ms while the label still
    // counts in seconds.
    options.tick = std::chrono::milliseconds(5);
    // The info is taken by value because a coroutine may still be running after its caller's
    // argument is gone. Both callbacks write to one list, which records their order as well as
    // their number.
    options.prepareRestart = [&](AppVersionInfo info) -> QCoro::Task<> {
        calls.append(QStringLiteral("prepare ") + info.version);
        co_return;
    };
    options.exitApplication = [&]() -> QCoro::Task<> {
        calls.append(QStringLiteral("exit"));
        co_return;
    };
    auto* body = new PatchRestartSheetBody(options, &window.widget);
    body->show();
    EXPECT_EQ(body->buttonText(), QStringLiteral("Restart to Update! (3s)"));
    auto* button = body->findChild<QAbstractButton*>(QString::fromLatin1(PatchRestartSheetBody::kRestartButtonId));
    // Pressed straight after the body is shown, before the event loop can count down to zero.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(calls.isEmpty()) << "pressing during the countdown does nothing";
    ASSERT_TRUE(waitUntil([&] { return body->secondsLeft() == 0; }));
    EXPECT_EQ(body->buttonText(), QStringLiteral("Restart to Update!"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Waits for both calls and then compares the order. Preparing must come before exiting, since
    // nothing can be prepared once the application has gone.
    ASSERT_TRUE(waitUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("prepare 1.0.0"), QStringLiteral("exit")}));
}

// Answers from its fields without suspending. It reports patch 3 as running, and a test may switch
// "patch" between blocs to make a further patch available for download.
struct PatchRepository : VersionRepository {
    AppVersionInfo info{QStringLiteral("1.0.0"), QStringLiteral("3"), 3};
    bool patch = false;
    QCoro::Task<AppVersionInfo> getVersionInfo() override {
        AppVersionInfo copy = info; // co_return of a member would move out of it
        co_return copy;
    }
    QCoro::Task<std::optional<LatestAppVersion>> getLatestVersion(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> isPatchAvailable() override { co_return bool(patch); }
    QCoro::Task<> downloadAvailablePatch() override { co_return; }
};

// Keeps the prompt values in memory. An absent key gives nullopt and not a default value, so the
// store can tell "never written" from a stored value.
struct Values : PromptValueStore {
    QHash<QString, QCborValue> values;
    std::optional<QCborValue> read(const QString& key) override {
        return values.contains(key) ? std::optional<QCborValue>(values.value(key)) : std::nullopt;
    }
    QCoro::Task<> save(QString key, QCborValue value) override {
        values.insert(key, value);
        co_return;
    }
};

TEST(PatchUpdateListenerTest, OpensTheSuccessSheetOnceAndTheRestartSheetForAPendingPatch) {
    auto values = std::make_shared<Values>();
    auto store = std::make_shared<PatchPromptStore>(values);
    auto repository = std::make_shared<PatchRepository>();
    // Patch 2 of the same release is on record while the repository reports patch 3, so the
    // success sheet is due at the first load.
    ASSERT_TRUE(runTask(store->acknowledge(AppVersionInfo{QStringLiteral("1.0.0"), QStringLiteral("3"), 2})));
    {
        Window window;
        VersionBloc bloc(store, repository);
        // The window's widget is passed as parent and owns the listener, so the test does not
        // delete it.
        new PatchUpdateListener(&window.widget, &bloc, {});
        bloc.add(LoadVersionInfo{});
        ASSERT_TRUE(waitUntil([] { return PatchSuccessBottomSheet::isShowing(); }));
        EXPECT_TRUE(drawsNoSymbolGlyph(&window.widget)) << "the done mark is an icon glyph";
        QTest::mouseClick(window.find(PatchSuccessSheetBody::kDoneButtonId), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([] { return !PatchSuccessBottomSheet::isShowing(); }));
        // The sheet's disappearance is not enough: the bloc must also learn that the prompt was
        // handled, or its flag would stay up and ask for the sheet again.
        ASSERT_TRUE(waitUntil(
            [&] { return bloc.state().status == LoadStatus::loaded && !bloc.state().showPatchSuccessSheet; }));
    }
    {
        Window window;
        // The store is the one used above, where patch 3 has already had its success sheet. That
        // prompt is therefore no longer due, and the pending patch can raise the restart sheet.
        repository->patch = true;
        VersionBloc bloc(store, repository);
        new PatchUpdateListener(&window.widget, &bloc, {});
        bloc.add(LoadVersionInfo{});
        ASSERT_TRUE(waitUntil([] { return PatchRestartBottomSheet::isShowing(); }));
        EXPECT_FALSE(PatchSuccessBottomSheet::isShowing()) << "the success sheet was due only once";
        EXPECT_TRUE(drawsNoSymbolGlyph(&window.widget)) << "the close mark is an icon glyph";
        QTest::mouseClick(window.find("patch_restart_close"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([] { return !PatchRestartBottomSheet::isShowing(); }));
        ASSERT_TRUE(waitUntil(
            [&] { return bloc.state().status == LoadStatus::loaded && !bloc.state().showPatchRestartSheet; }));
        // Closing the sheet clears the flag but installs nothing. The patch is still available, so
        // a new check raises the flag and the sheet again.
        bloc.add(CheckPatchAvailability{}); // as on a return to the application
        ASSERT_TRUE(waitUntil([] { return PatchRestartBottomSheet::isShowing(); }));
    }
    EXPECT_FALSE(PatchRestartBottomSheet::isShowing()) << "the sheet went with its window";
}

} // namespace
} // namespace brakenvale::test

namespace brakenvale::test {
namespace {

// Answers each check with release 9.0.0, which is newer than the inherited running version 1.0.0,
// and counts the checks so that a repeated or missing one shows.
struct NewerRepository : PatchRepository {
    int checks = 0;
    QCoro::Task<std::optional<LatestAppVersion>> getLatestVersion(QString) override {
        ++checks;
        co_return promptRelease(false);
    }
};

TEST(AppUpdateCheckListenerTest, ChecksWhenTheScreenFirstShowsAndHandsTheReleaseBackOnceOffered) {
    auto repository = std::make_shared<NewerRepository>();
    AppUpdateBloc bloc(repository);
    QWidget screen;
    screen.resize(900, 700);
    new AppUpdateCheckListener(&screen, &bloc, {});
    // Building the listener must not start a check; the first showing of the screen does.
    EXPECT_EQ(repository->checks, 0);
    screen.show();
    ASSERT_TRUE(waitUntil([] { return AppUpdateBottomSheet::isShowing(); }));
    EXPECT_GE(repository->checks, 1); // and once more when the application becomes active
    // Comparing with a default state shows that the status and the release were both reset, so the
    // same release is not offered a second time from leftover state.
    ASSERT_TRUE(waitUntil([&] { return bloc.state() == AppUpdateState{}; }));
    EXPECT_TRUE(AppUpdateBottomSheet::isShowing()) << "handled when opened, not when closed";
    // A newer promptRelease reported while the sheet is open opens no second sheet and is handled too.
    const int checks = repository->checks;
    bloc.add(CheckLatestAppVersion{});
    // Read straight after add(): the repository never suspends, so the check has already finished.
    // The listener hands the release back later, which is why the next line has to wait.
    EXPECT_TRUE(bloc.state().latest.has_value());
    ASSERT_TRUE(waitUntil([&] { return bloc.state() == AppUpdateState{}; }));
    EXPECT_EQ(repository->checks, checks + 1);
    // Counts the sheet widgets themselves, because isShowing() would be true for two sheets as
    // well as for one.
    EXPECT_EQ(screen.findChildren<AppBottomSheet*>().size(), 1);
    auto* close = screen.findChild<QWidget*>(QStringLiteral("app_update_close"));
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return !AppUpdateBottomSheet::isShowing(); }));
}

} // namespace
} // namespace brakenvale::test
