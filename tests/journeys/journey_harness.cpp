#include "tests/journeys/journey_harness.h"

#include "core/di/engine.h"
#include "core/network/api_environment_state.h"
#include "core/router/navigator.h"
#include "core/security/memory_secure_storage.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/socket/trade_sound_player.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/themes/theme_controller.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/view_table_delegate.h"
#include "desktop_session.h"
#include "host/main_window.h"
#include "injection_container.h"
#include "main.h"
#include "root/root_view.h"
#include "sandbox/sandbox_accounts.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

constexpr QLatin1StringView kJourneyServerSearch{"Sandbox"};
constexpr QLatin1StringView kJourneyServerOption{"server_option_sandbox_primary"};

// Every widget under `scope`, or under every top-level window when `scope` is null, that is
// visible on screen now.
QList<QWidget*> journeyVisibleWidgets(QWidget* scope) {
    QList<QWidget*> roots;
    if (scope)
        roots << scope;
    else
        roots = JourneyTest::visibleWindows();
    QList<QWidget*> out;
    for (QWidget* root : roots) {
        if (!root->isVisible())
            continue;
        out << root;
        for (QWidget* child : root->findChildren<QWidget*>())
            if (child->isVisible())
                out << child;
    }
    return out;
}

// The texts a widget shows a person: its own text and its accessible name.
QStringList journeyWidgetTexts(const QWidget* widget) {
    QStringList texts;
    if (!widget->accessibleName().isEmpty())
        texts << widget->accessibleName();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        texts << label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        texts << button->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        texts << edit->text();
    return texts;
}

QLineEdit* journeyLineEditOf(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit;
    return field ? field->findChild<QLineEdit*>() : nullptr;
}

