// What one page saves, the lists of the other pages offer the next time they are shown, in the
// same session: the exchange and symbol choices of the filter bars follow the exchange settings'
// writes.
#include "tests/app/desktop_session_test_support.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/screens/list_screen_core.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/screens/screen_filters.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_page.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/market_watch/presentation/desktop/panels/market_filters.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/symbol_settings/presentation/desktop/symbol_settings_page.h"
#include "features/tools/presentation/market_timing_bloc.h"
#include "features/user_directory/presentation/desktop/inactive_user_list_page.h"
#include "features/user_directory/presentation/desktop/user_search_dialog.h"
#include "features/users/domain/user_create_draft_repository.h"
#include "features/users/domain/user_details_repository.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using namespace exchange_settings;

const QString kFilterExchange = QString::fromLatin1(book_filter::kExchange);
const QString kFilterSymbol = QString::fromLatin1(book_filter::kSymbol);
const QString kFilterUser = QString::fromLatin1(book_filter::kUser);

ExchangeMarketScheduleInput followedSchedule() {
    ExchangeMarketScheduleInput schedule;
    schedule.openDayCodes = {QStringLiteral("MON"), QStringLiteral("TUE")};
    schedule.openTime = QStringLiteral("09:15");
    schedule.closeTime = QStringLiteral("17:00");
    schedule.tradeStartTime = QStringLiteral("09:15");
    return schedule;
}

std::optional<ExchangeSettingApiRecord> followedRecord(const ExchangeSettingsState& state, const QString& name) {
    for (const ExchangeSettingApiRecord& r : state.exchangeRecords)
        if (r.name == name)
            return r;
    return std::nullopt;
}

bool offersSymbol(const QStringList& items, const QString& symbol) {
    for (const QString& item : items)
        if (item == symbol || item.startsWith(symbol + u' '))
            return true;
    return false;
}

class ListsFollowSavesTest : public DesktopSessionTest {
protected:
    // The Trades page's filter bar, the page opened afresh from its menu entry, once its
    // exchanges are offered.
    ScreenFilterBar* openTrades() {
        QPointer<QWidget> before(navigator->topPage());
        pickFromMenu(QStringLiteral("View"), QStringLiteral("Trades"));
        ScreenFilterBar* bar = nullptr;
        waitUntil([&] {
            if (top() != QLatin1String("/trades") || navigator->topPage() == before)
                return false;
            for (ListScreenCore* screen : navigator->topPage()->findChildren<ListScreenCore*>())
                if (screen->filterBar() && screen->filterBar()->field(kFilterExchange) &&
                    screen->filterBar()->field(kFilterSymbol))
                    bar = screen->filterBar();
            return bar && !bar->field(kFilterExchange)->options().items.isEmpty();
        });
        return bar;
    }

    QStringList tradesExchanges() {
        ScreenFilterBar* bar = openTrades();
        return bar ? bar->field(kFilterExchange)->options().items : QStringList();
    }

    // The symbols the Trades page's filter offers once MCX is chosen in it, as its list does when
    // a row is taken.
    QStringList tradesSymbols() {
        const QString exchange = QStringLiteral("MCX");
        ScreenFilterBar* bar = openTrades();
        if (!bar)
            return {};
        AppDropdown* exchanges = bar->field(kFilterExchange);
        AppDropdown* symbols = bar->field(kFilterSymbol);
        EXPECT_TRUE(exchanges->options().items.contains(exchange));
        Q_EMIT exchanges->changed(exchange);
        QStringList out;
        // The exchange's own list: its GOLD, and none of NSE's NIFTY.
        waitUntil([&] {
            out = symbols->options().items;
            return symbols->isEnabled() && offersSymbol(out, QStringLiteral("GOLD")) &&
                   !offersSymbol(out, QStringLiteral("NIFTY"));
        });
        return out;
    }

