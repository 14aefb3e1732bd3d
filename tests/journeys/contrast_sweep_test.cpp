// Every text the signed-in window shows reads in both themes: a walk of every route of the route
// table and every entry of the rail's menus that opens a dialog, with the drop-down lists of each
// page and dialog opened, in the light and the dark theme, measuring each painted text from the
// drawn pixels. Nothing here names a screen: a new route, menu entry or list joins by itself.
#include "tests/journeys/journey_harness.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/painted_text_contrast.h"
#include "tests/support/run_task.h"

#include "config/top_bar/app_bar_tabs.h"
#include "config/top_bar/shell_gates.h"
#include "core/router/navigator.h"
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "root/root_view.h"
#include "sandbox/binary_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/trading_engine.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QTableView>

#include <iostream>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

// Where two pictures of a size differ (all of them when the sizes differ); empty when they are alike.
QRect differingArea(const QImage& one, const QImage& other) {
    if (one.size() != other.size())
        return one.rect() | other.rect();
    QRect area;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (one.pixel(x, y) != other.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

// Routes that are no screen of the signed-in window: the sign-in page, which the session
// leaves, and the chart window's own page.
bool sweepSkipsRoute(const QString& route) {
    return route == QLatin1String("/") || route == QLatin1String("/chart-window");
}

// Every gate open: the menus' entries as the widest session of a role has them.
class SweepOpenGates final : public ShellGates {
public:
    bool showOperationsTab(const QString&) const override { return true; }
    bool showSurveillanceTab(const QString&) const override { return true; }
    bool showCreateUserMenuItem(const QString&) const override { return true; }
    bool showSettlementProgressMenuItem(const QString&) const override { return true; }
    bool showIndianTokenUpdateMenuItem(const QString&) const override { return true; }
    bool showProfitLossReportMenuItem(const QString&) const override { return true; }
    bool showManualTradeMenuItem(const QString&) const override { return true; }
    bool showDeleteTradeActions(const QString&) const override { return true; }
    bool showRejectTradeActions(const QString&) const override { return true; }
    bool enabled(const QString&) const override { return true; }
    int revision() const override { return 1; }
};

// The labels of the menu entries that open a page (which the route walk reads) for a role.
QSet<QString> pageEntriesOf(const QString& role) {
    QSet<QString> out;
    for (const AppBarTab& tab : AppBarTabs::build(role, SweepOpenGates()))
        for (const MenuItemData& entry : tab.items.value_or(QList<MenuItemData>()))
            if (entry.action.kind == MenuAction::Kind::page)
                out.insert(entry.label.trimmed());
    return out;
}

// Whether `widget` belongs to the shell around a page (its rail, which signs out, and its strip
// of open pages) rather than to the page's own body.
bool inShellChrome(const QWidget* widget, const QWidget* page) {
    for (const QWidget* w = widget; w != nullptr && w != page; w = w->parentWidget())
        if (w->inherits("brakenvale::CommonAppBar") || w->objectName() == QLatin1String("app_bar_strip_row"))
            return true;
    return false;
}

// The single-choice lists that stand with nothing chosen in the nearest box around `button`
// (within `page`) that holds any list: a press there (a filter bar's View) waits on their choice.
QList<QPointer<AppDropdown>> unchosenListsBeside(QAbstractButton* button, QWidget* page) {
    QList<QPointer<AppDropdown>> unchosen;
    for (QWidget* box = button->parentWidget(); box != nullptr; box = box->parentWidget()) {
        bool anyList = false;
        for (AppDropdown* list : box->findChildren<AppDropdown*>()) {
            if (!list->isVisible() || inShellChrome(list, page))
                continue;
            anyList = true;
            const AppDropdownType type = list->options().type;
            if (list->isEnabled() && (type == AppDropdownType::simple || type == AppDropdownType::search) &&
                !list->somethingChosen() && !list->options().items.isEmpty())
                unchosen << list;
        }
        if (anyList || box == page)
            break;
    }
    return unchosen;
}

// One part of the sweep: a role, the theme its pages are first built in, and what it walks: the
// first part of a role its menus and tools, each other part a share of the
// route table (the routes whose place in it leaves `part` - 1 over `parts` - 1). Parts keep each
// test's run short on a small machine.
struct SweepPart {
    const char* account;
    bool startDark;
    int part;
    int parts;
};

class ContrastSweepTest : public JourneyTest, public ::testing::WithParamInterface<SweepPart> {
protected:
    // The client's books hold rows (a closed deal, an open position and a resting order), so that
    // their rows, and the buttons painted on them, show to both roles.
    void seedSandbox(sandbox::SandboxServer& server) override {
        sandbox::TradingEngine& engine = *sandbox::TradingEngine::of(server);
        const auto place = [&](sandbox::EngineOrderSide side, sandbox::EngineOrderType type, double price,
                               const char* symbol) {
            sandbox::EngineOrderRequest request;
            request.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
            request.symbol = QString::fromLatin1(symbol);
            request.side = side;
            request.type = type;
            request.lots = 1;
            request.price = price;
            const sandbox::EngineResult result = engine.place(request);
            ASSERT_TRUE(result.ok()) << result.message.toStdString();
        };
        place(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, "CRUDEOIL");
        place(sandbox::EngineOrderSide::sell, sandbox::EngineOrderType::market, 0, "CRUDEOIL");
        place(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, "GOLD");
        place(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, "SILVER");
        // The binary window's part: the client's open binary trade, so that the window's figures
        // show it by its symbol as well.
        if (GetParam().part == kBinaryWindows) {
            qint64 symbolId = 0;
            for (const sandbox::CatalogueSymbol& symbol : sandbox::catalogueSymbols())
                if (symbol.exchangeId == 4 && symbolId == 0)
                    symbolId = symbol.id;
            const std::optional<sandbox::SandboxAccount> client =
                sandbox::SandboxAccounts::byUserName(QStringLiteral("client"));
            sandbox::BinaryDeskTrade placed;
            const std::optional<QString> refused =
                sandbox::BinaryDesk::of(server)->place(client->id, client->userName, client->role,
                                                       QJsonObject{{QStringLiteral("symbol_id"), symbolId},
                                                                   {QStringLiteral("timeframe_id"), 3},
                                                                   {QStringLiteral("direction"), QStringLiteral("UP")},
                                                                   {QStringLiteral("amount"), 150}},
                                                       &placed);
            ASSERT_FALSE(refused.has_value()) << refused.value_or(QString()).toStdString();
        }
    }

    // Measures every visible window (the main one and any popup or list open over it). A text
    // below its minimum is reported once for all the places it shows in.
    void measure(const QString& where) {
        const GalleryShots::Drawing drawing;
        for (QWidget* shown : visibleWindows()) {
            int measured = 0;
            const QList<ContrastShortfall> found = contrastShortfalls(shown, &measured);
            m_texts += measured;
            for (const ContrastShortfall& shortfall : found) {
                const QString key = theme() + shortfall.text.widget + shortfall.text.text + shortfall.ink.name() +
                                    shortfall.background.name();
                Fault& fault = m_faults[key];
                if (fault.places++ == 0)
                    fault.first = QStringLiteral("%1 %2: %3").arg(theme(), where, describe(shortfall));
            }
        }
    }

    // Waits until the program has sent the sandbox nothing new for a moment and no animation
    // that ends is running (a spinner or a ticker that loops for good does not hold the walk).
    void settleScreen() {
        const auto animating = [] {
            for (QWidget* top : visibleWindows())
                for (const QAbstractAnimation* animation : top->findChildren<QAbstractAnimation*>())
                    if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0 &&
                        animation->totalDuration() >= 0)
                        return true;
            return false;
        };
        qsizetype seen = -1;
        QElapsedTimer quiet;
        waitUntil(
            [&] {
                if (sandbox().captured().size() != seen || animating()) {
                    seen = sandbox().captured().size();
                    quiet.restart();
                }
                return quiet.elapsed() >= 100;
            },
            2s);
    }

    QString theme() const { return m_dark ? QStringLiteral("dark") : QStringLiteral("light"); }

    // The theme switch of the window, as the rail's button flips it.
    void setTheme(bool dark) {
        m_dark = dark;
        if (ThemeController* controller = ThemeController::of(&window()))
            controller->setDark(dark);
        settle();
    }

    Navigator* navigator() const { return m_root ? m_root->findChild<Navigator*>() : nullptr; }

    void closeDialogs() {
        for (int i = 0; i < 6 && topDialog() != nullptr; ++i) {
            if (!closeTopDialog())
                break;
            settleScreen();
        }
        if (topDialog() != nullptr) {
            QList<QPointer<CommonDialog>> open;
            for (CommonDialog* dialog : CommonDialog::openDialogs(&window()))
                open << dialog;
            CommonDialog::closeDialogs(open);
            settle();
        }
        for (QWidget* other : otherWindows())
            other->close();
        settle();
    }

    // Opens each drop-down list of `scope` in turn, measures it open and closes it. A list of
    // the same name (the filter bar's lists, on every book) is opened once per role and theme.
    void sweepDropdowns(const QString& where, QWidget* scope) {
        QList<QPointer<QWidget>> fields;
        for (AppDropdown* dropdown : scope->findChildren<AppDropdown*>())
            if (dropdown->isVisible() && dropdown->isEnabled())
                fields << dropdown;
        for (QComboBox* box : scope->findChildren<QComboBox*>())
            if (box->isVisible() && box->isEnabled() && box->count() > 0)
                fields << box;
        for (const QPointer<QWidget>& field : fields) {
            if (!field || !field->isVisible())
                continue;
            const QString name = field->objectName();
            if (!name.isEmpty() && !m_listsOpened.insert(m_account + theme() + name).second)
                continue;
            if (!clickAt(field, field->rect().center()))
                continue;
            settleScreen();
            const auto* dropdown = qobject_cast<AppDropdown*>(field.data());
            const auto* box = qobject_cast<QComboBox*>(field.data());
            if ((dropdown && dropdown->isOpen()) || (box && box->view()->isVisible())) {
                ++m_lists;
                measure(where + QStringLiteral(" > list ") + (name.isEmpty() ? QStringLiteral("(unnamed)") : name));
            }
            if (field) {
                if (auto* open = qobject_cast<AppDropdown*>(field.data()))
                    AppDropdown::dismissAnyOpen(open);
                if (auto* open = qobject_cast<QComboBox*>(field.data()))
                    open->hidePopup();
            }
            settle();
        }
    }

    // What shows now, in this theme and then in the other (the theme flipped while it is
    // open), with its lists opened in each.
    void sweepBothThemes(const QString& where, const std::function<QWidget*()>& scope) {
        for (int side = 0; side < 2; ++side) {
            if (side == 1) {
                setTheme(!m_dark);
                settleScreen();
            }
            measure(where);
            if (QWidget* lists = scope())
                sweepDropdowns(where, lists);
        }
    }

    // Closes the dialogs above the first `keep` and the windows other than the first `windows`
    // that a press opened: through their header's close button where it has one.
    void closeAbove(int keep, int windows) {
        for (int i = 0; i < 6 && CommonDialog::openDialogs(&window()).size() > keep; ++i) {
            if (!closeTopDialog())
                break;
            settleScreen();
        }
        const QList<CommonDialog*> open = CommonDialog::openDialogs(&window());
        if (open.size() > keep) {
            QList<QPointer<CommonDialog>> extra;
            for (int i = keep; i < open.size(); ++i)
                extra << open.at(i);
            CommonDialog::closeDialogs(extra);
            settle();
        }
        const QList<QWidget*> others = otherWindows();
        for (int i = windows; i < others.size(); ++i)
            others.at(i)->close();
        settle();
    }

    // Reads what a press (named `name`) opened over `dialogs` dialogs and `windows` other windows:
    // a dialog or a window in both themes, with its tabs and (`depth` 0) its rows pressed in turn.
    // A dialog or window of a title is read once per role. A press that led to another page brings
    // `route` back and answers true: what the caller walked is gone.
    bool readWhatOpened(const QString& where, const QString& name, const QString& route, int dialogs, int windows,
                        int depth) {
        if (!route.isEmpty() && topRoute() != route) {
            navigator()->pushNamedAndRemoveAll(route);
            settleScreen();
            closeAbove(0, 0);
            return true;
        }
        const QList<CommonDialog*> open = CommonDialog::openDialogs(&window());
        const QList<QWidget*> others = otherWindows();
        QPointer<QWidget> shown;
        QString title;
        if (open.size() > dialogs) {
            shown = open.last();
            title = open.last()->title();
        } else if (others.size() > windows) {
            shown = others.last();
            title = others.last()->windowTitle();
        }
        if (!shown)
            return false;
        // The platform's own file dialog (a save or open window) is the desktop's, not drawn in
        // the program's themes: the person cancels it.
        if (shown->inherits("QFileDialog")) {
            shown->close();
            settle();
            closeAbove(dialogs, windows);
            return false;
        }
        if (title.trimmed().isEmpty())
            title = name.simplified();
        if (m_read.insert(m_account + title).second) {
            m_dialogs.insert(title);
            const QString place = QStringLiteral("%1 > %2").arg(where, title);
            sweepBothThemes(place, [shown]() -> QWidget* { return shown.data(); });
            setTheme(!m_dark);
            if (shown)
                sweepTabs(place, shown);
            if (shown && depth == 0)
                sweepRows(place, shown, route, depth + 1);
        }
        closeAbove(dialogs, windows);
        return false;
    }

    // Chooses each tab of each tab row in `scope` in turn and reads what it shows, in this theme
    // and then, back from the last tab, in the other. A row of the same name is walked once per role.
    void sweepTabs(const QString& where, QWidget* scope) {
        for (AppTabBar* bar : scope->findChildren<AppTabBar*>()) {
            if (!bar->isVisible() || !bar->isEnabled() || inShellChrome(bar, scope))
                continue;
            const QString name = bar->objectName().isEmpty() ? where : bar->objectName();
            if (!m_tabRowsWalked.insert(m_account + name).second)
                continue;
            QPointer<AppTabBar> held = bar;
            int tabs = 0;
            while (!bar->tabText(tabs).isEmpty())
                ++tabs;
            const int first = bar->selectedIndex();
            for (int side = 0; side < 2 && held; ++side) {
                if (side == 1) {
                    setTheme(!m_dark);
                    settleScreen();
                }
                for (int step = 0; step < tabs && held; ++step) {
                    const int tab = side == 0 ? step : tabs - 1 - step;
                    if (tab == first && side == 0)
                        continue;
                    if (!clickTabOf(held, tab))
                        continue;
                    settleScreen();
                    ++m_tabs;
                    if (held)
                        measure(QStringLiteral("%1 > tab %2").arg(where, held->tabText(tab)));
                }
            }
            setTheme(!m_dark);
            if (held && held->selectedIndex() != first)
                clickTabOf(held, first);
            settleScreen();
        }
    }

    // Presses what the first row of each table of `scope` shows (each text, link, button and icon
    // painted in its cells, the wheel bringing a column in) and then double-clicks the row, as a
    // person opens a row's details; reads each dialog or window that opens. A table of the same
    // name (the books' rows) is walked once per role.
    void sweepRows(const QString& where, QWidget* scope, const QString& route, int depth) {
        QList<QPointer<QAbstractItemView>> views;
        for (QAbstractItemView* view : scope->findChildren<QAbstractItemView*>())
            if (view->isVisible() && view->model() && view->model()->rowCount() > 0 &&
                view->window() == scope->window() && !inShellChrome(view, scope))
                views << view;
        for (const QPointer<QAbstractItemView>& view : views) {
            if (!view || !view->isVisible() || view->model()->rowCount() == 0)
                continue;
            const QString name = view->objectName().isEmpty() ? where : view->objectName();
            if (!m_tablesWalked.insert(m_account + name).second)
                continue;
            ++m_rowsWalked;
            const int dialogs = int(CommonDialog::openDialogs(&window()).size());
            const int windows = int(otherWindows().size());
            const auto* table = qobject_cast<const QTableView*>(view.data());
            QSet<QString> pressed;
            QList<PaintedText> texts;
            for (int column = 0; view && column < view->model()->columnCount(); ++column) {
                if (table && table->isColumnHidden(column))
                    continue;
                const QModelIndex index = view->model()->index(0, column);
                QRect cellArea = view->visualRect(index);
                if (cellArea.isEmpty())
                    continue;
                if (!view->viewport()->rect().contains(cellArea)) {
                    scrollIntoView(view, index);
                    settle();
                    texts.clear();
                    cellArea = view->visualRect(index);
                }
                if (texts.isEmpty())
                    texts = paintedTexts(view->window());
                const QRect inWindow(view->viewport()->mapTo(view->window(), cellArea.topLeft()), cellArea.size());
                QList<QPoint> targets;
                for (const PaintedText& text : texts)
                    if (inWindow.contains(text.area.center()) && !pressed.contains(text.text)) {
                        pressed.insert(text.text);
                        targets << text.area.center() - inWindow.topLeft() + cellArea.topLeft();
                    }
                for (const QPoint& at : targets) {
                    if (!view || !clickAt(view->viewport(), at))
                        continue;
                    settleScreen();
                    if (readWhatOpened(where, QStringLiteral("row"), route, dialogs, windows, depth))
                        return;
                    texts.clear();
                }
            }
            if (!view)
                continue;
            scrollIntoView(view, view->model()->index(0, 0));
            const QRect first = view->visualRect(view->model()->index(0, 0));
            if (!first.isEmpty() && clickAt(view->viewport(), first.center(), Qt::LeftButton, Qt::NoModifier, true)) {
                settleScreen();
                if (readWhatOpened(where, QStringLiteral("row"), route, dialogs, windows, depth))
                    return;
            }
        }
    }

    // Presses each button of the page that a person reaches there (one of a kind per role: the
    // filter bar's View and Reset are on every report) and reads each dialog it opens. A button
    // whose box holds lists with nothing chosen is pressed as a person does, once the first entry
    // of each is chosen, on every page (what it opens depends on the page: a margin view's
    // dialog). A press that leads to another page brings the route back and ends the page.
    void sweepButtons(const QString& route, QWidget* page) {
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->isEnabled() && !inShellChrome(button, page) &&
                !(button->text().trimmed().isEmpty() && button->accessibleName().trimmed().isEmpty()))
                buttons << button;
        for (const QPointer<QAbstractButton>& button : buttons) {
            if (!button || !button->isVisible() || !button->isEnabled())
                continue;
            const QString name = button->text().trimmed().isEmpty() ? button->accessibleName() : button->text();
            const QString kind = QString::fromLatin1(button->metaObject()->className()) + button->objectName() + name;
            const QList<QPointer<AppDropdown>> unchosen = unchosenListsBeside(button, page);
            if (!m_buttonsPressed.insert(m_account + kind + (unchosen.isEmpty() ? QString() : route)).second)
                continue;
            for (const QPointer<AppDropdown>& list : unchosen)
                if (list && list->isVisible() && !list->options().items.isEmpty())
                    chooseFromDropdown(list, list->options().items.first());
            if (!unchosen.isEmpty())
                settleScreen();
            if (!button || !button->isVisible() || !button->isEnabled() || !clickAt(button, button->rect().center()))
                continue;
            settleScreen();
            if (readWhatOpened(m_account + QLatin1Char(' ') + route, name, route, 0, 0, 0))
                return;
        }
    }

    void sweepRoutes() {
        Navigator* nav = navigator();
        ASSERT_NE(nav, nullptr);
        const bool startDark = m_dark;
        int place = -1;
        for (const QString& route : nav->routes().names()) {
            if (sweepSkipsRoute(route))
                continue;
            if (++place % (m_parts - 1) != m_part - 1)
                continue;
            // One page at a time: the walk leaves none of the pages it passed open behind it.
            nav->pushNamedAndRemoveAll(route);
            settle();
            if (topRoute() != route) {
                ++m_refused;
                continue;
            }
            settleScreen();
            m_pages.insert(route);
            sweepBothThemes(m_account + QLatin1Char(' ') + route, [this] { return navigator()->topPage(); });
            closeDialogs();
            setTheme(startDark);
            if (QWidget* page = navigator()->topPage())
                sweepButtons(route, page);
            if (QPointer<QWidget> page = navigator()->topPage(); page && topRoute() == route)
                sweepTabs(m_account + QLatin1Char(' ') + route, page);
            if (QPointer<QWidget> page = navigator()->topPage(); page && topRoute() == route)
                sweepRows(m_account + QLatin1Char(' ') + route, page, route, 0);
        }
        nav->pushNamedAndRemoveAll(QStringLiteral("/market-watch"));
        settle();
    }

    QStringList shownNamed(const QString& prefix) {
        QStringList names;
        for (QWidget* widget : window().findChildren<QWidget*>())
            if (widget->isVisible() && widget->objectName().startsWith(prefix) && !widget->accessibleName().isEmpty())
                names << widget->accessibleName();
        return names;
    }

    // The rail's tabs and every entry of their menus, as the role is shown them: each menu open,
    // and each entry that opens a dialog or a tool rather than a page the route walk has seen.
    void sweepMenus() {
        for (const QString& tab : shownNamed(QStringLiteral("nav_tab_"))) {
            if (!openMenu({tab}))
                continue;
            settleScreen();
            const QStringList entries = shownNamed(QStringLiteral("nav_menu_"));
            if (!entries.isEmpty()) {
                ++m_lists;
                measure(QStringLiteral("%1 menu %2").arg(m_account, tab));
                pressKey(Qt::Key_Escape);
                settle();
            }
            for (const QString& entry : entries) {
                if (m_pageEntries.contains(entry.trimmed()))
                    continue;
                if (!openMenu({tab, entry}))
                    continue;
                settleScreen();
                if (topDialog() != nullptr || !otherWindows().isEmpty())
                    readWhatOpened(QStringLiteral("%1 %2").arg(m_account, tab), entry, topRoute(), 0, 0, 0);
                else if (!topRoute().isEmpty())
                    m_pages.insert(topRoute());
                closeDialogs();
            }
        }
    }

    // The binary-trading window, which a person opens from the market depth (F5) of a market
    // watch row by choosing BINARY in its exchange list.
    void sweepBinaryWindow() {
        navigator()->pushNamedAndRemoveAll(QStringLiteral("/market-watch"));
        settleScreen();
        QAbstractItemView* quotes = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            quotes = marketWatchTable();
            return quotes && quotes->model()->rowCount() > 0;
        })) << "the market watch's rows";
        ASSERT_TRUE(clickCell(quotes, 0, QStringLiteral("SYMBOL")));
        pressKey(Qt::Key_F5);
        AppDropdown* exchanges = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            QWidget* dialog = topDialog();
            for (AppDropdown* field : dialog ? dialog->findChildren<AppDropdown*>() : QList<AppDropdown*>{})
                if (field->isVisible() && field->options().items.contains(QStringLiteral("BINARY")))
                    exchanges = field;
            return exchanges != nullptr;
        })) << "the market depth's exchange list";
        const int windows = int(otherWindows().size());
        ASSERT_TRUE(chooseFromDropdown(exchanges, QStringLiteral("BINARY")));
        ASSERT_TRUE(waitUntil([&] { return int(otherWindows().size()) > windows; }, 20s)) << "the binary window";
        settleScreen();
        readWhatOpened(m_account + QStringLiteral(" market depth"), QStringLiteral("Binary"), QString(),
                       int(CommonDialog::openDialogs(&window()).size()), windows, 0);
        closeDialogs();
    }

    void sweepAs(const QString& account, bool startDark) {
        m_account = account;
        m_pageEntries = pageEntriesOf(sandbox::SandboxAccounts::byUserName(account)->role);
        ASSERT_TRUE(signIn(account));
        setTheme(startDark);
        if (m_part == kBinaryWindows)
            sweepBinaryWindow();
        else if (m_part == 0)
            sweepMenus();
        else
            sweepRoutes();
        setTheme(false);
        ASSERT_TRUE(signOut());
    }

    // Two pages of the staff account as the program draws them in the light theme (signed in
    // and out again): a program of the process draws them as any other does.
    QList<QImage> drawnPages() {
        QList<QImage> pictures;
        if (!signIn(QStringLiteral("admin")))
            return pictures;
        setTheme(false);
        for (const char* route : {"/brokerage", "/exchange-settings"}) {
            navigator()->pushNamedAndRemoveAll(QString::fromLatin1(route));
            settleScreen();
            QWidget* page = navigator()->topPage();
            if (!page || topRoute() != QLatin1String(route))
                continue;
            // The page's own body: the shell around it (the rail's connection dots, the strip of
            // open pages) shows what the session does at the moment.
            QImage picture = page->grab().toImage();
            QPainter cover(&picture);
            for (QWidget* part : page->findChildren<QWidget*>())
                if (part->isVisible() && inShellChrome(part, page))
                    cover.fillRect(QRect(part->mapTo(page, QPoint()), part->size()), Qt::black);
            cover.end();
            pictures << picture;
        }
        EXPECT_TRUE(signOut());
        return pictures;
    }