int journeyColumnOf(const QAbstractItemView* view, const QString& title) {
    const QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().compare(title, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

void JourneyTest::SetUp() {
    SandboxFixture::SetUp();
    ASSERT_TRUE(m_folder.isValid());
    const QString env = QStringLiteral("Live_URL=%1\nLive_Socket_URL=%2\nisProdTrue=false\n")
                            .arg(baseUrl().toString(), server().socketUrl().toString());
    QFile file(m_folder.filePath(QStringLiteral(".env")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(env.toUtf8());
    file.close();
    m_secure = std::make_shared<MemorySecureStorage>();
    startProgram();
}

void JourneyTest::startProgram() {
    QFile file(m_folder.filePath(QStringLiteral(".env")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString env = QString::fromUtf8(file.readAll());
    file.close();

    // Chart and binary-trading windows start through the program's own entry point.
    ASSERT_TRUE(m_host.host->createMainWindow());
    const QString folder = m_folder.path();
    std::shared_ptr<MemorySecureStorage> secure = m_secure;
    m_host.host->windows().setEngineEntry([folder, secure](host::WindowController& controller) {
        controller.engine().registry().registerLazySingleton<TradeSoundPlayer>([] {
            TradeSoundPlayerOptions options;
            options.fallbackSink = [] { return std::make_unique<host::test::RecordingSoundSink>(); };
            return std::make_shared<TradeSoundPlayer>(nullptr, std::move(options));
        });
        QWidget* view = controller.view();
        startApplication(ApplicationWindow{
            .engine = controller.engine(),
            .messenger = controller.messenger(),
            .window = view ? view->window() : nullptr,
            .pageArea = view,
            .arguments = controller.arguments(),
            .closeSubWindows = {},
            .secureStorage = secure,
            .programFolder = folder,
        });
    });

    // The main engine as the entry point configures it, its stores in the test's folder.
    Engine& engine = m_host.host->mainEngine();
    auto path = std::make_shared<HivePath>(folder);
    auto hive = std::make_shared<HiveStorage>(path, secure);
    runTask(hive->init(true, false));
    auto environment = std::make_shared<ApiEnvironmentState>();
    environment->setEnvFile(EnvFile::parse(env));
    ServiceRegistry& sl = engine.registry();
    sl.registerInstance<ApiEnvironmentState>(environment);
    sl.registerInstance<HiveStorage>(hive);
    sl.registerInstance<DatabaseHelper>(std::make_shared<DatabaseHelper>(path, secure, true));
    registerBeforeStart(sl);
    host::MainWindow* main = m_host.host->mainWindow();
    ASSERT_TRUE(runTask(InjectionContainer::init(engine, main)));
    (new ThemeController(false))->attachTo(main);
    m_root = new RootView(
        RootView::Dependencies{.socketBootstrap = sl.get<SocketBootstrap>(), .socketManager = sl.get<SocketManager>()},
        main->pageArea());
    auto* layout = new QVBoxLayout(main->pageArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    mountDesktopSession(engine, *m_root);
    main->resize(1440, 900);
    main->show();
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ASSERT_TRUE(waitForNamed(QStringLiteral("username_input"), nullptr, 15s)) << "the sign-in page";
}

void JourneyTest::TearDown() {
    endProgram();
    SandboxFixture::TearDown();
}

void JourneyTest::restartProgram() {
    endProgram();
    m_host = host::test::HostFixture{};
    startProgram();
}

void JourneyTest::endProgram() {
    // A reply that arrives after the window's engine is gone resumes its request's coroutine
    // in a destroyed data source (a fault of the program, reported): the window is taken down
    // once the program has sent the sandbox nothing new for a moment, so nothing is in flight.
    qsizetype seen = -1;
    QElapsedTimer quiet;
    waitUntil(
        [&] {
            if (server().captured().size() != seen) {
                seen = server().captured().size();
                quiet.restart();
            }
            return quiet.elapsed() >= 150;
        },
        3s);
    // Nothing of a session that ended is left once its pages are closed and its calls are back.
    if (m_host.host)
        EXPECT_EQ(m_host.host->mainEngine().registry().endedSessionObjectNames().join(", ").toStdString(), "")
            << "left of an ended session";
    m_root = nullptr;
    m_host.host.reset();
}

QString JourneyTest::openRoute(const QString& name) {
    auto* navigator = m_root ? m_root->findChild<Navigator*>() : nullptr;
    if (!navigator)
        return {};
    navigator->pushNamed(name);
    settle();
    return topRoute();
}

QString JourneyTest::topRoute() const {
    auto* navigator = m_root ? m_root->findChild<Navigator*>() : nullptr;
    const std::optional<RouteInfo> top = navigator ? navigator->topRoute() : std::nullopt;
    return top ? top->name : QString();
}

QWidget& JourneyTest::window() const {
    return *m_host.host->mainWindow();
}

QList<QWidget*> JourneyTest::visibleWindows() {
    QList<QWidget*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow())
            out << top;
    return out;
}

void JourneyTest::settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void JourneyTest::click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

QWidget* JourneyTest::visibleNamed(const QString& objectName, QWidget* scope) {
    for (QWidget* widget : journeyVisibleWidgets(scope))
        if (widget->objectName() == objectName)
            return widget;
    return nullptr;
}

QWidget* JourneyTest::waitForNamed(const QString& objectName, QWidget* scope, std::chrono::milliseconds limit) {
    QWidget* found = nullptr;
    waitUntil([&] { return (found = visibleNamed(objectName, scope)) != nullptr; }, limit);
    return found;
}

::testing::AssertionResult JourneyTest::signIn(const QString& account) {
    const auto known = sandbox::SandboxAccounts::byUserName(account);
    if (!known)
        return ::testing::AssertionFailure() << "no sandbox account " << account.toStdString();
    QWidget* server = waitForNamed(QStringLiteral("server_input"));
    if (!server)
        return ::testing::AssertionFailure() << "no server field on the sign-in page";
    if (auto result = typeInto(server, kJourneyServerSearch); !result)
        return result;
    QWidget* option = waitForNamed(kJourneyServerOption);
    if (!option)
        return ::testing::AssertionFailure() << "the sandbox's server is not offered";
    click(option);
    settle();
    if (auto result = typeInto(QStringLiteral("username_input"), account); !result)
        return result;
    if (auto result = typeInto(QStringLiteral("password_input"), known->password); !result)
        return result;
    QWidget* login = visibleNamed(QStringLiteral("login_button"));
    if (!login)
        return ::testing::AssertionFailure() << "no Login button";
    click(login);
    if (!waitForNamed(QStringLiteral("market_watch_page"), nullptr, 15s))
        return ::testing::AssertionFailure()
               << "the market watch did not open after signing in as " << account.toStdString()
               << " (toast: " << toastText().toStdString() << ")";
    // The rail is made again for the role once the signed-in record arrives.
    if (!waitUntil([&] { return visibleNamed(QStringLiteral("nav_tab_view")) != nullptr; }, 10s))
        return ::testing::AssertionFailure() << "the rail's View tab did not show";
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::signOut() {
    QWidget* logout = visibleNamed(QStringLiteral("logout_button"));
    if (!logout)
        return ::testing::AssertionFailure() << "no log-out button";
    click(logout);
    // A confirmation, where the shell asks for one.
    waitUntil([&] { return visibleNamed(QStringLiteral("username_input")) || !dialogTitles().isEmpty(); }, 5s);
    if (!visibleNamed(QStringLiteral("username_input"))) {
        for (const QString yes : {"Logout", "Yes", "Confirm"})
            if (clickButton(yes, dialogTitles().isEmpty() ? nullptr : dialogTitled(dialogTitles().last())))
                break;
    }
    if (!waitForNamed(QStringLiteral("username_input"), nullptr, 10s))
        return ::testing::AssertionFailure() << "the sign-in page did not come back";
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::openMenu(const QStringList& path) {
    if (path.isEmpty())
        return ::testing::AssertionFailure() << "an empty menu path";
    const auto railTabs = [this] {
        QList<QWidget*> tabs;
        for (QWidget* w : journeyVisibleWidgets(&window()))
            if (w->objectName().startsWith(QLatin1String("nav_tab_")) && !w->accessibleName().isEmpty())
                tabs << w;
        return tabs;
    };
    const auto menuRow = [this](const QString& label) -> QWidget* {
        for (QWidget* w : journeyVisibleWidgets(&window()))
            if (w->objectName().startsWith(QLatin1String("nav_menu_")) && w->accessibleName() == label)
                return w;
        return nullptr;
    };
    const auto menuRowShown = [this] {
        for (QWidget* w : journeyVisibleWidgets(&window()))
            if (w->objectName().startsWith(QLatin1String("nav_menu_")))
                return true;
        return false;
    };
    QWidget* tab = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : railTabs())
                if (w->accessibleName() == path.first())
                    return (tab = w) != nullptr;
            return false;
        },
        path.size() > 1 ? 2s : 10s);
    if (tab) {
        click(tab);
        settle();
    } else if (path.size() > 1) {
        // A tab with a menu shows the entry last chosen from it in place of its own name: look
        // for the entry under each tab, as a person who does not remember where it was would.
        // The rail may be made again on a click: its tabs are looked up afresh every time.
        for (int i = 0;; ++i) {
            const QList<QWidget*> tabs = railTabs();
            if (i >= tabs.size())
                break;
            QPointer<QWidget> candidate = tabs[i];
            if (candidate->accessibleName() == QLatin1String("Market Watch") ||
                candidate->accessibleName() == QLatin1String("Dashboard"))
                continue; // tabs without a menu
            click(candidate);
            if (waitUntil([&] { return menuRow(path[1]) != nullptr; }, 500ms)) {
                tab = candidate;
                break;
            }
            if (candidate && menuRowShown())
                click(candidate); // a second click on the tab closes its menu
            settle();
        }
    }
    if (!tab) {
        QStringList tabs;
        for (QWidget* w : railTabs())
            tabs << w->accessibleName();
        return ::testing::AssertionFailure() << "no rail tab leads to " << path.join(u'>').toStdString()
                                             << " (tabs: " << tabs.join(u',').toStdString() << ")";
    }
    for (qsizetype i = 1; i < path.size(); ++i) {
        QWidget* row = nullptr;
        waitUntil([&] { return (row = menuRow(path[i])) != nullptr; }, 5s);
        if (!row)
            return ::testing::AssertionFailure()
                   << "no entry " << path[i].toStdString() << " in the " << path[i - 1].toStdString() << " menu";
        click(row);
        settle();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::clickButton(const QString& text, QWidget* scope) {
    QWidget* target = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : journeyVisibleWidgets(scope)) {
                if (!w->isEnabled() || qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w))
                    continue;
                if (journeyWidgetTexts(w).contains(text))
                    return (target = w) != nullptr;
            }
            return false;
        },
        10s);
    if (!target) {
        QStringList shown;
        for (QWidget* w : journeyVisibleWidgets(scope))
            if (qobject_cast<QAbstractButton*>(w))
                shown << journeyWidgetTexts(w).join(u'/') + (w->isEnabled() ? QString() : QStringLiteral("(off)"));
        shown.removeAll(QString());
        return ::testing::AssertionFailure() << "no enabled button \"" << text.toStdString() << "\" among "
                                             << shown.join(u',').left(1500).toStdString();
    }
    click(target);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::typeInto(QWidget* field, const QString& text) {
    QLineEdit* edit = journeyLineEditOf(field);
    if (!edit) {
        // A text box of several lines takes the text as typed, after its own.
        QWidget* box = qobject_cast<QPlainTextEdit*>(field) || qobject_cast<QTextEdit*>(field) ? field : nullptr;
        if (!box && field) {
            if (auto* plain = field->findChild<QPlainTextEdit*>())
                box = plain;
            else if (auto* rich = field->findChild<QTextEdit*>())
                box = rich;
        }
        if (!box)
            return ::testing::AssertionFailure() << "no text field";
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(box, text);
        settle();
        return ::testing::AssertionSuccess();
    }
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    edit->setFocus(Qt::MouseFocusReason);
    // Typed over the selected old text, as a person replaces a value: End, then Shift+Home (a
    // window's own Ctrl+A shortcut may take the select-all chord).
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::typeInto(const QString& objectName, const QString& text, QWidget* scope) {
    QWidget* field = waitForNamed(objectName, scope);
    if (!field)
        return ::testing::AssertionFailure() << "no field " << objectName.toStdString();
    return typeInto(field, text);
}

void JourneyTest::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &window(), key, modifiers);
    settle();
}

bool JourneyTest::showsText(const QString& text, QWidget* scope) const {
    for (QWidget* w : journeyVisibleWidgets(scope)) {
        for (const QString& shown : journeyWidgetTexts(w))
            if (shown.contains(text))
                return true;
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            for (const QStringList& row : tableRows(view))
                for (const QString& cell : row)
                    if (cell.contains(text))
                        return true;
        }
    }
    return false;
}

::testing::AssertionResult JourneyTest::waitForText(const QString& text, QWidget* scope,
                                                    std::chrono::milliseconds limit) {
    if (waitUntil([&] { return showsText(text, scope); }, limit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" did not show";
}

QList<QAbstractItemView*> JourneyTest::visibleTables(QWidget* scope) {
    QList<QAbstractItemView*> out;
    for (QWidget* w : journeyVisibleWidgets(scope))
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model() && view->model()->columnCount() > 1)
            out << view;
    std::stable_sort(out.begin(), out.end(), [](const QAbstractItemView* a, const QAbstractItemView* b) {
        return a->width() * a->height() > b->width() * b->height();
    });
    return out;
}

QAbstractItemView* JourneyTest::pageTable() const {
    // The table of the topmost dialog when one is open, else the page's largest.
    const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(&window());
    if (!dialogs.isEmpty()) {
        const QList<QAbstractItemView*> inDialog = visibleTables(dialogs.last());
        if (!inDialog.isEmpty())
            return inDialog.first();
    }
    const QList<QAbstractItemView*> tables = visibleTables(&window());
    return tables.isEmpty() ? nullptr : tables.first();
}

TableRows JourneyTest::tableRows(const QAbstractItemView* view) {
    TableRows rows;
    if (!view || !view->model())
        return rows;
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data(Qt::DisplayRole).toString();
        rows << cells;
    }
    return rows;
}

QStringList JourneyTest::tableHeader(const QAbstractItemView* view) {
    QStringList titles;
    if (!view || !view->model())
        return titles;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        titles << view->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

int JourneyTest::findRow(const QAbstractItemView* view, const QStringList& cells) {
    const TableRows rows = tableRows(view);
    for (int r = 0; r < rows.size(); ++r) {
        const bool all = std::all_of(cells.begin(), cells.end(), [&](const QString& wanted) {
            return std::any_of(rows[r].begin(), rows[r].end(),
                               [&](const QString& cell) { return cell.compare(wanted, Qt::CaseInsensitive) == 0; });
        });
        if (all)
            return r;
    }
    return -1;
}

int JourneyTest::waitForRowIn(const std::function<QAbstractItemView*()>& view, const QStringList& cells,
                              std::chrono::milliseconds limit) {
    int found = -1;
    waitUntil([&] { return (found = findRow(view(), cells)) >= 0; }, limit);
    return found;
}

int JourneyTest::waitForRow(const QStringList& cells, std::chrono::milliseconds limit) {
    return waitForRowIn([this] { return pageTable(); }, cells, limit);
}

void JourneyTest::scrollIntoView(QAbstractItemView* view, const QModelIndex& index) {
    view->scrollTo(index);
    settle();
    // The shared table scrolls sideways by its arrow keys, as a person reaches a far column.
    QWidget* table = view->parentWidget();
    while (table && !table->inherits("brakenvale::ViewDataTable"))
        table = table->parentWidget();
    for (int step = 0; table && step < 100; ++step) {
        const QRect cell = view->visualRect(index);
        if (cell.left() >= 0 && cell.right() <= view->viewport()->width())
            break;
        QTest::keyClick(table, cell.left() < 0 ? Qt::Key_Left : Qt::Key_Right);
    }
    // Else its scroll bar, dragged to the cell.
    QRect cell = view->visualRect(index);
    if (QScrollBar* bar = view->horizontalScrollBar();
        bar && (cell.left() < 0 || cell.right() > view->viewport()->width()))
        bar->setValue(bar->value() + cell.center().x() - view->viewport()->width() / 2);
    settle();
}

::testing::AssertionResult JourneyTest::clickCell(QAbstractItemView* view, int row, const QString& column,
                                                  Qt::MouseButton button, double xFraction, bool doubleClick) {
    if (!view)
        return ::testing::AssertionFailure() << "no table";
    const int c = column.isEmpty() ? 0 : journeyColumnOf(view, column);
    if (c < 0)
        return ::testing::AssertionFailure()
               << "no column " << column.toStdString() << " in " << tableHeader(view).join(u'|').toStdString();
    const QModelIndex index = view->model()->index(row, c);
    scrollIntoView(view, index);
    const QRect cell = view->visualRect(index);
    if (cell.isEmpty())
        return ::testing::AssertionFailure() << "the cell is not on screen";
    if (cell.right() > view->viewport()->width() || cell.left() < 0)
        return ::testing::AssertionFailure() << "the cell stays outside the table's view (x " << cell.x() << ", width "
                                             << view->viewport()->width() << ")";
    const QPoint at(cell.left() + int(cell.width() * xFraction), cell.center().y());
    if (doubleClick)
        QTest::mouseDClick(view->viewport(), button, {}, at);
    else
        QTest::mouseClick(view->viewport(), button, {}, at);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::clickLinkCell(QAbstractItemView* view, int row, const QString& column,
                                                      const std::function<bool()>& opened) {
    if (!view)
        return ::testing::AssertionFailure() << "no table";
    const int c = journeyColumnOf(view, column);
    if (c < 0)
        return ::testing::AssertionFailure() << "no column " << column.toStdString();
    const QModelIndex index = view->model()->index(row, c);
    scrollIntoView(view, index);
    const QRect cell = view->visualRect(index);
    const int textWidth =
        std::min(cell.width() - 8, view->fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString()));
    // A person clicks where the text is drawn: where the table draws the link, when the table says
    // so (a short count drawn at the start of a centred block is under none of the guesses below),
    // then where text usually stands.
    QList<int> xs;
    if (const auto* delegate = qobject_cast<const ViewTableDelegate*>(view->itemDelegateForIndex(index))) {
        const QRectF drawn = delegate->linkRect(index, QRectF(cell));
        if (!drawn.isEmpty())
            xs << qRound(drawn.center().x());
    }
    // Left-aligned, centred and right-aligned text; the last: left-aligned text after the table's
    // left-aligned cell padding of 23.
    xs << cell.left() + 8 + textWidth / 4 << cell.center().x() << cell.right() - 8 - textWidth / 4
       << cell.left() + 23 + textWidth / 2;
    for (int x : xs) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        if (waitUntil(opened, 1500ms))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "clicking the link \"" << index.data().toString().toStdString()
                                         << "\" opened nothing";
}

namespace {

// The dropdown lists of the window still on screen: an open one, or one playing its closing
// animation (disabled, and deleted when the animation ends).
QList<AppDropdownList*> journeyShownDropdownLists(QWidget* window) {
    QList<AppDropdownList*> lists;
    for (auto* list : window->findChildren<AppDropdownList*>(QStringLiteral("AppDropdown-items")))
        if (list->isVisible())
            lists << list;
    return lists;
}

// The card of an open (not closing) dropdown list of the window, when there is one.
AppDropdownCard* journeyOpenDropdownCard(QWidget* window) {
    for (AppDropdownList* list : journeyShownDropdownLists(window))
        for (QWidget* up = list->parentWidget(); up; up = up->parentWidget())
            if (auto* card = qobject_cast<AppDropdownCard*>(up)) {
                if (card->isEnabled())
                    return card;
                break;
            }
    return nullptr;
}

// A point of `row` (in the list's coordinates) that a person can click: inside the part of the
// list its scroll area shows and outside the toast when one lies over the row; none when the
// toast hides all of it.
std::optional<QPoint> journeyClickableRowPoint(AppDropdownList* list, const QRect& row, QWidget* toast) {
    QRect shown = row;
    if (QWidget* viewport = list->parentWidget())
        shown &= QRect(list->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    if (shown.isEmpty())
        return std::nullopt;
    if (!toast || !toast->isVisible())
        return shown.center();
    const QRect covered(list->mapFromGlobal(toast->mapToGlobal(QPoint(0, 0))), toast->size());
    if (!covered.intersects(shown))
        return shown.center();
    // The strips of the row left, right, above and below the toast: the largest one's centre.
    const QRect strips[] = {
        QRect(QPoint(shown.left(), shown.top()), QPoint(std::min(shown.right(), covered.left() - 1), shown.bottom())),
        QRect(QPoint(std::max(shown.left(), covered.right() + 1), shown.top()), QPoint(shown.right(), shown.bottom())),
        QRect(QPoint(shown.left(), shown.top()), QPoint(shown.right(), std::min(shown.bottom(), covered.top() - 1))),
        QRect(QPoint(shown.left(), std::max(shown.top(), covered.bottom() + 1)), QPoint(shown.right(), shown.bottom())),
    };
    std::optional<QRect> best;
    for (const QRect& strip : strips)
        if (strip.isValid() && strip.width() >= 4 && strip.height() >= 4 &&
            (!best || strip.width() * strip.height() > best->width() * best->height()))
            best = strip;
    if (!best)
        return std::nullopt;
    return best->center();
}

} // namespace

::testing::AssertionResult JourneyTest::chooseFromDropdown(QWidget* field, const QString& value) {
    if (!field)
        return ::testing::AssertionFailure() << "no dropdown";
    QWidget* box = field->objectName() == QLatin1String("AppDropdown-field")
                       ? field
                       : field->findChild<QWidget*>(QStringLiteral("AppDropdown-field"));
    if (!box)
        box = field;
    auto* dropdown = qobject_cast<AppDropdown*>(box);
    if (!dropdown)
        dropdown = box->findChild<AppDropdown*>();
    // A list chosen from a moment ago still plays its closing animation, and goes when it ends:
    // the new list is looked for once the old one has left the screen.
    waitUntil([&] { return journeyShownDropdownLists(&window()).isEmpty(); }, 3s);
    // The field's own card when the field is a dropdown, else the one open card of the window.
    // A field still busy (its choices loading, the last list closing) takes no click, so a
    // person clicks again: so does this, while no list has opened.
    QPointer<AppDropdownCard> card;
    for (int attempt = 0; attempt < 4 && !(card && card->list() && card->list()->isVisible()); ++attempt) {
        if (!card)
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        waitUntil(
            [&] {
                card = dropdown && dropdown->card() ? dropdown->card() : journeyOpenDropdownCard(&window());
                return card && card->isEnabled() && card->list() && card->list()->isVisible();
            },
            attempt == 3 ? 5s : 2s);
    }
    if (!card)
        return ::testing::AssertionFailure() << "the dropdown's list did not open";
    QPointer<AppDropdownList> rows = card->list();
    const bool searched = card->searchBox() != nullptr;
    if (searched)
        QTest::keyClicks(card->searchBox(), value);
    settle();
    if (!rows)
        return ::testing::AssertionFailure() << "the dropdown's list closed while typing " << value.toStdString();
    // A typed search narrows the rows (a list still loading may widen them again): the row is
    // looked for only once every row shown but "All" holds the typed text.
    const auto narrowed = [&] {
        if (!searched)
            return true;
        for (const DropdownRow& row : rows->rows())
            if (row.text != u"All" && !row.text.contains(value, Qt::CaseInsensitive))
                return false;
        return true;
    };
    int index = -1;
    QStringList offered;
    waitUntil(
        [&] {
            if (!rows)
                return true;
            offered.clear();
            index = -1;
            for (int i = 0; i < rows->rows().size(); ++i) {
                offered << rows->rows()[i].text;
                if (index < 0 && rows->rows()[i].text.compare(value, Qt::CaseInsensitive) == 0)
                    index = i;
            }
            return index >= 0 && narrowed();
        },
        10s);
    if (!rows)
        return ::testing::AssertionFailure() << "the dropdown's list closed before offering " << value.toStdString();
    if (index < 0)
        return ::testing::AssertionFailure()
               << "the list does not offer " << value.toStdString() << " (" << offered.join(u',').toStdString() << ")";
    if (card)
        card->ensureRowVisible(index);
    // A toast over the row takes a person's click: the row is clicked where the toast leaves it
    // free, or once the toast has gone.
    std::optional<QPoint> at;
    waitUntil(
        [&] {
            if (!rows)
                return true;
            at = journeyClickableRowPoint(rows, rows->rowRect(index), AppToast::current(&window()));
            return at.has_value();
        },
        10s);
    if (!rows)
        return ::testing::AssertionFailure()
               << "the dropdown's list closed before " << value.toStdString() << " was clicked";
    if (!at)
        return ::testing::AssertionFailure() << "the row " << value.toStdString() << " stays hidden";
    // A single choice reaches the field's owner one event turn after its list closes: wait for
    // the hand-over (or for the field to go, when the choice closes what holds it).
    QPointer<AppDropdown> chosen = dropdown;
    auto handedOver = std::make_shared<bool>(false);
    QList<QMetaObject::Connection> watching;
    if (dropdown) {
        watching << QObject::connect(dropdown, &AppDropdown::changed, [handedOver] { *handedOver = true; })
                 << QObject::connect(dropdown, &AppDropdown::selectionChanged, [handedOver] { *handedOver = true; });
    }
    QTest::mouseClick(rows, Qt::LeftButton, {}, *at);
    const bool landed = !dropdown || waitUntil([&] { return *handedOver || !chosen || !chosen->isVisible(); }, 5s);
    for (const QMetaObject::Connection& c : watching)
        QObject::disconnect(c);
    if (!landed)
        return ::testing::AssertionFailure() << "the dropdown did not hand over " << value.toStdString();
    settle();
    return ::testing::AssertionSuccess();
}

QAbstractItemView* JourneyTest::marketWatchTable() const {
    QWidget* table = visibleNamed(QStringLiteral("market_watch_table"), &window());
    if (!table)
        return nullptr;
    const QList<QAbstractItemView*> views = visibleTables(table);
    return views.isEmpty() ? nullptr : views.first();
}

::testing::AssertionResult JourneyTest::waitForMarketRow(const QString& symbol, int* row) {
    const int found = waitForRowIn([this] { return marketWatchTable(); }, {symbol}, 15s);
    if (found < 0)
        return ::testing::AssertionFailure()
               << "no market watch row " << symbol.toStdString() << "; rows: " << tableRows(marketWatchTable()).size();
    if (row)
        *row = found;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::openRowMenu(const QString& symbol) {
    int row = -1;
    if (auto found = waitForMarketRow(symbol, &row); !found)
        return found;
    QAbstractItemView* view = marketWatchTable();
    const QModelIndex index = view->model()->index(row, 1);
    view->scrollTo(index);
    settle();
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    settle();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    if (!waitForNamed(QStringLiteral("market_watch_context_menu"), &window(), 5s))
        return ::testing::AssertionFailure() << "the row's menu did not open";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::chooseRowMenuEntry(const QString& label) {
    QWidget* menu = waitForNamed(QStringLiteral("market_watch_context_menu"), &window(), 5s);
    if (!menu)
        return ::testing::AssertionFailure() << "no row menu";
    QStringList offered;
    for (QWidget* w : journeyVisibleWidgets(menu)) {
        if (!w->objectName().startsWith(QLatin1String("market_watch_menu_")))
            continue;
        offered << w->accessibleName();
        if (w->accessibleName() == label) {
            click(w);
            settle();
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "no entry " << label.toStdString() << " in the row menu ("
                                         << offered.join(u',').toStdString() << ")";
}

QString JourneyTest::toastText() const {
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(&window()));
    if (!card && AppToast::current(&window()))
        card = AppToast::current(&window())->findChild<ModernToastCard*>();
    if (!card)
        return {};
    return card->options().title + u' ' + card->options().message;
}

::testing::AssertionResult JourneyTest::waitForToast(const QString& part, std::chrono::milliseconds limit) {
    if (waitUntil([&] { return toastText().contains(part, Qt::CaseInsensitive); }, limit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no toast with \"" << part.toStdString() << "\" (now: \""
                                         << toastText().toStdString() << "\")";
}

QStringList JourneyTest::dialogTitles() const {
    QStringList titles;
    for (CommonDialog* dialog : CommonDialog::openDialogs(&window()))
        titles << dialog->title();
    return titles;
}

QWidget* JourneyTest::dialogTitled(const QString& title) const {
    const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(&window());
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if ((*it)->title() == title)
            return *it;
    return nullptr;
}

QWidget* JourneyTest::topDialog() const {
    const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(&window());
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

::testing::AssertionResult JourneyTest::waitForDialog(const QString& title, std::chrono::milliseconds limit) {
    if (waitUntil([&] { return dialogTitles().contains(title); }, limit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no dialog \"" << title.toStdString()
                                         << "\" (open: " << dialogTitles().join(u',').toStdString() << ")";
}

QList<QWidget*> JourneyTest::otherWindows() const {
    QList<QWidget*> out;
    for (QWidget* w : visibleWindows())
        if (w != &window() && w->objectName() != QLatin1String("app_toast") && !w->inherits("QMenu"))
            out << w;
    return out;
}

} // namespace brakenvale::test