    // A client made through the create-user calls, as the wizard's submit makes it.
    void createClient(const QString& userName, const QString& name) {
        ServiceRegistry& sl = engine.registry();
        const Result<UserCreateDraft> draft = *runTask((*sl.get<CreateUserCreateDraft>())({QStringLiteral("CLIENT")}));
        ASSERT_TRUE(draft.isOk());
        const QString id = draft.value().id;
        ClientPersonalDetailsSectionRequest details;
        details.allowDevice = 1;
        details.masterId = 110;
        details.password = QStringLiteral("pw");
        details.name = name;
        details.username = userName;
        ASSERT_TRUE(runTask((*sl.get<SaveClientUserCreateDraftPersonalDetails>())({id, details}))->isOk());
        ASSERT_TRUE(
            runTask((*sl.get<SaveUserCreateDraftExchangeAllow>())({id, ExchangeAllowSectionRequest{{{"1", true, {}}}}}))
                ->isOk());
        ASSERT_TRUE(runTask((*sl.get<SaveUserCreateDraftBrokerageSettings>())({id, BrokerageSettingsSectionRequest{}}))
                        ->isOk());
        ASSERT_TRUE(runTask((*sl.get<SaveAdminUserCreateDraftTriggerSettings>())(
                                {id, AdminTriggerSettingsSectionRequest{{{101, QStringLiteral("status"), true}}}}))
                        ->isOk());
        const Result<UserCreateDraft> submitted = *runTask((*sl.get<SubmitUserCreateDraft>())({id}));
        ASSERT_TRUE(submitted.isOk()) << submitted.failure().message().toStdString();
    }

    // The Search User dialog opened from the menu, once its tree is loaded.
    UserSearchContent* openSearchUser() {
        pickFromMenu(QStringLiteral("User"), QStringLiteral("Search User"));
        UserSearchContent* content = nullptr;
        waitUntil([&] {
            content = window.findChild<UserSearchContent*>();
            return content && content->bloc().state().status == LoadStatus::loaded;
        });
        return content;
    }
};

// The user of the tree `nodes` whose user name is `userName`, at any depth.
std::optional<User> treeUser(const QList<UserHierarchyNode>& nodes, const QString& userName) {
    for (const UserHierarchyNode& node : nodes) {
        if (node.user.userName.compare(userName, Qt::CaseInsensitive) == 0)
            return node.user;
        if (std::optional<User> found = treeUser(node.children, userName))
            return found;
    }
    return std::nullopt;
}