public:
    // The part that reads the binary window, for each role in turn within one program (signed out
    // and in again, as a person would). A binary window starts its program through the program's
    // own entry point, in the same process: the program started after it draws as the one before.
    static constexpr int kBinaryWindows = -1;

protected:
    struct Fault {
        int places = 0;
        QString first;
    };

    QString m_account;
    int m_part = 0;
    int m_parts = 1;
    bool m_dark = false;
    int m_texts = 0;
    int m_lists = 0;
    int m_refused = 0;
    QSet<QString> m_pages;
    QSet<QString> m_pageEntries;
    QSet<QString> m_dialogs;
    std::set<QString> m_listsOpened;
    std::set<QString> m_buttonsPressed;
    std::set<QString> m_read;
    std::set<QString> m_tabRowsWalked;
    std::set<QString> m_tablesWalked;
    int m_tabs = 0;
    int m_rowsWalked = 0;
    QMap<QString, Fault> m_faults;
};

// Each role's pages are built in one theme and flipped to the other while open (the staff
// account's first built light, the client's dark), so both a page made in a theme and one
// carried over a switch are read.
TEST_P(ContrastSweepTest, EveryTextOfEveryScreenReadsInBothThemes) {
    const SweepPart part = GetParam();
    m_part = part.part;
    m_parts = part.parts;
    if (m_part == kBinaryWindows) {
        const QStyle* style = QApplication::style();
        const QList<QImage> before = drawnPages();
        sweepAs(QStringLiteral("admin"), false);
        sweepAs(QStringLiteral("master"), true);
        sweepAs(QStringLiteral("client"), true);
        restartProgram();
        const QList<QImage> after = drawnPages();
        EXPECT_EQ(QApplication::style(), style) << "the application's style was replaced";
        ASSERT_EQ(after.size(), before.size());
        EXPECT_FALSE(before.isEmpty());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const QRect area = differingArea(before.at(i), after.at(i));
            EXPECT_TRUE(area.isEmpty()) << "page " << i << " draws otherwise in the next program, within " << area.x()
                                        << "," << area.y() << " " << area.width() << "x" << area.height();
        }
    } else {
        sweepAs(QString::fromLatin1(part.account), part.startDark);
    }
    std::cout << "[ contrast ] " << m_pages.size() << " pages, " << m_dialogs.size() << " dialogs and tools, "
              << m_lists << " lists and menus opened, " << m_tabs << " tabs chosen, " << m_rowsWalked
              << " tables' first rows pressed, " << m_texts << " texts measured in both themes; " << m_refused
              << " routes refused to a role" << std::endl;
    QStringList pages(m_pages.cbegin(), m_pages.cend());
    pages.sort();
    std::cout << "[ contrast ] pages read: " << pages.join(QStringLiteral(", ")).toStdString() << std::endl;
    QStringList dialogs(m_dialogs.cbegin(), m_dialogs.cend());
    dialogs.sort();
    std::cout << "[ contrast ] dialogs and windows read: " << dialogs.join(QStringLiteral(", ")).toStdString()
              << std::endl;
    if (m_part <= 0)
        EXPECT_FALSE(m_dialogs.isEmpty());
    else
        EXPECT_FALSE(m_pages.isEmpty());
    QStringList faults;
    for (const Fault& fault : m_faults)
        faults << fault.first + (fault.places > 1 ? QStringLiteral(" (and %1 more)").arg(fault.places - 1) : QString());
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts below their contrast:\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

