#pragma once

// The desktop session tests' fixture: the window with the session mounted in it over the sandbox.

#include "desktop_session.h"
#include "feature_modules.h"

#include "config/shell/app_bar_section.h"
#include "config/top_bar/app_bar_tabs.h"
#include "config/top_bar/common_app_bar.h"
#include "config/top_bar/dropdown_menu.h"
#include "config/top_bar/header_clock.h"
#include "core/di/engine.h"
#include "core/modules/feature_module.h"
#include "core/navigation/desktop_open_pages.h"
#include "core/navigation/shell_palette.h"
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/network/session_value_store.h"
#include "core/router/desktop_navigation.h"
#include "core/router/desktop_routes.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_hub.h"
#include "core/socket/connection_status_cubit.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/no_internet_desktop_dialog.h"
#include "core/widgets/desktop/common/window_context.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/account_stream/presentation/orders_stream_service.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/market_watch/presentation/desktop/page/market_watch_context_menu.h"
#include "features/market_watch/presentation/desktop/page/market_watch_page.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_dialog.h"
#include "features/market_watch/presentation/desktop/panels/symbol_info_dialog.h"
#include "features/market_watch/presentation/desktop/panels/ticker_strip.h"
#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/settlement/presentation/settlement_wizard_bloc.h"
#include "features/trades/presentation/manual_trade_dialog.h"
#include "features/trades/presentation/trades_book.h"
#include "injection_container.h"
#include "root/root_view.h"
#include "root/storage_startup.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "tests/support/counting_secure_storage.h"
#include "tests/support/focus_chain.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/program_stores.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace brakenvale::test {

using namespace std::chrono_literals;

// The window's root view with the session mounted in it, as the entry point does, shown; with
// `rest` given, the sign-in page's modules first and `rest` set to the step that mounts the others.
inline RootView* mountWindowSession(Engine& engine, QWidget& window, std::function<void()>* rest = nullptr) {
    ServiceRegistry& sl = engine.registry();
    window.resize(1280, 800);
    (new ThemeController(false))->attachTo(&window);
    auto* root = new RootView(
        RootView::Dependencies{.socketBootstrap = sl.get<SocketBootstrap>(), .socketManager = sl.get<SocketManager>()},
        &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    std::function<void()> later = mountDesktopSession(engine, *root, QStringLiteral("/"),
                                                      rest ? DesktopMount::signInPageFirst : DesktopMount::whole);
    if (rest)
        *rest = std::move(later);
    window.show();
    QApplication::setActiveWindow(&window);
    return root;
}

// The session holder by its name: it has no meta-object of its own to find it by type.
inline AuthBloc* sessionHolderOf(RootView& root) {
    return root.findChild<AuthBloc*>(QStringLiteral("session_holder"));
}

// The main window's shell as the program mounts it, against the sandbox.
class DesktopSessionTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        registerProgramStores(engine, dir.path(), std::make_shared<MemorySecureStorage>(), programEnvText());
        ASSERT_TRUE(runTask(InjectionContainer::init(engine, &window)));
        root = mountWindowSession(engine, window, signInPageFirst() ? &mountRest : nullptr);
        bloc = sessionHolderOf(*root);
        navigator = root->findChild<Navigator*>();
        pages = root->findChild<DesktopOpenPages*>();
        ASSERT_TRUE(bloc && navigator && pages);
        ASSERT_TRUE(waitUntil([&] { return bloc->state().status == AuthStatus::unauthenticated; }, 10s));
    }

    void TearDown() override {
        if (engine.registry().isRegistered<RequestLayer>())
            test::finishRequestsInFlight(engine.registry().get<RequestLayer>()->network());
        delete root;
        // The engine's services go with the test: what still waited on them (a connect waiting
        // for its socket to open) resumes from the event loop, finds them gone and ends here.
        engine.registry().reset();
        QCoreApplication::processEvents();
        SandboxFixture::TearDown();
    }

    // A fixture that mounts as the program's main window does, the rest left to `mountRest`.
    virtual bool signInPageFirst() const { return false; }

    QString top() const { return navigator->topRoute() ? navigator->topRoute()->name : QString(); }

    bool signIn(const char* user) {
        const auto account = sandbox::SandboxAccounts::byUserName(QString::fromLatin1(user));
        bloc->add(AuthLogin{QString::fromLatin1(user).toUpper(), account->password, QStringLiteral("1")});
        return waitUntil([&] { return bloc->state().status == AuthStatus::loggedIn && top() == "/market-watch"; }, 10s);
    }

    bool signOut() {
        bloc->add(AuthLogout{});
        return waitUntil([&] { return bloc->state().status == AuthStatus::unauthenticated && top() == "/"; }, 10s);
    }

    // Picks a menu entry the way a person does: the rail's tab, then the row.
    void pickFromMenu(const QString& tab, const QString& entry) {
        auto* section = qobject_cast<AppBarSection*>(navigator->topPage());
        ASSERT_NE(section, nullptr);
        CommonAppBar* rail = section->rail();
        // The role-gated tabs follow the signed-in user's record, which arrives after sign-in.
        int index = -1;
        waitUntil([&] { return (index = AppBarTabs::tabIndex(rail->inputs().tabs, tab)) >= 0; });
        ASSERT_GE(index, 0) << tab.toStdString();
        rail->tapTab(index);
        DropdownMenu* menu = rail->openMenu();
        ASSERT_NE(menu, nullptr);
        for (DropdownMenuItem* row : menu->rows()) {
            if (row->label() == entry) {
                QTest::mouseClick(row, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no entry " << entry.toStdString();
    }

    QStringList dialogTitles() {
        QStringList titles;
        for (CommonDialog* dialog : CommonDialog::openDialogs(&window))
            titles << dialog->title();
        return titles;
    }

    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    Engine engine;
    QWidget window;
    RootView* root = nullptr;
    AuthBloc* bloc = nullptr;
    Navigator* navigator = nullptr;
    DesktopOpenPages* pages = nullptr;
    std::function<void()> mountRest;
};

} // namespace brakenvale::test
