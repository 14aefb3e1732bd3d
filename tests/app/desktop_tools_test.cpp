#include "desktop_tools.h"

#include "core/router/navigator.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/auth/desktop/mfa_totp_dialog.h"
#include "features/auth/domain/mfa_totp_repository.h"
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
        services.makeMfaTotpBloc = [this] {
            ++blocsMade;
            return new MfaTotpBloc(std::make_shared<OffRepository>());
        };
    }

    static MenuItemData toolEntry(MarketWatchToolsDialog kind) {
        return MenuItemData{QStringLiteral("tool"), MenuAction::tools(kind)};
    }

    QWidget window;
    std::unique_ptr<Navigator> navigator;
    DesktopToolServices services;
    QList<QVariant> arguments;
    int blocsMade = 0;
};

TEST_F(DesktopToolsTest, AToolFromAnotherPageBringsBackTheMarketWatchWithTheToolAsArgument) {
    navigator->pushNamed(QStringLiteral("/trade-logs"));
    runDesktopMenuAction(navigator.get(), navigator->topPage(), toolEntry(MarketWatchToolsDialog::mfaTotp), services);

    ASSERT_TRUE(navigator->topRoute());
    EXPECT_EQ(navigator->topRoute()->name, QStringLiteral("/market-watch"));
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(parseMarketWatchRouteArgument(navigator->topRoute()->argument), MarketWatchToolsDialog::mfaTotp);
    EXPECT_EQ(blocsMade, 0); // the market watch opens it once it is shown
}

TEST_F(DesktopToolsTest, OnTheMarketWatchOrHomeTheToolOpensAtOnce) {
    for (const QString route : {"/market-watch", "/home"}) {
        navigator->pushNamedAndRemoveAll(route);
        const int before = blocsMade;
        runDesktopMenuAction(navigator.get(), navigator->topPage(), toolEntry(MarketWatchToolsDialog::mfaTotp), services);
        QCoreApplication::processEvents();
        EXPECT_EQ(blocsMade, before + 1) << route.toStdString();
        EXPECT_EQ(navigator->topRoute()->name, route);
        CommonDialog::closeAll(&window);
    }
}

TEST_F(DesktopToolsTest, ToolsWithoutAScreenSaySoAndStayOnThePage) {
    navigator->pushNamed(QStringLiteral("/home"));
    runDesktopMenuAction(navigator.get(), navigator->topPage(), toolEntry(MarketWatchToolsDialog::about), services);
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(&window) != nullptr; }));
    EXPECT_EQ(navigator->topRoute()->name, QStringLiteral("/home"));

    AppToast::dismiss(&window);
    runDesktopMenuAction(navigator.get(), navigator->topPage(),
                         MenuItemData{QStringLiteral("Search User"), MenuAction::inPlace(InPlaceDialog::userSearch)},
                         services);
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(&window) != nullptr; }));
    EXPECT_EQ(navigator->depth(), 1);
}

} // namespace
} // namespace brakenvale::test