constexpr int kSweepParts = 4;
INSTANTIATE_TEST_SUITE_P(
    EveryRoleAndPart, ContrastSweepTest,
    ::testing::Values(SweepPart{"everyRole", false, ContrastSweepTest::kBinaryWindows, kSweepParts},
                      SweepPart{"admin", false, 0, kSweepParts}, SweepPart{"admin", false, 1, kSweepParts},
                      SweepPart{"admin", false, 2, kSweepParts}, SweepPart{"admin", false, 3, kSweepParts},
                      SweepPart{"master", true, 0, kSweepParts}, SweepPart{"master", true, 1, kSweepParts},
                      SweepPart{"master", true, 2, kSweepParts}, SweepPart{"master", true, 3, kSweepParts},
                      SweepPart{"client", true, 0, kSweepParts}, SweepPart{"client", true, 1, kSweepParts},
                      SweepPart{"client", true, 2, kSweepParts}, SweepPart{"client", true, 3, kSweepParts}),
    [](const ::testing::TestParamInfo<SweepPart>& info) {
        if (info.param.part == ContrastSweepTest::kBinaryWindows)
            return std::string("binaryWindows");
        return std::string(info.param.account) + "Part" + std::to_string(info.param.part);
    });

} // namespace
} // namespace brakenvale::test
