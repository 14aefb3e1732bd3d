/*
 * Runs menu actions through a ToolRegistry against a real Navigator and window, to fix where a
 * tool opens. On a host route the registered opener is called at once; from another page the stack
 * is cut down to the market watch, with the tool as its route argument. The last test covers the
 * other half, where a page built from a PageRequest opens the tool its argument holds. Whether a
 * dialog opened is read from blocsMade, which goes up when the dialog asks for its bloc.
 */
#include "desktop_tools.h"

#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/auth/domain/mfa_totp_repository.h"
#include "features/auth/presentation/desktop/mfa_totp_dialog.h"
#include "features/auth/presentation/mfa_totp_bloc.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

struct OffRepository : MfaTotpRepository {
    QCoro::Task<Result<bool>> getStatus() override { co_return Result<bool>(false); }
    QCoro::Task<Result<MfaTotpEnrollment>> enroll() override {
        co_return Result<MfaTotpEnrollment>(ServerFailure(QStringLiteral("unused")));
    }
    QCoro::Task<Result<QString>> confirm(QString) override { co_return Result<QString>(QStringLiteral("ok")); }
    QCoro::Task<Result<QString>> disable(QString) override { co_return Result<QString>(QStringLiteral("ok")); }
};

class DesktopToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1280, 720);
        RouteTable routes;
        for (const QString name : {"/market-watch", "/home", "/trade-logs"}) {
            routes.add(name, [this](const RouteInfo& route, Navigator&, QWidget* parent) {
                arguments.append(route.argument);
                return new QWidget(parent);
            });
        }
        navigator = std::make_unique<Navigator>(&window);
        navigator->setRoutes(std::move(routes));
        window.show();
        // /trade-logs is a known route but left out here, which gives the first test a page that
        // cannot host a tool.
        tools.setToolHostRoutes({QStringLiteral("/market-watch"), QStringLiteral("/home")});
        tools.registerTool(MarketWatchToolsDialog::mfaTotp, [this](QWidget* context) {
            MfaTotpDialog::show(context, [this] {
                ++blocsMade;
                return new MfaTotpBloc(std::make_shared<OffRepository>());
            });
        });
    }

    void run(const MenuItemData& entry) { tools.runMenuAction(navigator.get(), navigator->topPage(), entry); }

    static MenuItemData toolEntry(MarketWatchToolsDialog kind) {
        return MenuItemData{QStringLiteral("tool"), MenuAction::tools(kind)};
    }

    // Declared before navigator, so it is destroyed after it: navigator was given this window's
    // address.
    QWidget window;
    std::unique_ptr<Navigator> navigator;
    ToolRegistry tools;
    QList<QVariant> arguments;
    int blocsMade = 0;
};

TEST_F(DesktopToolsTest, AToolFromAnotherPageBringsBackTheMarketWatchWithTheToolAsArgument) {
    navigator->pushNamed(QStringLiteral("/trade-logs"));
    run(toolEntry(MarketWatchToolsDialog::mfaTotp));

    ASSERT_TRUE(navigator->topRoute());
    EXPECT_EQ(navigator->topRoute()->name, QStringLiteral("/market-watch"));
    // A depth of 1 shows that the trade logs page was removed and not left beneath the market
    // watch.
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(parseMarketWatchRouteArgument(navigator->topRoute()->argument), MarketWatchToolsDialog::mfaTotp);
    EXPECT_EQ(blocsMade, 0); // the market watch opens it once it is shown
}

TEST_F(DesktopToolsTest, OnTheMarketWatchOrHomeTheToolOpensAtOnce) {
    for (const QString route : {"/market-watch", "/home"}) {
        navigator->pushNamedAndRemoveAll(route);
        // The count runs on through the loop, from 0 to 1 and then from 1 to 2, so each round
        // compares with its own start.
        const int before = blocsMade;
        run(toolEntry(MarketWatchToolsDialog::mfaTotp));
        QCoreApplication::processEvents();
        EXPECT_EQ(blocsMade, before + 1) << route.toStdString();
        EXPECT_EQ(navigator->topRoute()->name, route);
        CommonDialog::closeAll(&window);
    }
}

TEST_F(DesktopToolsTest, ToolsWithoutAScreenSaySoAndStayOnThePage) {
    navigator->pushNamed(QStringLiteral("/home"));
    // SetUp registers an opener for mfaTotp alone, so about ends in a toast even though /home may
    // host tools.
    run(toolEntry(MarketWatchToolsDialog::about));
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(&window) != nullptr; }));
    EXPECT_EQ(navigator->topRoute()->name, QStringLiteral("/home"));

    // With the first toast still up, the next wait could succeed before the second action had
    // shown anything.
    AppToast::dismiss(&window);
    run(MenuItemData{QStringLiteral("Search User"), MenuAction::inPlace(InPlaceDialog::userSearch)});
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(&window) != nullptr; }));
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(DesktopToolsTest, TheHostPageOpensTheToolItsArgumentNamesAfterItsFirstFrame) {
    PageRegistry pages;
    pages.registerPage(QStringLiteral("/market-watch"),
                       [](const PageRequest& request) { return new QWidget(request.parent); });
    // The copy keeps the openers registered in SetUp, which capture the fixture, so blocsMade
    // still counts for it.
    auto shared = std::make_shared<ToolRegistry>(tools);
    mountDesktopTools(pages, shared);
    for (const QVariant& argument : {QVariant::fromValue(MarketWatchToolsDialog::mfaTotp), QVariant(), QVariant(false),
                                     QVariant(QStringLiteral("mfaTotp"))}) {
        const int before = blocsMade;
        PageRequest request;
        request.routeName = QStringLiteral("/market-watch");
        request.argument = argument;
        request.parent = &window;
        // The page has both a parent and this owner; deleting it here takes it out of the window's
        // children, so it is not deleted twice.
        std::unique_ptr<QWidget> page(pages.build(request));
        ASSERT_NE(page, nullptr);
        page->show();
        EXPECT_EQ(blocsMade, before); // not before its first frame
        QCoreApplication::processEvents();
        // The argument's type decides, not its text: the enum takes the count from 0 to 1, and the
        // empty, false and string arguments leave it at 1.
        EXPECT_EQ(blocsMade, before + (argument.metaType() == QMetaType::fromType<MarketWatchToolsDialog>() ? 1 : 0));
        CommonDialog::closeAll(&window);
    }
}

} // namespace
} // namespace brakenvale::test