// An exchange created, renamed and deleted on the exchange settings page: after each write the
// Trades page's exchange filter offers the exchanges as they now are.
TEST_F(ListsFollowSavesTest, TheFilterBarsExchangesFollowTheExchangeWrites) {
    ASSERT_TRUE(signIn("superadmin"));
    const QStringList seeded = tradesExchanges();
    ASSERT_TRUE(seeded.contains(QStringLiteral("MCX"))) << seeded.join(u',').toStdString();
    ASSERT_FALSE(seeded.contains(QStringLiteral("NCDX")));

    std::shared_ptr<ExchangeSettingsBloc> page = engine.registry().get<ExchangeSettingsBloc>();
    qint64 id = 0;
    struct Step {
        const char* write;
        std::function<void()> act;
        std::function<bool(const ExchangeSettingsState&)> done;
        QStringList offered;
        QStringList gone;
    };
    const Step steps[] = {
        {"create",
         [&] {
             page->add(
                 CreateExchangeEvent{QStringLiteral("NCDX"), QStringLiteral("FUTURES"), 9, {}, followedSchedule()});
         },
         [](const ExchangeSettingsState& s) { return followedRecord(s, QStringLiteral("NCDX")).has_value(); },
         {QStringLiteral("NCDX"), QStringLiteral("MCX")},
         {}},
        {"rename",
         [&] {
             page->add(UpdateExchangeEvent{id, QStringLiteral("NCDXB"), followedSchedule(), {}});
         },
         [](const ExchangeSettingsState& s) { return followedRecord(s, QStringLiteral("NCDXB")).has_value(); },
         {QStringLiteral("NCDXB")},
         {QStringLiteral("NCDX")}},
        {"delete",
         [&] {
             page->add(DeleteExchangeEvent{id, QStringLiteral("closed"), {}});
         },
         [](const ExchangeSettingsState& s) {
             return !followedRecord(s, QStringLiteral("NCDXB")) && !s.exchangeDeletingId;
         },
         {QStringLiteral("MCX")},
         {QStringLiteral("NCDX"), QStringLiteral("NCDXB")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.write);
        step.act();
        ASSERT_TRUE(waitUntil([&] { return step.done(page->state()); }));
        if (const auto created = followedRecord(page->state(), QStringLiteral("NCDX")))
            id = created->id;
        const QStringList offered = tradesExchanges();
        for (const QString& name : step.offered)
            EXPECT_TRUE(offered.contains(name)) << name.toStdString() << " in " << offered.join(u',').toStdString();
        for (const QString& name : step.gone)
            EXPECT_FALSE(offered.contains(name)) << name.toStdString() << " in " << offered.join(u',').toStdString();
    }
}

// A symbol created and deleted on the exchange settings page: after each write the Trades page's
// symbol filter offers the exchange's symbols as they now are.
TEST_F(ListsFollowSavesTest, TheFilterBarsSymbolsFollowTheSymbolWrites) {
    ASSERT_TRUE(signIn("superadmin"));
    const QString symbol = QStringLiteral("NEWGOLD");
    const QStringList seeded = tradesSymbols();
    ASSERT_FALSE(seeded.isEmpty());
    ASSERT_FALSE(offersSymbol(seeded, symbol));

    std::shared_ptr<ExchangeSettingsBloc> page = engine.registry().get<ExchangeSettingsBloc>();
    AdminSymbolCreateInput input;
    input.exchangeId = 2; // MCX
    input.symbol = input.title = input.segment = symbol;
    input.lotSize = 1;
    page->add(CreateAdminSymbolEvent{input});
    ASSERT_TRUE(waitUntil([&] { return page->state().symbolCreateSucceeded; }));
    QStringList offered = tradesSymbols();
    EXPECT_TRUE(offersSymbol(offered, symbol)) << offered.join(u',').toStdString();

    page->add(LoadAdminSymbolsEvent{2, symbol});
    qint64 id = 0;
    ASSERT_TRUE(waitUntil([&] {
        for (const SymbolSetting& s : page->state().adminSymbols)
            if (s.symbol == symbol)
                id = s.symbolId;
        return id > 0;
    }));
    page->add(DeleteAdminSymbolEvent{id, QStringLiteral("listed by mistake")});
    ASSERT_TRUE(waitUntil([&] { return page->state().symbolDeleteSucceeded; }));
    offered = tradesSymbols();
    EXPECT_FALSE(offersSymbol(offered, symbol)) << offered.join(u',').toStdString();
}

// The market watch stays open while the exchange settings page's holder creates and deletes an
// exchange: its exchange filter offers the exchange while it exists, without a sign-out.
TEST_F(ListsFollowSavesTest, TheMarketWatchExchangesFollowTheExchangeWrites) {
    ASSERT_TRUE(signIn("superadmin"));
    MarketFilters* filters = nullptr;
    const auto offered = [&] {
        filters = navigator->topPage() ? navigator->topPage()->findChild<MarketFilters*>() : nullptr;
        return filters ? filters->model().exchangeOptions : QStringList();
    };
    ASSERT_TRUE(waitUntil([&] { return offered().contains(QStringLiteral("MCX")); }));
    ASSERT_FALSE(offered().contains(QStringLiteral("NCDX")));

    std::shared_ptr<ExchangeSettingsBloc> page = engine.registry().get<ExchangeSettingsBloc>();
    page->add(CreateExchangeEvent{QStringLiteral("NCDX"), QStringLiteral("FUTURES"), 9, {}, followedSchedule()});
    ASSERT_TRUE(waitUntil([&] { return followedRecord(page->state(), QStringLiteral("NCDX")).has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return offered().contains(QStringLiteral("NCDX")); }))
        << offered().join(u',').toStdString();

    const qint64 id = followedRecord(page->state(), QStringLiteral("NCDX"))->id;
    page->add(DeleteExchangeEvent{id, QStringLiteral("closed"), {}});
    ASSERT_TRUE(waitUntil([&] { return !followedRecord(page->state(), QStringLiteral("NCDX")); }));
    EXPECT_TRUE(waitUntil([&] { return !offered().contains(QStringLiteral("NCDX")); }))
        << offered().join(u',').toStdString();
    EXPECT_TRUE(offered().contains(QStringLiteral("MCX")));
}

// A client created through the create-user calls while the session runs: the Trades page's user
// filter offers it the next time the page is shown, without a sign-out.
TEST_F(ListsFollowSavesTest, TheFilterBarsUsersFollowACreatedUser) {
    ASSERT_TRUE(signIn("superadmin"));
    const QString created = QStringLiteral("draftclient");
    const auto offeredUsers = [&] {
        ScreenFilterBar* bar = openTrades();
        AppDropdown* users = bar ? bar->field(kFilterUser) : nullptr;
        QStringList out;
        if (users)
            waitUntil([&] { return users->isEnabled() && !(out = users->options().items).isEmpty(); });
        return out;
    };
    const QStringList before = offeredUsers();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(before.contains(created, Qt::CaseInsensitive));

    createClient(created, QStringLiteral("Draft Client"));

    const QStringList after = offeredUsers();
    EXPECT_TRUE(after.contains(created, Qt::CaseInsensitive)) << after.join(u',').toStdString();
}

// The Search User dialog stays open while a client is created and its name edited elsewhere in
// the window: its tree lists the client, then under its new name, without being opened again.
TEST_F(ListsFollowSavesTest, TheSearchUserTreeFollowsACreatedUserAndAnEditedName) {
    ASSERT_TRUE(signIn("superadmin"));
    UserSearchContent* search = openSearchUser();
    ASSERT_NE(search, nullptr);
    QPointer<UserSearchContent> open(search);
    const QString created = QStringLiteral("treeclient");
    ASSERT_FALSE(treeUser(search->bloc().state().hierarchyNodes, created));

    ASSERT_NO_FATAL_FAILURE(createClient(created, QStringLiteral("Tree Client")));
    std::optional<User> listed;
    EXPECT_TRUE(waitUntil([&] { return open && (listed = treeUser(open->bloc().state().hierarchyNodes, created)); }));
    ASSERT_TRUE(listed);

    UpdateUserDetailsSectionParams rename{
        listed->id, UserSectionUpdate{QStringLiteral("personal_details"), QJsonObject{{"name", "Renamed Client"}}}};
    const Result<Unit> renamed = *runTask((*engine.registry().get<UpdateUserDetailsSection>())(rename));
    ASSERT_TRUE(renamed.isOk()) << renamed.failure().message().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        listed = open ? treeUser(open->bloc().state().hierarchyNodes, created) : std::nullopt;
        return listed && listed->name.contains(QStringLiteral("Renamed"));
    })) << (listed ? listed->name.toStdString() : std::string("gone"));
}

