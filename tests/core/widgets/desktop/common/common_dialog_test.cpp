#include "core/widgets/desktop/common/common_dialog.h"

#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/window_context.h"
#include "widget_test_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;
using brakenvale::test::makeWindow;

namespace {

QStringList titles(QWidget* w) {
    QStringList out;
    for (auto* d : CommonDialog::openDialogs(w))
        out << d->title();
    return out;
}

QAbstractButton* button(CommonDialog* d, const char* name) {
    return d->findChild<QAbstractButton*>(QLatin1String(name));
}

} // namespace

TEST(CommonDialog, DuplicateRuleReplacesBringsToFrontOrAllowsCopies) {
    auto win = makeWindow();
    int firstClosed = 0;
    CommonDialog::show(win.get(), {.title = "A", .onClose = [&] { ++firstClosed; }});
    auto* second = CommonDialog::show(win.get(), {.title = "A"});
    EXPECT_EQ(titles(win.get()), QStringList{"A"});
    EXPECT_EQ(CommonDialog::openDialogs(win.get()).first(), second);
    EXPECT_EQ(firstClosed, 1);

    CommonDialog::show(win.get(), {.title = "B"});
    auto* again = CommonDialog::show(win.get(), {.title = "A", .preventDuplicate = true});
    EXPECT_EQ(again, second);
    EXPECT_EQ(titles(win.get()), (QStringList{"B", "A"}));
    EXPECT_EQ(WindowContext::of(win.get())->overlay()->entries().last(), second);

    CommonDialog::show(win.get(), {.title = "C", .preventDuplicate = false});
    CommonDialog::show(win.get(), {.title = "C", .preventDuplicate = false});
    EXPECT_EQ(titles(win.get()), (QStringList{"B", "A", "C", "C"}));
    EXPECT_FALSE(WindowContext::of(win.get())->openByDuplicateKey.contains("C"));
}

TEST(CommonDialog, ClosingPathsRunTheRightCallbacks) {
    auto win = makeWindow();
    QStringList calls;
    auto options = [&](bool autoPop) {
        return CommonDialogOptions{.title = "D",
                                   .onCancel = [&] { calls << "cancel"; },
                                   .onSave = [&] { calls << "save"; },
                                   .onClose = [&] { calls << "close"; },
                                   .onRemoved = [&] { calls << "removed"; },
                                   .autoPop = autoPop};
    };
    auto* d = CommonDialog::show(win.get(), options(true));
    button(d, "dialog_save")->click();
    EXPECT_EQ(calls, (QStringList{"save", "removed", "close"}));
    EXPECT_TRUE(titles(win.get()).isEmpty());

    calls.clear();
    d = CommonDialog::show(win.get(), options(true));
    button(d, "dialog_close")->click();
    EXPECT_EQ(calls, (QStringList{"cancel", "removed", "close"}));

    calls.clear();
    d = CommonDialog::show(win.get(), options(false));
    button(d, "dialog_cancel")->click();
    EXPECT_EQ(calls, QStringList{"cancel"});
    EXPECT_EQ(titles(win.get()), QStringList{"D"});

    // Registry closes run no dialog callback, only the removal notice.
    calls.clear();
    EXPECT_TRUE(CommonDialog::closeRecent(win.get()));
    EXPECT_EQ(calls, QStringList{"removed"});
    EXPECT_FALSE(CommonDialog::closeRecent(win.get()));
}

TEST(CommonDialog, AllowCloseFalseOnlyClosesThroughBuilderOrRegistry) {
    auto win = makeWindow();
    std::function<void()> close;
    int saved = 0;
    auto* d = CommonDialog::show(win.get(), {.title = "Locked",
                                             .contentBuilder = [&](std::function<void()> c) {
                                                 close = c;
                                                 return new QLabel("body");
                                             },
                                             .onSave = [&] { ++saved; },
                                             .allowClose = false});
    EXPECT_EQ(button(d, "dialog_close"), nullptr);
    button(d, "dialog_save")->click();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(titles(win.get()), QStringList{"Locked"});
    close();
    EXPECT_TRUE(titles(win.get()).isEmpty());
}

TEST(CommonDialog, CloseAllAndExclusiveKeys) {
    auto win = makeWindow();
    for (const char* t : {"Change Password", "Intraday Square off", "Exchange Wise Position Limit", "Other"})
        CommonDialog::show(win.get(), {.title = t});
    CommonDialog::closeByDuplicateKeysExcept(win.get(), "Change Password");
    EXPECT_EQ(titles(win.get()), (QStringList{"Change Password", "Other"}));
    CommonDialog::closeAll(win.get());
    EXPECT_TRUE(titles(win.get()).isEmpty());
    EXPECT_TRUE(WindowContext::of(win.get())->openByDuplicateKey.isEmpty());
}

TEST(CommonDialog, TwoWindowsKeepSeparateRegistries) {
    auto a = makeWindow();
    auto b = makeWindow();
    CommonDialog::show(a.get(), {.title = "Same"});
    CommonDialog::show(b.get(), {.title = "Same"});
    EXPECT_EQ(titles(a.get()), QStringList{"Same"});
    EXPECT_EQ(titles(b.get()), QStringList{"Same"});
    CommonDialog::closeAll(a.get());
    EXPECT_EQ(titles(b.get()), QStringList{"Same"});
    EXPECT_NE(WindowContext::of(a.get()), WindowContext::of(b.get()));
}

TEST(CommonDialog, ResizableOnlyWithHeightAndDragsStayInside) {
    auto win = makeWindow();
    auto* resizable = CommonDialog::show(win.get(), {.title = "R", .height = 300});
    EXPECT_TRUE(resizable->isResizable());
    auto* fixed = CommonDialog::show(win.get(), {.title = "F", .width = 500, .height = 300, .resizable = false});
    EXPECT_FALSE(fixed->isResizable());
    fixed->moveBy({-5000, -5000});
    EXPECT_EQ(fixed->frameRect().topLeft(), QPointF(120 - 500, 0));
    fixed->resizeBy(ResizeEdge::right, {100, 0});
    EXPECT_EQ(fixed->frameRect().width(), 500);
    const double before = resizable->frameRect().width();
    resizable->requestPreferredWidth(before + 0.4);
    EXPECT_EQ(resizable->frameRect().width(), before);
}
