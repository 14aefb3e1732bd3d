#include "core/widgets/common/server_logo_avatar.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "widget_test_window.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;
using brakenvale::test::makeWindow;

TEST(AppSwitch, ReportsNegatedValueAndWaitsForTheOwner) {
    auto win = makeWindow();
    auto* sw = new AppSwitch(false, {.activeColor = widget_tokens::navy()}, win.get());
    sw->show();
    QSignalSpy spy(sw, &AppSwitch::changed);
    QTest::mouseClick(sw, Qt::LeftButton);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_TRUE(spy.first().first().toBool());
    EXPECT_FALSE(sw->value()); // display unchanged until set
    EXPECT_EQ(sw->activeColor(), widget_tokens::accent(false)); // the deep blue is drawn as the accent
    sw->setSwitchEnabled(false);
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_EQ(spy.size(), 1);
}

TEST(AppTabBar, ClicksAndWrappingArrows) {
    auto win = makeWindow();
    auto* bar = new AppTabBar({"One", "Two", "Three"}, 0, {.enableKeyboard = true}, win.get());
    bar->resize(bar->sizeHint());
    bar->show();
    QSignalSpy spy(bar, &AppTabBar::tabChanged);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center().toPoint());
    EXPECT_EQ(spy.size(), 0); // the selected tab reports nothing
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center().toPoint());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.takeFirst().first().toInt(), 2);
    EXPECT_EQ(bar->selectedIndex(), 0);
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(spy.takeFirst().first().toInt(), 2);
    bar->setSelectedIndex(2);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(spy.takeFirst().first().toInt(), 0);

    AppTabBar compact({"A", "B"}, 0, {.compact = true});
    EXPECT_GE(compact.tabRect(0).width(), 108);
}

TEST(AppTabBar, RelabelledTabsTakeTheWidthOfTheirNewLabels) {
    auto win = makeWindow();
    auto* bar = new AppTabBar({"Open", "Executed", "Rejected"}, 0, {}, win.get());
    bar->resize(2000, bar->sizeHint().height());
    bar->show();
    bar->grab(); // painted once with the first labels
    const double before = bar->tabRect(1).width();

    bar->setTabText(1, QStringLiteral("Executed (12,345)"));
    AppTabBar fresh({"Open", "Executed (12,345)", "Rejected"}, 0);
    fresh.resize(bar->size());
    EXPECT_GT(bar->tabRect(1).width(), before);
    EXPECT_EQ(bar->sizeHint(), fresh.sizeHint());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar->tabRect(i), fresh.tabRect(i)) << "tab " << i;
    QSignalSpy spy(bar, &AppTabBar::tabChanged);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center().toPoint());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.takeFirst().first().toInt(), 2);
}

TEST(ServerLogoAvatar, ResolvesUploadsToTheApiHost) {
    const QString base = "https://api.example.test";
    struct Case {
        std::optional<QString> logo;
        QString base;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"/uploads/logos/a.png", base, "https://api.example.test/uploads/logos/a.png"},
        {"uploads/logos/a.png", base, "https://api.example.test/uploads/logos/a.png"},
        {"http://old.host/uploads/logos/a.png", base, "https://api.example.test/uploads/logos/a.png"},
        {"http://old.host:8443/uploads/a.png", base, "https://api.example.test:8443/uploads/a.png"},
        {"https://cdn.other/pic.png", base, "https://cdn.other/pic.png"},
        {"   ", base, std::nullopt},
        {std::nullopt, base, std::nullopt},
        {"/uploads/a.png", "https://api.example.test///", "https://api.example.test/uploads/a.png"},
        {"https://old.host/uploads/a.png", "", "https://old.host/uploads/a.png"},
        {"/uploads/a.png", "", "/uploads/a.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logo.value_or("<none>").toStdString());
        EXPECT_EQ(ServerLogoAvatar::resolveUrl(c.logo, c.base), c.expected);
    }
}