// The In-Active User page stays open while a client's access settings are saved elsewhere in the
// window: the client switched off is listed, then no longer once it is switched on again.
TEST_F(ListsFollowSavesTest, TheInactiveUserPageFollowsTheStatusSavedInTheAccessSettings) {
    ASSERT_TRUE(signIn("superadmin"));
    const QString created = QStringLiteral("statusclient");
    ASSERT_NO_FATAL_FAILURE(createClient(created, QStringLiteral("Status Client")));
    UserSearchContent* search = openSearchUser();
    ASSERT_NE(search, nullptr);
    std::optional<User> client;
    ASSERT_TRUE(waitUntil([&] { return bool(client = treeUser(search->bloc().state().hierarchyNodes, created)); }));

    pickFromMenu(QStringLiteral("User"), QStringLiteral("In-Active User"));
    InactiveUserListPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        page = window.findChild<InactiveUserListPage*>();
        return page && page->bloc().loaded();
    }));
    QPointer<InactiveUserListPage> open(page);
    const auto listed = [&] {
        if (!open || !open->bloc().loaded())
            return false;
        for (const User& user : open->bloc().loaded()->filteredUsers)
            if (user.userName.compare(created, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    ASSERT_FALSE(listed());

    const auto saveStatus = [&](bool active) {
        QJsonObject status{{"definition_id", 101}, {"key", "status"}, {"value", active}};
        UpdateUserDetailsSectionParams access{
            client->id, UserSectionUpdate{QStringLiteral("trigger_settings"),
                                          QJsonObject{{"settings", QJsonArray{status}}}, UserSectionCheck::trigger}};
        const Result<Unit> saved = *runTask((*engine.registry().get<UpdateUserDetailsSection>())(access));
        ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(saveStatus(false));
    EXPECT_TRUE(waitUntil(listed));
    ASSERT_NO_FATAL_FAILURE(saveStatus(true));
    EXPECT_TRUE(waitUntil([&] { return open && open->bloc().loaded() && !listed(); }));
}

// A client switched on again by its row's switch on the In-Active User page: the Search User
// dialog left open over the page shows it active, without being opened again.
TEST_F(ListsFollowSavesTest, TheSearchUserTreeFollowsAStatusSwitchedOnTheInactiveUserPage) {
    ASSERT_TRUE(signIn("superadmin"));
    const QString created = QStringLiteral("switchclient");
    ASSERT_NO_FATAL_FAILURE(createClient(created, QStringLiteral("Switch Client")));
    pickFromMenu(QStringLiteral("User"), QStringLiteral("In-Active User"));
    InactiveUserListPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        page = window.findChild<InactiveUserListPage*>();
        return page && page->bloc().loaded();
    }));
    QPointer<InactiveUserListPage> inactive(page);

    UserSearchContent* search = openSearchUser();
    ASSERT_NE(search, nullptr);
    QPointer<UserSearchContent> open(search);
    std::optional<User> client;
    ASSERT_TRUE(waitUntil([&] { return bool(client = treeUser(open->bloc().state().hierarchyNodes, created)); }));
    QJsonObject off{{"definition_id", 101}, {"key", "status"}, {"value", false}};
    UpdateUserDetailsSectionParams access{client->id, UserSectionUpdate{QStringLiteral("trigger_settings"),
                                                                        QJsonObject{{"settings", QJsonArray{off}}},
                                                                        UserSectionCheck::trigger}};
    ASSERT_TRUE(runTask((*engine.registry().get<UpdateUserDetailsSection>())(access))->isOk());
    // The dialog lists the active users: the client switched off is no longer among them.
    const auto treeShown = [&] { return open && treeUser(open->bloc().state().nodes, created); };
    ASSERT_TRUE(waitUntil([&] { return !treeShown(); }));
    ASSERT_TRUE(waitUntil([&] { return inactive && inactive->rows() && inactive->rows()->find(client->id); }));

    inactive->tapStatus(client->id);
    // The page lists the In-Active users: the client switched on leaves it.
    ASSERT_TRUE(waitUntil([&] { return inactive && inactive->rows() && !inactive->rows()->find(client->id); }));
    EXPECT_TRUE(waitUntil([&] { return treeShown(); }));
}

// The Symbol Settings page stays open, searching for a symbol, while the exchange settings page's
// holder creates it: the page lists it, without a new search.
TEST_F(ListsFollowSavesTest, TheSymbolSettingsPageFollowsASymbolCreatedOnTheExchangeSettings) {
    ASSERT_TRUE(signIn("superadmin"));
    pickFromMenu(QStringLiteral("Operations"), QStringLiteral("Symbol Settings"));
    symbol_settings::SymbolSettingsPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        page = window.findChild<symbol_settings::SymbolSettingsPage*>();
        return page && page->table() && page->table()->view().model()->rowCount() > 0;
    }));
    QPointer<symbol_settings::SymbolSettingsPage> open(page);
    const QString symbol = QStringLiteral("LISTGOLD");
    const auto listed = [&] {
        if (!open || !open->table())
            return false;
        const QAbstractItemModel* rows = open->table()->view().model();
        for (int r = 0; r < rows->rowCount(); ++r)
            for (int c = 0; c < rows->columnCount(); ++c)
                if (rows->index(r, c).data().toString() == symbol)
                    return true;
        return false;
    };
    QLineEdit* search = page->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    search->setText(symbol);
    Q_EMIT search->returnPressed();
    // The search answered: no symbol of that name yet.
    auto* count = page->findChild<QLabel*>(QStringLiteral("symbolSettingsRecordCount"));
    ASSERT_NE(count, nullptr);
    ASSERT_TRUE(waitUntil([&] { return open && count->text() == QStringLiteral("RECORD : 0"); }));
    ASSERT_FALSE(listed());

    std::shared_ptr<ExchangeSettingsBloc> exchanges = engine.registry().get<ExchangeSettingsBloc>();
    AdminSymbolCreateInput input;
    input.exchangeId = 2; // MCX
    input.symbol = input.title = input.segment = symbol;
    input.lotSize = 1;
    exchanges->add(CreateAdminSymbolEvent{input});
    ASSERT_TRUE(waitUntil([&] { return exchanges->state().symbolCreateSucceeded; }));
    EXPECT_TRUE(waitUntil(listed));
}

// The exchange settings page's Add Symbol tab stays open, searching for a symbol, while the symbol
// settings page renames it: the tab lists it under its new name, without a new search.
TEST_F(ListsFollowSavesTest, TheAddSymbolTabFollowsASymbolRenamedOnTheSymbolSettings) {
    ASSERT_TRUE(signIn("superadmin"));
    pickFromMenu(QStringLiteral("Operations"), QStringLiteral("Exchange Settings"));
    ExchangeSettingsPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = window.findChild<ExchangeSettingsPage*>()); }));
    QPointer<ExchangeSettingsPage> open(page);
    auto* tabs = page->findChild<AppTabBar*>();
    ASSERT_NE(tabs, nullptr);
    Q_EMIT tabs->tabChanged(ExchangeSettingsPage::addSymbolTab);
    ASSERT_EQ(page->activeTab(), ExchangeSettingsPage::addSymbolTab);
    const auto shown = [&](const QString& symbol) {
        ViewDataTable* table = open ? open->table() : nullptr;
        if (!table)
            return false;
        const QAbstractItemModel* rows = table->view().model();
        for (int r = 0; r < rows->rowCount(); ++r)
            for (int c = 0; c < rows->columnCount(); ++c)
                if (rows->index(r, c).data().toString() == symbol)
                    return true;
        return false;
    };
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("addSymbolSearchEdit"));
    ASSERT_NE(search, nullptr);
    search->setText(QStringLiteral("SILVER"));
    Q_EMIT search->returnPressed();
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("SILVER")); }));

    std::shared_ptr<symbol_settings::SymbolMasterSource> master =
        engine.registry().get<symbol_settings::SymbolMasterSource>();
    const Result<std::optional<SymbolSetting>> found =
        *runTask(master->findSymbolSetting(QStringLiteral("MCX"), 2, QStringLiteral("SILVER"), 0));
    ASSERT_TRUE(found.isOk() && found.value());
    SymbolSetting edited = *found.value();
    edited.symbol = QStringLiteral("SILVERZ");
    ASSERT_TRUE(runTask(master->updateAdminSymbol(edited))->isOk());
    EXPECT_TRUE(waitUntil([&] { return shown(QStringLiteral("SILVERZ")); }));
}

// A symbol renamed on the symbol settings page: the Trades page's symbol filter offers it under
// its new name the next time the page is shown.
TEST_F(ListsFollowSavesTest, TheFilterBarsSymbolsFollowASymbolRename) {
    ASSERT_TRUE(signIn("superadmin"));
    const QStringList before = tradesSymbols();
    ASSERT_TRUE(before.contains(QStringLiteral("SILVER"))) << before.join(u',').toStdString();

    std::shared_ptr<symbol_settings::SymbolMasterSource> master =
        engine.registry().get<symbol_settings::SymbolMasterSource>();
    const Result<std::optional<SymbolSetting>> found =
        *runTask(master->findSymbolSetting(QStringLiteral("MCX"), 2, QStringLiteral("SILVER"), 0));
    ASSERT_TRUE(found.isOk() && found.value());
    SymbolSetting edited = *found.value();
    edited.symbol = QStringLiteral("SILVERX");
    ASSERT_TRUE(runTask(master->updateAdminSymbol(edited))->isOk());

    const QStringList after = tradesSymbols();
    EXPECT_TRUE(after.contains(QStringLiteral("SILVERX"))) << after.join(u',').toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("SILVER"))) << after.join(u',').toStdString();
}

// The market watch stays open while MCX's symbols are written, on the symbol settings page (a
// rename) and on the exchange settings page (a new symbol): its symbol picker offers them as they
// now are the next time MCX is chosen, though the exchange's list was read less than an hour before.
TEST_F(ListsFollowSavesTest, TheMarketWatchSymbolsFollowTheSymbolWrites) {
    ASSERT_TRUE(signIn("superadmin"));
    MarketFilters* filters = nullptr;
    const auto offered = [&] {
        filters = navigator->topPage() ? navigator->topPage()->findChild<MarketFilters*>() : nullptr;
        return filters ? filters->model().symbolByLabel.values() : QStringList();
    };
    const auto pick = [&](const QString& exchange) {
        EXPECT_TRUE(waitUntil([&] {
            offered();
            return filters && filters->model().exchangeOptions.contains(exchange);
        })) << exchange.toStdString();
        if (filters)
            filters->chooseExchange(exchange);
    };
    // MCX chosen again after NSE.
    const auto chooseMcxAgain = [&] {
        pick(QStringLiteral("NSE"));
        EXPECT_TRUE(waitUntil([&] { return !offered().contains(QStringLiteral("GOLD")); }));
        pick(QStringLiteral("MCX"));
    };
    pick(QStringLiteral("MCX"));
    ASSERT_TRUE(waitUntil([&] { return offered().contains(QStringLiteral("SILVER")); }))
        << offered().join(u',').toStdString();

    std::shared_ptr<symbol_settings::SymbolMasterSource> master =
        engine.registry().get<symbol_settings::SymbolMasterSource>();
    std::shared_ptr<ExchangeSettingsBloc> page = engine.registry().get<ExchangeSettingsBloc>();
    struct Step {
        const char* write;
        std::function<void()> act;
        QString offered;
        QString gone;
    };
    const Step steps[] = {
        {"renamed on the symbol settings page",
         [&] {
             const Result<std::optional<SymbolSetting>> found =
                 *runTask(master->findSymbolSetting(QStringLiteral("MCX"), 2, QStringLiteral("SILVER"), 0));
             ASSERT_TRUE(found.isOk() && found.value());
             SymbolSetting edited = *found.value();
             edited.symbol = QStringLiteral("SILVERX");
             ASSERT_TRUE(runTask(master->updateAdminSymbol(edited))->isOk());
         },
         QStringLiteral("SILVERX"), QStringLiteral("SILVER")},
        {"created on the exchange settings page",
         [&] {
             AdminSymbolCreateInput input;
             input.exchangeId = 2; // MCX
             input.symbol = input.title = input.segment = QStringLiteral("NEWGOLD");
             input.lotSize = 1;
             page->add(CreateAdminSymbolEvent{input});
             ASSERT_TRUE(waitUntil([&] { return page->state().symbolCreateSucceeded; }));
         },
         QStringLiteral("NEWGOLD"), QString()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.write);
        step.act();
        chooseMcxAgain();
        EXPECT_TRUE(waitUntil([&] { return offered().contains(step.offered); }));
        const QStringList now = offered();
        EXPECT_TRUE(now.contains(step.offered)) << now.join(u',').toStdString();
        if (!step.gone.isEmpty()) {
            EXPECT_FALSE(now.contains(step.gone)) << now.join(u',').toStdString();
        }
    }
}

// The market timing holder of a page left open shows an exchange's month as it is after a
// holiday is added and removed on the exchange settings page, without being opened again.
TEST_F(ListsFollowSavesTest, TheMarketTimingsHolidaysFollowTheHolidayWrites) {
    ASSERT_TRUE(signIn("superadmin"));
    std::shared_ptr<tools::MarketTimingBloc> timing = engine.registry().get<tools::MarketTimingBloc>();
    // A day well ahead, whatever today is: an India day runs from 18:30 UTC of the day before.
    const QDate ahead = QDateTime::currentDateTimeUtc().date().addMonths(2);
    const QDate shown(ahead.year(), ahead.month(), 15);
    const QString iso = shown.toString(Qt::ISODate);
    const QDateTime start(shown.addDays(-1), QTime(18, 30), Qt::UTC);
    const QDateTime end(shown, QTime(18, 29, 59), Qt::UTC);
    timing->add(tools::LoadHolidaysEvent{1, shown.month(), shown.year()});
    ASSERT_TRUE(
        waitUntil([&] { return !timing->state().holidaysLoading && !timing->state().holidaysMonth.isEmpty(); }));
    ASSERT_FALSE(timing->state().holidaysByDate.contains(iso));

    std::shared_ptr<ExchangeSettingsRepository> exchanges = engine.registry().get<ExchangeSettingsRepository>();
    const auto created = runTask(exchanges->createExchangeHoliday(1, QStringLiteral("Foundation Day"), start, end));
    ASSERT_TRUE(created && created->data) << (created && created->message ? created->message->toStdString() : "");
    EXPECT_TRUE(waitUntil([&] { return timing->state().holidaysByDate.contains(iso); })) << iso.toStdString();

    const auto listed = runTask(exchanges->getExchangeHolidays(1, QStringLiteral("NSE")));
    ASSERT_TRUE(listed && listed->data);
    qint64 id = 0;
    for (const ExchangeHoliday& holiday : *listed->data)
        if (holiday.name == u"Foundation Day")
            id = holiday.id;
    ASSERT_GT(id, 0);
    const auto deleted = runTask(exchanges->deleteExchangeHoliday(id));
    ASSERT_TRUE(deleted && deleted->data);
    EXPECT_TRUE(waitUntil([&] { return !timing->state().holidaysByDate.contains(iso); })) << iso.toStdString();
}

} // namespace
} // namespace brakenvale::test
