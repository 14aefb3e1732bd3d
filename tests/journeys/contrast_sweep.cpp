/*
 * Drives the running application the way a person would and measures the contrast of painted text
 * and field edges on what it reaches, in the light and the dark theme. sweepAs signs in and, by
 * m_part, walks the menus, a share of the routes, or the chart or binary window. What a press
 * opens goes through readWhatOpened, which reads it and lets pressWithin press on inside it, level
 * by level. Every reading ends in measure, which pools shortfalls in m_faults. String sets keyed
 * by account and name keep repeated surfaces from being walked again, and m_dark must match the
 * theme on screen, because switches are made by negating it.
 */
#include "tests/journeys/contrast_sweep.h"

#include "config/top_bar/app_bar_tabs.h"
#include "config/top_bar/shell_gates.h"
#include "core/router/navigator.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/screens/wizard_stepper.h"
#include "features/chart_windows/domain/chart_window_args.h"
#include "root/root_view.h"
#include "sandbox/access_policy.h"
#include "sandbox/binary_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/trading_engine.h"
#include "tests/journeys/journey_harness_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/painted_text_contrast.h"
#include "tests/support/run_task.h"
#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace brakenvale::test {

namespace {

// Routes that are no screen of the signed-in window: the sign-in page, which the session
// leaves, and the chart window's own page.
bool sweepSkipsRoute(const QString& route) {
    // Both comparisons are exact, so a longer route that merely begins with one of these is still
    // walked.
    return route == QLatin1String("/") || route == QLatin1String("/chart-window");
}

// Every gate open: the menus' entries as the widest session of a role has them.
class SweepOpenGates final : public ShellGates {
public:
    // The arguments are ignored, so whatever differs between roles in the built tabs comes from
    // AppBarTabs::build and not from a gate.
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
    // The answers never change, so one constant number is enough.
    int revision() const override { return 1; }
};

// The labels of the menu entries that open a page (which the route walk reads) for a role.
QSet<QString> pageEntriesOf(const QString& role) {
    // Labels are trimmed here and again in sweepMenus before the lookup. The set holds labels
    // without their tab, so a label that opens a page under one tab is left out of the menu walk
    // under every tab.
    QSet<QString> out;
    // The gates object is a temporary that lives only for the call to build. A tab without items
    // falls back to an empty list and adds nothing.
    for (const AppBarTab& tab : AppBarTabs::build(role, SweepOpenGates()))
        for (const MenuItemData& entry : tab.items.value_or(QList<MenuItemData>()))
            if (entry.action.kind == MenuAction::Kind::page)
                out.insert(entry.label.trimmed());
    return out;
}

// Whether `widget` belongs to the shell around a page (its rail, which signs out, and its strip
// of open pages) rather than to the page's own body.
bool inShellChrome(const QWidget* widget, const QWidget* page) {
    // The climb starts at the widget itself and stops before testing `page`. Class names are
    // compared as strings, which needs the full namespace but not the class's header.
    for (const QWidget* w = widget; w != nullptr && w != page; w = w->parentWidget())
        if (w->inherits("brakenvale::CommonAppBar") || w->objectName() == QLatin1String("app_bar_strip_row"))
            return true;
    return false;
}

// The single-choice lists that stand with nothing chosen in the nearest box around `button`
// (within `page`) that holds any list: a press there (a filter bar's View) waits on their choice.
QList<QPointer<AppDropdown>> unchosenListsBeside(QAbstractButton* button, QWidget* page) {
    // Guarded pointers are handed out because choosing in one list may rebuild the page and delete
    // another.
    QList<QPointer<AppDropdown>> unchosen;
    // Climbs one parent at a time and searches everything below each box, so the first box that
    // holds a visible list is the nearest one.
    for (QWidget* box = button->parentWidget(); box != nullptr; box = box->parentWidget()) {
        bool anyList = false;
        for (AppDropdown* list : box->findChildren<AppDropdown*>()) {
            if (!list->isVisible() || inShellChrome(list, page))
                continue;
            // Set before the type and state are looked at: a list that is disabled or already
            // chosen still ends the climb, and lists farther out are then left alone.
            anyList = true;
            const AppDropdownType type = list->options().type;
            if (list->isEnabled() && (type == AppDropdownType::simple || type == AppDropdownType::search) &&
                !list->somethingChosen() && !list->options().items.isEmpty())
                unchosen << list;
        }
        // Tested after the scan, so the lists directly in `page` are still considered before the
        // climb ends there.
        if (anyList || box == page)
            break;
    }
    return unchosen;
}

} // namespace

// Prepares the server before the walk: orders go straight into the engine, then a guard is
// installed that pressWithin switches on and off through m_refusingActs.
void ContrastSweep::seedSandbox(sandbox::SandboxServer& server) {
    sandbox::TradingEngine& engine = *sandbox::TradingEngine::of(server);
    // ASSERT_TRUE leaves only this lambda when an order is refused. The test is marked as failed,
    // but the remaining orders are still placed and the guard is still set.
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
    // The one limit order is the only one that carries a price; the market orders pass 0.
    place(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, "SILVER");
    // The binary window's part: the client's open binary trade, so that the window's figures
    // show it by its symbol as well.
    // While the sweep presses inside a dialog, every request that would change what an
    // account holds is refused before its route runs: a press that saves, submits or deletes
    // changes nothing, and is counted.
    server.setGuard([this, &server](const sandbox::SandboxRequest& request, const QString& method,
                                    const QString& pattern) -> std::optional<sandbox::SandboxReply> {
        // A draft the walk writes while it fills a form is its own and changes no account; the
        // draft's submission stays refused.
        const bool ownDraft = pattern.startsWith(QLatin1String("/api/v1/user-create-drafts")) &&
                              !pattern.endsWith(QLatin1String("/submit"));
        // The member is read at each request, so flipping it takes effect at once without setting
        // a new guard. A pattern under user-create-drafts passes here unless it ends in "/submit".
        // Since the lambda holds `this` and `server` by reference, both must outlive the guard.
        if (m_refusingActs && !ownDraft) {
            // Only a route whose rule counts as acting is refused. A route without a rule, or one
            // that merely reads, goes on to the access check below.
            const sandbox::AccessRule* rule = sandbox::accessRuleFor(method, pattern);
            if (rule != nullptr && sandbox::isKeyedActingRule(*rule)) {
                // Noted by method and route pattern rather than by the actual path, so the same
                // action on two different records is one entry.
                m_actsRefused.insert(method + QLatin1Char(' ') + pattern);
                return sandbox::SandboxReply::error(409, QStringLiteral("Nothing is changed while it is read."));
            }
        }
        // Whatever was not refused above still goes through the ordinary access check, so the walk
        // sees the same permissions as a normal session.
        return sandbox::accessRefusal(server, request, method, pattern);
    });
    if (sweepPart().part == kBinaryWindows) {
        qint64 symbolId = 0;
        // Keeps the first symbol that matches: once symbolId is no longer 0, later matches are
        // passed over.
        for (const sandbox::CatalogueSymbol& symbol : sandbox::catalogueSymbols())
            if (symbol.exchangeId == 4 && symbolId == 0)
                symbolId = symbol.id;
        const std::optional<sandbox::SandboxAccount> client =
            sandbox::SandboxAccounts::byUserName(QStringLiteral("client"));
        sandbox::BinaryDeskTrade placed;
        // The call returns a reason when it refuses and no value when it accepts, hence the
        // ASSERT_FALSE after it.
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

// One reading of everything on screen in the current theme. Callers must settle the screen first,
// because the pixels are taken as they stand.
void ContrastSweep::measure(const QString& where) {
    // Given a name so that it lasts until the function returns; an unnamed temporary would be gone
    // at the end of this statement.
    const GalleryShots::Drawing drawing;
    for (QWidget* shown : visibleWindows()) {
        int measured = 0;
        // Returns the shortfalls and reports through the pointer how many texts were looked at, so
        // that m_texts also counts those that passed.
        QList<ContrastShortfall> found = contrastShortfalls(shown, &measured);
        m_texts += measured;
        // The outlines of editable fields and the chosen options, at 3:1, from the same pixels.
        int edges = 0;
        found += edgeShortfalls(shown, &edges);
        m_edges += edges;
        for (const ContrastShortfall& shortfall : found) {
            // The place is left out of the key on purpose: the same widget, text and pair of
            // colours met on ten screens is one fault with ten places, described by the first
            // screen. The theme is part of it, so light and dark are told apart.
            const QString key = theme() + shortfall.text.widget + shortfall.text.text + shortfall.ink.name() +
                                shortfall.background.name();
            Fault& fault = m_faults[key];
            // The old value is compared, so only the first meeting writes the description. This
            // relies on a new map entry starting at 0 places.
            if (fault.places++ == 0)
                fault.first = QStringLiteral("%1 %2: %3").arg(theme(), where, describe(shortfall));
        }
    }
}

// Waits until nothing was requested and nothing moved for 100 ms, but no longer than two seconds.
// The outcome of the wait is dropped, so a screen that keeps moving is read as it stands rather
// than failing the test.
void ContrastSweep::settleScreen() {
    const auto animating = [] {
        for (QWidget* top : visibleWindows())
            for (const QAbstractAnimation* animation : top->findChildren<QAbstractAnimation*>())
                if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0 &&
                    animation->totalDuration() >= 0)
                    return true;
        return false;
    };
    // No size equals -1, so the first check always starts the timer. Asking elapsed() of a timer
    // that was never started is undefined.
    qsizetype seen = -1;
    QElapsedTimer quiet;
    waitUntil(
        [&] {
            // A request seen 80 ms into the quiet restarts the count, so the wait then ends about
            // 180 ms after it first began.
            if (sandbox().captured().size() != seen || animating()) {
                seen = sandbox().captured().size();
                quiet.restart();
            }
            return quiet.elapsed() >= 100;
        },
        2s);
}

// The choice is recorded even when the window has no controller, so callers that switch with
// !m_dark stay in step with each other.
void ContrastSweep::setTheme(bool dark) {
    m_dark = dark;
    if (ThemeController* controller = ThemeController::of(&window()))
        controller->setDark(dark);
    settle();
}

// Returns to a bare main window. Dialogs are first closed by their own controls, as a person
// would, and only what resists is closed in code.
void ContrastSweep::closeDialogs() {
    // Six tries bound the loop in case a dialog keeps coming back, for example one that asks
    // before it closes.
    for (int i = 0; i < 6 && topDialog() != nullptr; ++i) {
        if (!closeTopDialog())
            break;
        settleScreen();
    }
    if (topDialog() != nullptr) {
        // Guarded pointers, since closing one dialog may delete others in the list.
        QList<QPointer<CommonDialog>> open;
        for (CommonDialog* dialog : CommonDialog::openDialogs(&window()))
            open << dialog;
        CommonDialog::closeDialogs(open);
        settle();
    }
    // Closed last, after the dialogs, so that no dialog is still holding the session when its
    // windows go.
    for (QWidget* other : otherWindows())
        other->close();
    settle();
}

// Opens each visible list in `scope`, reads it and closes it again, in the current theme only.
// sweepBothThemes calls it once for each theme.
void ContrastSweep::sweepDropdowns(const QString& where, QWidget* scope) {
    // Gathered before the first press, because opening a list adds and removes widgets while the
    // search would still be running.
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
        // A named list is opened once per account and theme, even if many pages show it. An
        // unnamed one cannot be recognised again and is opened wherever it is met. The name is
        // marked before the press, so a press that fails is not tried again.
        if (!name.isEmpty() && !m_listsOpened.insert(m_account + theme() + name).second)
            continue;
        if (!clickAt(field, field->rect().center()))
            continue;
        settleScreen();
        const auto* dropdown = qobject_cast<AppDropdown*>(field.data());
        const auto* box = qobject_cast<QComboBox*>(field.data());
        // A press that opened nothing, such as one on a list without entries, is not counted or
        // read.
        if ((dropdown && dropdown->isOpen()) || (box && box->view()->isVisible())) {
            ++m_lists;
            measure(where + QStringLiteral(" > list ") + (name.isEmpty() ? QStringLiteral("(unnamed)") : name));
        }
        // Reading the open list may have let its field go, so the guarded pointer is tested again
        // before the list is closed.
        if (field) {
            if (auto* open = qobject_cast<AppDropdown*>(field.data()))
                AppDropdown::dismissAnyOpen(open);
            if (auto* open = qobject_cast<QComboBox*>(field.data()))
                open->hidePopup();
        }
        settle();
    }
}

// Reads the surface in the current theme, switches, and reads it again. It switches only once:
// begun in light, it returns in dark, and the caller must switch back with setTheme.
void ContrastSweep::sweepBothThemes(const QString& where, const std::function<QWidget*()>& scope) {
    for (int side = 0; side < 2; ++side) {
        if (side == 1) {
            setTheme(!m_dark);
            settleScreen();
        }
        measure(where);
        // Asked for afresh on each side, because the switch or the lists just opened may have
        // replaced or closed the surface. Null skips the lists but keeps the reading.
        if (QWidget* lists = scope())
            sweepDropdowns(where, lists);
    }
}

// For a state that a further press would disturb, such as an open menu or a ticked row. It opens
// no lists and, unlike sweepBothThemes, returns in the theme it began with.
void ContrastSweep::readInPlaceBothThemes(const QString& where) {
    ++m_inPlaceReads;
    measure(where);
    setTheme(!m_dark);
    settleScreen();
    measure(where);
    setTheme(!m_dark);
    settleScreen();
}

void ContrastSweep::sweepChartControls(const QString& where, QWidget* chartWindow) {
    // The chart window draws some of its controls itself (the theme switch, the timeframe, the
    // buy and sell chips, the legend's title) and lays buttons over others (the zoom, the
    // timeframe chips): a person presses what lies where they look, so the walk presses each
    // along its middle, a step apart, and reads what a press opens or changes.
    static constexpr const char* kControls[] = {
        "brakenvale::ChartThemeToggle",   "brakenvale::ChartTimeframeBarView", "brakenvale::ChartBuySellOverlayView",
        "brakenvale::ChartLegendBarView", "brakenvale::ChartZoomControls",     "brakenvale::ChartTimeframeChips"};
    QList<QPointer<QWidget>> controls;
    // Matched by class name, and held by guarded pointers because a press on one control may
    // rebuild the others.
    for (QWidget* widget : chartWindow->findChildren<QWidget*>())
        if (widget->isVisible() && std::any_of(std::begin(kControls), std::end(kControls),
                                               [widget](const char* kind) { return widget->inherits(kind); }))
            controls << widget;
    // These addresses are only compared and never followed, so an entry whose button has since
    // been deleted is not dereferenced.
    QSet<const QWidget*> buttonsPressed;
    std::set<QString> changedRead;
    for (const QPointer<QWidget>& control : controls) {
        if (!control)
            continue;
        // Keeps what follows the last colon: "brakenvale::ChartZoomControls" becomes
        // "ChartZoomControls".
        const QString name = QString::fromLatin1(control->metaObject()->className()).section(u':', -1);
        // Half the height, but at least 12 pixels. A control 40 high is pressed at x = 10, 30, 50
        // and so on; one 16 high at 6, 18, 30.
        const int step = std::max(12, control->height() / 2);
        // The pointer and visibility are tested on every step because the previous press may have
        // removed the control.
        for (int x = step / 2; control && control->isVisible() && x < control->width(); x += step) {
            const QPoint global = control->mapToGlobal(QPoint(x, control->height() / 2));
            // Takes what is really on top at that point. It may be the control's own painted
            // surface or a button laid over it that is its child; anything else covers the control
            // there.
            QWidget* under = journeyWidgetAt(global);
            if (!under || (under != control.data() && !control->isAncestorOf(under)))
                continue; // something else lies over it there
            // The painted surface is pressed at every step since each spot may do something else,
            // whereas a child button wider than one step would otherwise be pressed several times.
            if (under != control.data() && buttonsPressed.contains(under))
                continue; // a button of its own, pressed once
            buttonsPressed.insert(under);
            // The window's picture before the press, only while this control's change is unread.
            const QImage before = changedRead.count(name) == 0 ? chartWindow->grab().toImage() : QImage();
            // Counts from before the press: whatever stands above them afterwards was opened by
            // it.
            const int dialogs = int(CommonDialog::openDialogs(&window()).size());
            const int windows = int(otherWindows().size());
            if (!clickAt(under, under->mapFromGlobal(global)))
                continue;
            settleScreen();
            ++m_paintedPresses;
            if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->isVisible()) {
                ++m_lists;
                readInPlaceBothThemes(QStringLiteral("%1 > %2 menu").arg(where, name));
                // Switching themes may already have closed the menu. Escape is sent only while a
                // popup is there, or it would reach the window behind.
                if (QApplication::activePopupWidget())
                    pressKey(Qt::Key_Escape);
                settleScreen();
            } else if (int(CommonDialog::openDialogs(&window()).size()) > dialogs ||
                       int(otherWindows().size()) > windows) {
                // The empty route turns off the check for a left page, and depth 1 keeps the rows
                // of the opened surface from being walked.
                readWhatOpened(where, name, QString(), dialogs, windows, 1);
                closeAbove(dialogs, windows);
            } else if (changedRead.insert(name).second) {
                // The chart moves with its quotes, so a change is read once a control.
                readIfChangedInPlace(QStringLiteral("%1 > %2").arg(where, name), chartWindow, before);
            }
        }
    }
}

// Ticks the first row of each table that has a tick box, reads what the tick brings up, and
// unticks it. At most one row in a table is touched.
void ContrastSweep::sweepRowTicks(const QString& where, QWidget* scope) {
    static const QString box = QStringLiteral("\u2610"); // an unticked row's box, as the table tells it
    QList<QPointer<QAbstractItemView>> views;
    for (QAbstractItemView* view : scope->findChildren<QAbstractItemView*>())
        if (view->isVisible() && view->model() && view->model()->rowCount() > 0 && !inShellChrome(view, scope))
            views << view;
    for (const QPointer<QAbstractItemView>& view : views) {
        if (!view || !view->isVisible() || view->model()->rowCount() == 0)
            continue;
        const QString name = view->objectName().isEmpty() ? where : view->objectName();
        // Looks along row 0 for the first column that shows an empty box. Cells with no area, such
        // as hidden columns, are passed over.
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex index = view->model()->index(0, column);
            const QRect cell = view->visualRect(index);
            // The set is touched last, after the box was found. A table without a box therefore
            // does not use up its name and can be looked at again later.
            if (cell.isEmpty() || index.data(Qt::DisplayRole).toString() != box ||
                !m_rowStatesRead.insert(m_account + name).second)
                continue;
            // Ticked as a person ticks it; what the tick brings (a bulk bar) is read in both
            // themes as it stands, and the box is pressed again to leave the page as it was.
            const int controls = shownButtons(scope);
            if (!clickAt(view->viewport(), cell.center()))
                break;
            settleScreen();
            // A bar that came up is recognised by extra visible buttons, for example 12 before and
            // 15 after. With no more buttons than before there is nothing new to read.
            if (view && shownButtons(scope) > controls)
                readInPlaceBothThemes(QStringLiteral("%1 > row ticked").arg(where));
            // The cell's place is asked for again, because the bar that appeared may have pushed
            // the table down.
            if (view && clickAt(view->viewport(), view->visualRect(view->model()->index(0, column)).center()))
                settleScreen();
            closeDialogs();
            break;
        }
    }
}

// Counts the shell's buttons too. That does no harm, as the result is only compared with another
// count of the same scope.
int ContrastSweep::shownButtons(QWidget* scope) {
    int shown = 0;
    for (const QAbstractButton* button : scope->findChildren<QAbstractButton*>())
        shown += button->isVisible() ? 1 : 0;
    return shown;
}

// Compares whole pictures pixel by pixel, so a surface that changes by itself also counts as
// changed. `before` must be a picture of the same surface, taken before the press.
void ContrastSweep::readIfChangedInPlace(const QString& where, QWidget* surface, const QImage& before) {
    if (surface && surface->isVisible() && surface->grab().toImage() != before)
        readInPlaceBothThemes(where);
}

// Chooses each other option of every radio group in `scope` in turn and reads the form it brings
// up. The last option stays chosen at the end.
void ContrastSweep::sweepKinds(const QString& where, QWidget* scope) {
    QList<QPointer<AppRadioGroup>> groups;
    for (AppRadioGroup* group : scope->findChildren<AppRadioGroup*>())
        if (group->isVisible() && group->isEnabled() && !inShellChrome(group, scope))
            groups << group;
    for (const QPointer<AppRadioGroup>& group : groups) {
        if (!group || !group->isVisible())
            continue;
        const QString name = group->objectName().isEmpty() ? where : group->objectName();
        // A group without an object name goes by `where`, so of several unnamed groups in one
        // place only the first is walked.
        if (!m_kindGroupsWalked.insert(m_account + name).second)
            continue;
        const int first = group->selectedIndex();
        // The group is not asked for a count: an empty rectangle marks the end. The pointer is
        // tested first, because a choice may rebuild the form and delete the group.
        for (int option = 0; group && !group->optionRect(option).isEmpty(); ++option) {
            // The option found chosen was read with the page itself.
            if (option == first)
                continue;
            if (!clickAt(group, group->optionRect(option).center().toPoint()))
                continue;
            settleScreen();
            ++m_choicesMade;
            // Options are numbered from 1 in the report, so index 2 reads as 3.
            readInPlaceBothThemes(QStringLiteral("%1 > %2 %3").arg(where, name).arg(option + 1));
        }
    }
}

// Closes only what stands above the given counts, so a dialog can be left open while those it
// brought up go. With `keep` 1 and three dialogs open, the last two are closed.
void ContrastSweep::closeAbove(int keep, int windows) {
    for (int i = 0; i < 6 && CommonDialog::openDialogs(&window()).size() > keep; ++i) {
        if (!closeTopDialog())
            break;
        settleScreen();
    }
    const QList<CommonDialog*> open = CommonDialog::openDialogs(&window());
    // For dialogs that did not close by their own controls. The first `keep` entries of the list
    // are spared, which relies on the list running from the oldest to the newest.
    if (open.size() > keep) {
        QList<QPointer<CommonDialog>> extra;
        for (int i = keep; i < open.size(); ++i)
            extra << open.at(i);
        CommonDialog::closeDialogs(extra);
        settle();
    }
    // Listed only now, since closing a dialog may have closed a window with it.
    const QList<QWidget*> others = otherWindows();
    for (int i = windows; i < others.size(); ++i)
        others.at(i)->close();
    settle();
}

// Reads what a press opened, presses on inside it and closes it. True means that the page was left
// and built anew, so the caller's pointers into the old page are of no use and it must stop its
// walk. False means that the caller may go on.
bool ContrastSweep::readWhatOpened(const QString& where, const QString& name, const QString& route, int dialogs,
                                   int windows, int depth, const std::function<bool()>& pressAgain) {
    // An empty route switches this check off for walks that do not belong to one page. Otherwise
    // the route is put back with nothing open over it.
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
    bool isWindow = false;
    // A new dialog is taken before a new window when both appeared, and the last of the list is
    // taken as the one just opened.
    if (open.size() > dialogs) {
        shown = open.last();
        title = open.last()->title();
    } else if (others.size() > windows) {
        shown = others.last();
        title = others.last()->windowTitle();
        isWindow = true;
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
    // Read once per account and title. Another surface of the same title is closed below without
    // being read, which also stops dialogs that open each other from being walked without end.
    if (m_read.insert(m_account + title).second) {
        m_dialogs.insert(title);
        const QString place = QStringLiteral("%1 > %2").arg(where, title);
        sweepBothThemes(place, [shown]() -> QWidget* { return shown.data(); });
        // sweepBothThemes ends in the other theme; this restores the one the walk began with.
        setTheme(!m_dark);
        if (shown)
            sweepTabs(place, shown);
        // Rows are walked only from a page's own level. A dialog opened from a row comes back here
        // with depth 1 and does not walk its rows again.
        if (shown && depth == 0)
            sweepRows(place, shown, route, depth + 1);
        if (shown) {
            // The walk's base: what shows with the surface it starts from, in the main window and
            // (a window's walk) in that window.
            const ShownSurfaces base = ShownSurfaces::of(window());
            // The main window's record does not cover what opens over a separate window, so that
            // window gets a record of its own.
            const std::optional<ShownSurfaces> baseOfWindow =
                isWindow ? std::optional<ShownSurfaces>(ShownSurfaces::of(*shown)) : std::nullopt;
            // Goes back to the walk's starting point: panels from the newest to the oldest, then
            // what the separate window shows anew, then the main window. Everything is captured by
            // value, as nested walks call this later.
            const auto home = [this, base, baseOfWindow, shown] {
                for (qsizetype i = m_walkPanels.size() - 1; i >= 0; --i)
                    closePanel(m_walkPanels.at(i));
                if (baseOfWindow && shown)
                    closeNewSince(*shown, *baseOfWindow);
                closeNewSince(window(), base);
            };
            // Finds the surface again after a press closed it. One that is still visible is
            // returned as it is; otherwise the press that opened it is repeated, and a new surface
            // counts only if it has the same title. Without pressAgain it stays closed.
            const auto reopen = [this, shown, pressAgain, title, base, isWindow]() -> QPointer<QWidget> {
                if (shown && shown->isVisible())
                    return shown;
                if (!pressAgain || !pressAgain())
                    return {};
                settleScreen();
                if (isWindow) {
                    for (const QPointer<QWidget>& other : base.newWindows(window()))
                        if (other && other->windowTitle() == title)
                            return other;
                    return {};
                }
                const QList<QPointer<CommonDialog>> opened = base.newDialogs(window());
                if (!opened.isEmpty() && opened.last() && opened.last()->title() == title)
                    return QPointer<QWidget>(opened.last().data());
                return {};
            };
            // The list belongs to a single walk. A panel left over from an earlier one must not
            // receive the Escape that `home` would send to it.
            m_walkPanels.clear();
            // When the walk inside left the page, it has already closed everything and put the
            // route back, so closeAbove is skipped.
            const bool left = pressWithin(PressPlace{place, title, shown, route, home, reopen}, depth + 1);
            m_walkPanels.clear();
            if (left)
                return true;
        }
    }
    closeAbove(dialogs, windows);
    return false;
}

namespace {

// Whether `button` is a part of a list, a tab row or a table inside `surface` (walked on their own).
bool partOfAWalkedWhole(const QAbstractButton* button, const QWidget* surface) {
    // Starts at the parent, so a button that is itself directly in the surface is not caught. Ends
    // at `surface`, which may itself lie inside a table.
    for (const QWidget* w = button->parentWidget(); w != nullptr && w != surface; w = w->parentWidget())
        if (qobject_cast<const AppDropdown*>(w) || qobject_cast<const AppTabBar*>(w) ||
            qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

} // namespace

QList<QAbstractButton*> ContrastSweep::choicesOf(QWidget* surface) {
    QList<QAbstractButton*> choices;
    // Radio buttons of any kind count, but push buttons only when their class is exactly
    // QPushButton: comparing meta objects leaves out subclasses, which may be toggles of another
    // sort.
    for (QAbstractButton* button : surface->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() && button->isCheckable() &&
            (qobject_cast<QRadioButton*>(button) || button->metaObject() == &QPushButton::staticMetaObject) &&
            !partOfAWalkedWhole(button, surface))
            choices << button;
    return choices;
}

// Some buttons stay enabled and only carry an "inactive" property. Where that property is missing,
// the empty value reads as false.
bool ContrastSweep::waitsOnChoice(const QAbstractButton* button) {
    return !button->isEnabled() || button->property("inactive").toBool();
}

// Lists the buttons worth a press as strings rather than pointers, because the surface may be
// closed and built anew between two presses.
QStringList ContrastSweep::pressableKinds(QWidget* surface) {
    const QList<QAbstractButton*> choices = choicesOf(surface);
    // True only when there are choices and none is made yet. With no choices at all there is
    // nothing to wait for, and none_of alone would say true.
    const bool unchosen = !choices.isEmpty() && std::none_of(choices.cbegin(), choices.cend(),
                                                             [](auto* choice) { return choice->isChecked(); });
    const bool typable = !emptyInputsOf(surface).isEmpty();
    QStringList kinds;
    for (QAbstractButton* button : surface->findChildren<QAbstractButton*>()) {
        // A button that is held back is kept only if the surface still offers something to choose
        // or fill in, since pressKind can then free it. Checkable buttons are choices, and a
        // button with neither text nor name could not be told apart in the report.
        if (!button->isVisible() || button->isCheckable() || (waitsOnChoice(button) && !unchosen && !typable) ||
            (button->text().trimmed().isEmpty() && button->accessibleName().trimmed().isEmpty()))
            continue;
        if (!partOfAWalkedWhole(button, surface) && !kinds.contains(kindOf(button)))
            kinds << kindOf(button);
    }
    return kinds;
}

QString ContrastSweep::kindOf(const QAbstractButton* button) {
    // A push button "Save" without an object name gives "QPushButton##Save". pressWithin takes
    // everything from the third part on as its label, so a label that contains a '#' itself stays
    // whole.
    return QString::fromLatin1(button->metaObject()->className()) + QLatin1Char('#') + button->objectName() +
           QLatin1Char('#') + (button->text().trimmed().isEmpty() ? button->accessibleName() : button->text());
}

// Finds a button by its kind, frees it if the form holds it back, and presses it. False means that
// no press landed, although fields may have been filled or a choice made on the way.
bool ContrastSweep::pressKind(QWidget* surface, const QString& kind, QString* name) {
    QPointer<QAbstractButton> button;
    for (QAbstractButton* candidate : surface->findChildren<QAbstractButton*>())
        if (!button && candidate->isVisible() && kindOf(candidate) == kind)
            button = candidate;
    if (!button)
        return false;
    if (name != nullptr)
        *name = button->text().trimmed().isEmpty() ? button->accessibleName() : button->text();
    if (waitsOnTyping(surface, button)) {
        // Pressed as a person does: once the empty fields are filled in.
        fillEmptyInputs(surface);
        // Filling in may have rebuilt the form or left the button held back for another reason;
        // both end the attempt.
        if (!button || !button->isVisible() || waitsOnChoice(button))
            return false;
    } else if (waitsOnChoice(button)) {
        // Pressed as a person does: once the first choice offered is made.
        const QList<QAbstractButton*> choices = choicesOf(surface);
        // Only a form with nothing chosen is helped here. If a choice is already made and the
        // button is still held back, it waits on something else.
        if (choices.isEmpty() ||
            std::any_of(choices.cbegin(), choices.cend(), [](auto* choice) { return choice->isChecked(); }) ||
            !clickAt(choices.first(), choices.first()->rect().center()))
            return false;
        settleScreen();
        if (!button || !button->isVisible() || waitsOnChoice(button))
            return false;
        ++m_choicesMade;
    }
    // A button that drops a menu down may hold the press until the menu goes (a tool button's
    // instant menu runs its own loop): the menu is read open and let go as it shows.
    QTimer menuWatch;
    // Copied into a local, so that the look below reports this press even if the member changes
    // meanwhile.
    const QString where = m_pressingAt;
    bool menuRead = false;
    // Connected with the timer itself as context, so the handler goes when the timer goes out of
    // scope. Its references to locals are therefore not used after this function returns.
    QObject::connect(&menuWatch, &QTimer::timeout, &menuWatch, [this, where, &menuRead, &menuWatch] {
        // Runs from whichever event loop is turning, including a menu's own. That is what lets it
        // reach a menu while the press has not yet returned.
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !popup->inherits("QMenu") || !popup->isVisible())
            return;
        // Set before the look and not after it: the look may run events, and another tick must not
        // read the menu a second time.
        if (!menuRead) {
            // The sweep's own look, as a wait's is, is none of the program's time.
            menuRead = true;
            auto look = [this, where] {
                ++m_lists;
                measure(QStringLiteral("%1 > menu").arg(where));
                return true;
            };
            lookAt(look);
        }
        // Closing the menu ends its loop and lets the held press return.
        pressKey(Qt::Key_Escape);
        menuWatch.stop();
    });
    // Every 50 ms, so at least one tick falls within the 100 ms of quiet that settleScreen waits
    // for after the press.
    menuWatch.start(50);
    // A button another window lies over (the main window over a part of a window of its own, as
    // the desktop stacks them) is out of a person's reach there.
    if (const QWidget* under = journeyWidgetAt(button->mapToGlobal(button->rect().center()));
        under && under->window() != button->window())
        return false;
    const bool pressed = clickAt(button, button->rect().center());
    // A menu shown after the press (a choice list popped up) is read and let go while the
    // screen settles.
    settleScreen();
    return pressed;
}

// Presses each kind of button on a surface once and follows what opens, calling itself for the
// next level. True tells every level above that the page was left and the walk is over.
bool ContrastSweep::pressWithin(const PressPlace& at, int depth) {
    m_deepestPress = std::max(m_deepestPress, depth);
    QPointer<QWidget> surface = at.surface;
    if (!surface)
        return false;
    QStringList kinds;
    // All kinds are claimed before the first press. A nested walk that reaches a surface of the
    // same title finds them taken and does not press them again.
    for (const QString& kind : pressableKinds(surface))
        if (m_dialogButtonsPressed.insert(m_account + at.title + kind).second)
            kinds << kind;
    // The old value is saved because calls nest: an inner walk restores true, and only the
    // outermost one lets changes through again. From here on the loop is left by break and not by
    // return, so the restore at the end is reached.
    const bool wasRefusing = m_refusingActs;
    m_refusingActs = true;
    bool leftPage = false;
    for (const QString& kind : kinds) {
        // The last press closed the surface. Going home first clears what lies over the way back;
        // if it cannot be reopened, the remaining kinds are given up.
        if (!surface || !surface->isVisible()) {
            at.home();
            surface = at.reopen();
            if (!surface)
                break;
        }
        QPointer<QWidget> host = surface->window();
        // What the window shows before this press. openedSince compares with it to find what came
        // up, and closeNewSince to close just that.
        const ShownSurfaces before = ShownSurfaces::of(*host);
        QString name;
        // Read by pressKind, which has no other way to name a menu that drops down during the
        // press.
        m_pressingAt = QStringLiteral("%1 > %2").arg(at.where, kind.section(QLatin1Char('#'), 2));
        const QString stepBefore = stepOf(surface);
        const QImage lookBefore = surface->grab().toImage();
        // Nothing was pressed, so nothing is counted and there is nothing to close.
        if (!pressKind(surface, kind, &name))
            continue;
        ++m_dialogPresses;
        // The press went to another page. The old one is opened anew with nothing over it, and the
        // surfaces above are gone, so every level stops.
        if (!at.route.isEmpty() && topRoute() != at.route) {
            navigator()->pushNamedAndRemoveAll(at.route);
            settleScreen();
            closeAbove(0, 0);
            leftPage = true;
            break;
        }
        // The press closed the whole window that held the surface. The next round brings it back
        // through `reopen`.
        if (!host)
            continue;
        // Only the main window has pages; for any other window the comparison is made without one.
        QWidget* page = host == &window() && navigator() ? navigator()->topPage() : nullptr;
        const std::optional<ShownSurfaces::Opened> opened = before.openedSince(*host, surface, page);
        if (!opened || !opened->surface) {
            // The press moved a form to another step, or the form holds it back on typing.
            QAbstractButton* pressed = nullptr;
            // Looked up again by kind, because a form that moved to its next step may have
            // replaced its buttons.
            for (QAbstractButton* candidate :
                 surface ? surface->findChildren<QAbstractButton*>() : QList<QAbstractButton*>())
                if (!pressed && candidate->isVisible() && kindOf(candidate) == kind)
                    pressed = candidate;
            // Either the step changed or empty fields hold the button back: in both cases the walk
            // goes on through the form. Otherwise the surface is read again only if its picture
            // changed.
            if (pressed && (stepOf(surface) != stepBefore || waitsOnTyping(surface, pressed)))
                pressOnThroughForm(PressPlace{at.where, at.title, surface, at.route, at.home, at.reopen}, pressed,
                                   stepBefore);
            else
                readIfChangedInPlace(QStringLiteral("%1 > %2").arg(at.where, name.simplified()), surface, lookBefore);
            continue;
        }
        if (opened->surface->inherits("QFileDialog")) {
            opened->surface->close();
            settle();
            continue;
        }
        // An untitled surface borrows its parent's title and the button's label, for example
        // "Orders > Filter". Without this, all untitled ones would share one entry in m_read.
        const QString shownTitle = opened->title.trimmed().isEmpty()
                                       ? QStringLiteral("%1 > %2").arg(at.title, name.simplified())
                                       : opened->title.trimmed();
        // A panel drawn inside the window is neither a dialog nor a window, so closeNewSince does
        // not find it. It is remembered in m_walkPanels for `home` and closed by closePanel below.
        const bool isPanel = opened->kind == ShownSurfaces::Opened::Kind::inWindow;
        QPointer<QWidget> shown = opened->surface;
        if (isPanel)
            m_walkPanels << shown;
        if (m_read.insert(m_account + shownTitle).second) {
            m_dialogs.insert(shownTitle);
            m_dialogsWithin.insert(shownTitle);
            const QString place = QStringLiteral("%1 > %2").arg(at.where, shownTitle);
            sweepBothThemes(place, [shown]() -> QWidget* { return shown.data(); });
            setTheme(!m_dark);
            if (shown)
                sweepTabs(place, shown);
            // At the cap the surface has been read in both themes but its buttons are not pressed.
            // The place is noted so that the report can tell where the walk stopped.
            if (shown && depth >= kPressDepthCap) {
                m_pressDepthCapped.insert(place);
            } else if (shown) {
                // Back to this one from the walk's base: its parent again, and the same press there.
                const auto last = std::make_shared<QPointer<QWidget>>(shown);
                // The way back is a chain: each level first asks its parent to reopen and then
                // repeats its own press. For a dialog B opened from A, A comes back first and the
                // button that opens B is pressed there again. `last` is shared so that copies of
                // this function agree on the newest surface.
                const auto reopen = [this, reopenParent = at.reopen, kind, last]() -> QPointer<QWidget> {
                    const QPointer<QWidget> parent = reopenParent();
                    // The parent's way back may bring this one back by itself (a minimised wizard).
                    if (*last && (*last)->isVisible())
                        return *last;
                    // Asked only after the look at `last`, since the surface may be back even when
                    // its parent is not.
                    if (!parent)
                        return {};
                    const QPointer<QWidget> host = parent->window();
                    // A fresh record, taken after the parent is back, so that only what this press
                    // opens counts as new.
                    const ShownSurfaces before = ShownSurfaces::of(*host);
                    if (!pressKind(parent, kind) || !host)
                        return {};
                    QWidget* page = host == &window() && navigator() ? navigator()->topPage() : nullptr;
                    const std::optional<ShownSurfaces::Opened> again = before.openedSince(*host, parent, page);
                    if (!again || !again->surface)
                        return {};
                    // The reopened panel is another widget than the first one, and `home` must
                    // know it too.
                    if (again->kind == ShownSurfaces::Opened::Kind::inWindow)
                        m_walkPanels << again->surface;
                    *last = again->surface;
                    return *last;
                };
                if (pressWithin(PressPlace{place, shownTitle, shown, at.route, at.home, reopen}, depth + 1)) {
                    leftPage = true;
                    break;
                }
            }
        }
        // Closes only what appeared since this press, which leaves the surface itself open for the
        // next kind.
        if (host)
            closeNewSince(*host, before);
        if (isPanel)
            closePanel(shown);
    }
    // Must come after the last press of this level; until then seedSandbox's guard refuses
    // whatever would change an account.
    m_refusingActs = wasRefusing;
    return leftPage;
}

namespace {

// Whether `widget` lies inside a list, a tab row or a table of `surface` (a list's own search box,
// a cell's editor), which is no field of the form.
bool insideAWalkedWhole(const QWidget* widget, const QWidget* surface) {
    // Wider than partOfAWalkedWhole by the date picker: the text field inside one is not typed
    // into, because emptyInputsOf lists the picker itself.
    for (const QWidget* w = widget->parentWidget(); w != nullptr && w != surface; w = w->parentWidget())
        if (qobject_cast<const AppDropdown*>(w) || qobject_cast<const AppTabBar*>(w) ||
            qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const AppDatePicker*>(w))
            return true;
    return false;
}

// What a field says it holds: its hint, its name and the names around it, in lower case.
QString fieldWords(const QLineEdit* edit) {
    // Joined with spaces so that the end of one part and the start of the next do not form a word
    // by accident.
    QString words = edit->placeholderText() + u' ' + edit->accessibleName() + u' ' + edit->objectName();
    for (const QWidget* w = edit->parentWidget(); w != nullptr; w = w->parentWidget())
        if (const auto* field = qobject_cast<const CustomInputField*>(w)) {
            words += u' ' + field->options().hint + u' ' + field->objectName();
            // Only the nearest enclosing field counts; one farther out would describe a group and
            // not this input.
            break;
        }
    return words.toLower();
}

// A search box narrows what a surface lists; it holds nothing back.
bool isSearchBox(const QLineEdit* edit) {
    // Matches anywhere in the words, so a hint such as "Search symbol" or an object name with
    // "search" in it is enough.
    return fieldWords(edit).contains(QLatin1String("search"));
}

// A plausible value for `edit` by its kind, as a person types it.
QString plausibleValue(const QLineEdit* edit) {
    // Kept for the whole run, so each user name typed is a new one: sweepreader1, then
    // sweepreader2.
    static int typed = 0;
    const QString words = fieldWords(edit);
    // The order of the tests decides. A hidden field is filled as a password whatever its words,
    // and a field and its confirmation get the same value, so they agree.
    if (edit->echoMode() != QLineEdit::Normal || words.contains(QLatin1String("password")))
        return QStringLiteral("Pass#123");
    // Tested before the user name: a field that asks for a "username or email" gets an address.
    if (words.contains(QLatin1String("mail")))
        return QStringLiteral("sweep.reader@example.com");
    // "Username" in one word contains both parts and matches as well.
    if (words.contains(QLatin1String("user")) && words.contains(QLatin1String("name")))
        return QStringLiteral("sweepreader%1").arg(++typed);
    if (words.contains(QLatin1String("phone")) || words.contains(QLatin1String("mobile")))
        return QStringLiteral("9876543210");
    if (words.contains(QLatin1String("hh:mm")))
        return QStringLiteral("10:30");
    return QStringLiteral("Sweep Reader");
}

} // namespace

// The inputs still to be filled, as waitsOnTyping, pressableKinds and fillEmptyInputs see them.
// They come grouped by type and not in the order they have on screen.
QList<QWidget*> ContrastSweep::emptyInputsOf(QWidget* surface) {
    QList<QWidget*> empty;
    for (QLineEdit* edit : surface->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() && edit->text().isEmpty() &&
            !insideAWalkedWhole(edit, surface) && !isSearchBox(edit))
            empty << edit;
    for (AppDatePicker* picker : surface->findChildren<AppDatePicker*>())
        if (picker->isVisible() && picker->isEnabled() && !picker->selectedDate())
            empty << picker;
    for (AppDropdown* list : surface->findChildren<AppDropdown*>()) {
        const AppDropdownType type = list->options().type;
        // Lists of the other types are left out, and so is one without items, as it offers nothing
        // to choose and would keep the form waiting for good.
        if (list->isVisible() && list->isEnabled() && !insideAWalkedWhole(list, surface) &&
            (type == AppDropdownType::simple || type == AppDropdownType::search) && !list->somethingChosen() &&
            !list->options().items.isEmpty())
            empty << list;
    }
    // A negative index is how a combo box says that nothing is selected.
    for (QComboBox* box : surface->findChildren<QComboBox*>())
        if (box->isVisible() && box->isEnabled() && box->count() > 0 && box->currentIndex() < 0)
            empty << box;
    return empty;
}

// Fills what is empty with clicks and keys and returns how many inputs it filled. At most three
// passes are made, and a pass that fills nothing ends it early.
int ContrastSweep::fillEmptyInputs(QWidget* surface) {
    int filled = 0;
    const QPointer<QWidget> held = surface;
    // A choice may bring fields of its own (a server's quotas): a second look fills those.
    for (int pass = 0; pass < 3 && held; ++pass) {
        QList<QPointer<QWidget>> inputs;
        for (QWidget* input : emptyInputsOf(held))
            inputs << input;
        int now = 0;
        for (const QPointer<QWidget>& input : inputs) {
            if (!input || !input->isVisible())
                continue;
            if (auto* edit = qobject_cast<QLineEdit*>(input.data())) {
                // An earlier input in this pass may have filled this one already.
                if (!edit->text().isEmpty())
                    continue;
                const QString value = plausibleValue(edit);
                if (!clickAt(edit, edit->rect().center()))
                    continue;
                // Keys go to whatever has the focus, so they are typed directly only if the click
                // gave it to this field. Otherwise typeInto is used.
                if (input && !input->hasFocus())
                    typeInto(input, value);
                else
                    typeKeys(value);
                settle();
                // A field that keeps only digits takes a number instead.
                if (input && edit->text() != value) {
                    // Selecting everything first makes the number replace what the field kept. A
                    // field for digits that dropped "Sweep Reader" ends up with 10.
                    pressKey(Qt::Key_A, Qt::ControlModifier);
                    typeKeys(QStringLiteral("10"));
                    settle();
                }
                ++now;
            } else if (auto* picker = qobject_cast<AppDatePicker*>(input.data())) {
                if (!clickAt(picker, picker->fieldRect().center()))
                    continue;
                settleScreen();
                QWidget* calendar = visibleNamed(QStringLiteral("app_date_picker_calendar"));
                QWidget* day = nullptr;
                // Takes the first day that can be pressed, as days outside the allowed range may
                // be disabled.
                for (QWidget* w : calendar ? calendar->findChildren<QWidget*>() : QList<QWidget*>())
                    if (!day && w->isVisible() && w->isEnabled() &&
                        w->objectName().startsWith(QLatin1String("app_date_picker_day_")))
                        day = w;
                // With no such day the calendar is closed with Escape, so that it does not lie
                // over the next field, and the picker is not counted.
                if (day && clickAt(day, day->rect().center()))
                    ++now;
                else
                    pressKey(Qt::Key_Escape);
            } else if (auto* list = qobject_cast<AppDropdown*>(input.data())) {
                if (!list->somethingChosen() && chooseFromDropdown(list, list->options().items.first()))
                    ++now;
            } else if (auto* box = qobject_cast<QComboBox*>(input.data())) {
                // Its popup, and the first entry by the keys.
                if (!clickAt(box, box->rect().center()))
                    continue;
                settle();
                // With nothing selected, the first Down goes to the first entry and Return takes
                // it.
                pressKey(Qt::Key_Down);
                pressKey(Qt::Key_Return);
                ++now;
            }
            // After each input, because a choice may enable, add or remove the ones that follow.
            settleScreen();
        }
        filled += now;
        if (now == 0)
            break;
    }
    m_inputsFilled += filled;
    return filled;
}

// Whether filling in fields could free `button`. With nothing empty the answer is no, even for a
// disabled button, so pressKind then tries the choices instead.
bool ContrastSweep::waitsOnTyping(QWidget* surface, const QAbstractButton* button) {
    if (emptyInputsOf(surface).isEmpty())
        return false;
    // The "pressable" property holds the button back only if it is set and false. A button that
    // lacks the property is not taken for one that waits.
    if (waitsOnChoice(button) || (button->property("pressable").isValid() && !button->property("pressable").toBool()))
        return true;
    // The button may look ready and still be held: an error under a field or the wizard's message
    // tells that a press was turned down.
    for (const CustomInputField* field : surface->findChildren<CustomInputField*>())
        if (field->isVisible() && field->errorTextShown())
            return true;
    const QWidget* message = surface->findChild<QWidget*>(QStringLiteral("wizard_message"));
    return message != nullptr && message->isVisible();
}

// Returns the current step's title, or an empty string where no stepper shows. Before and after
// are then equal on a surface without steps, which counts as no move.
QString ContrastSweep::stepOf(QWidget* surface) {
    for (const WizardStepper* stepper : surface->findChildren<WizardStepper*>())
        if (stepper->isVisible() && stepper->count() > 0)
            return stepper->title(stepper->currentStep());
    return {};
}

// "Create User" and "SUBMIT" match. "Created" does not, for lack of a word end, and neither does
// "Recreate", as the match starts at the beginning.
bool ContrastSweep::endsTheForm(const QAbstractButton* button) {
    static const QRegularExpression last(QStringLiteral("^(create|submit)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return last.match(button->text().trimmed()).hasMatch();
}

// Goes on filling in and pressing the same button until the form ends, holds, opens something or
// is gone. Each new step is read in both themes on the way. It does not press the button that
// would finish the form.
void ContrastSweep::pressOnThroughForm(const PressPlace& at, QAbstractButton* pressed, const QString& stepBefore) {
    const QPointer<QWidget> surface = at.surface;
    const QPointer<QAbstractButton> button = pressed;
    QString step = stepBefore;
    int stillPresses = 0;
    // Sixteen rounds bound a form whose steps lead round in a circle.
    for (int round = 0; round < 16 && surface && surface->isVisible() && button; ++round) {
        // In the first round this compares with the step from before pressWithin's press, so a
        // step reached by that press is read too.
        if (const QString now = stepOf(surface); now != step) {
            step = now;
            stillPresses = 0;
            m_formSteps << QStringLiteral("%1 > %2").arg(at.title, now);
            const QString place = QStringLiteral("%1 > step %2").arg(at.where, now);
            sweepBothThemes(place, [surface]() -> QWidget* { return surface.data(); });
            setTheme(!m_dark);
        } else if (++stillPresses > 2) {
            // The form goes no further for what the walk can fill: what holds it is told.
            const QWidget* message = surface->findChild<QWidget*>(QStringLiteral("wizard_message"));
            m_formSteps << QStringLiteral("%1 > %2 (held%3)")
                               .arg(at.title, step,
                                    message && message->isVisible() ? QStringLiteral(": ") + message->accessibleName()
                                                                    : QString());
            break;
        }
        // Tested after the new step was read: the last step is measured, but its create or submit
        // button is left alone.
        if (!surface || !button || !button->isVisible() || endsTheForm(button))
            break;
        // The fields of this step exist only since it was reached, so they are filled anew each
        // round.
        fillEmptyInputs(surface);
        if (!surface || !button || !button->isVisible() || waitsOnChoice(button))
            break;
        const QPointer<QWidget> host = surface->window();
        const ShownSurfaces before = ShownSurfaces::of(*host);
        if (!clickAt(button, button->rect().center()))
            break;
        ++m_dialogPresses;
        settleScreen();
        if (!host || !surface)
            break;
        // As in pressWithin, only the main window has a page to compare.
        QWidget* page = host == &window() && navigator() ? navigator()->topPage() : nullptr;
        if (const std::optional<ShownSurfaces::Opened> opened = before.openedSince(*host, surface, page);
            opened && opened->surface) {
            // What the form shows over itself at a step (its review) is read, then closed.
            const QString title = opened->title.trimmed().isEmpty() ? QStringLiteral("%1 > %2").arg(at.title, step)
                                                                    : opened->title.trimmed();
            if (m_read.insert(m_account + title).second) {
                m_dialogs.insert(title);
                m_dialogsWithin.insert(title);
                const QPointer<QWidget> shown = opened->surface;
                sweepBothThemes(QStringLiteral("%1 > %2").arg(at.where, title),
                                [shown]() -> QWidget* { return shown.data(); });
                setTheme(!m_dark);
            }
            if (opened->kind == ShownSurfaces::Opened::Kind::inWindow)
                closePanel(opened->surface);
            else if (host)
                closeNewSince(*host, before);
            // The form does not go on behind what it has just shown, so the walk ends here.
            break;
        }
    }
}

// Closes what a window shows beyond an earlier record and leaves alone what was there before. It
// tries the dialogs' own buttons first, then closes the rest in code, and the new windows last.
void ContrastSweep::closeNewSince(QWidget& hostWindow, const ShownSurfaces& before) {
    const QPointer<QWidget> host = &hostWindow;
    for (int i = 0; i < 6 && host; ++i) {
        const QList<QPointer<CommonDialog>> dialogs = before.newDialogs(*host);
        if (dialogs.isEmpty() || !dialogs.last())
            break;
        // The newest dialog first, through the last button of its header, which is taken to be the
        // one that closes it. Without a header or buttons the loop ends and the code below takes
        // over.
        QWidget* header = dialogs.last()->findChild<QWidget*>(QStringLiteral("dialog_header"));
        const QList<QAbstractButton*> buttons =
            header ? header->findChildren<QAbstractButton*>() : QList<QAbstractButton*>();
        if (buttons.isEmpty() || !clickAt(buttons.last(), buttons.last()->rect().center()))
            break;
        settleScreen();
    }
    if (!host)
        return;
    if (const QList<QPointer<CommonDialog>> left = before.newDialogs(*host); !left.isEmpty()) {
        CommonDialog::closeDialogs(left);
        settle();
    }
    // Tested again after each closing step, as closing a dialog may take the host window with it.
    if (!host)
        return;
    for (const QPointer<QWidget>& other : before.newWindows(*host))
        if (other)
            other->close();
    settleScreen();
}

// Escape is tried first. Only a panel that stays visible has its "dialog_close" button pressed, so
// a panel that is already gone causes no stray click.
void ContrastSweep::closePanel(const QPointer<QWidget>& panel) {
    if (!panel || !panel->isVisible())
        return;
    pressKey(Qt::Key_Escape);
    settleScreen();
    if (panel && panel->isVisible())
        for (QAbstractButton* close : panel->findChildren<QAbstractButton*>(QStringLiteral("dialog_close")))
            if (close->isVisible() && panel && panel->isVisible())
                clickAt(close, close->rect().center());
    settleScreen();
}

// Reads every tab of each tab row and leaves the row on its first choice, in the theme it began
// with.
void ContrastSweep::sweepTabs(const QString& where, QWidget* scope) {
    for (AppTabBar* bar : scope->findChildren<AppTabBar*>()) {
        if (!bar->isVisible() || !bar->isEnabled() || inShellChrome(bar, scope))
            continue;
        const QString name = bar->objectName().isEmpty() ? where : bar->objectName();
        if (!m_tabRowsWalked.insert(m_account + name).second)
            continue;
        QPointer<AppTabBar> held = bar;
        int tabs = 0;
        // The bar is not asked for a count: the first empty text marks the end, so `tabs` is also
        // the index just past the last tab.
        while (!bar->tabText(tabs).isEmpty())
            ++tabs;
        const int first = bar->selectedIndex();
        // Goes forward in one theme and backward in the other, so the turn needs no long way back.
        // With four tabs and the first one chosen, the order is 1, 2, 3, then 3, 2, 1, 0.
        for (int side = 0; side < 2 && held; ++side) {
            if (side == 1) {
                setTheme(!m_dark);
                settleScreen();
            }
            for (int step = 0; step < tabs && held; ++step) {
                const int tab = side == 0 ? step : tabs - 1 - step;
                // The tab that was chosen has been read with its surface. On the way back it is
                // pressed again, as its content may have changed.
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

// Presses each different text in the first row of every table, then double-clicks the row, and
// hands on what opens. One row stands for the others.
void ContrastSweep::sweepRows(const QString& where, QWidget* scope, const QString& route, int depth) {
    QList<QPointer<QAbstractItemView>> views;
    for (QAbstractItemView* view : scope->findChildren<QAbstractItemView*>())
        if (view->isVisible() && view->model() && view->model()->rowCount() > 0 && view->window() == scope->window() &&
            !inShellChrome(view, scope))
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
        // Shared by all columns: a word that appears in two cells of the row is pressed once.
        QSet<QString> pressed;
        QList<PaintedText> texts;
        for (int column = 0; view && column < view->model()->columnCount(); ++column) {
            if (table && table->isColumnHidden(column))
                continue;
            const QModelIndex index = view->model()->index(0, column);
            QRect cellArea = view->visualRect(index);
            if (cellArea.isEmpty())
                continue;
            // Scrolling moves every cell, so the texts found so far are thrown away and the cell's
            // place is asked for again.
            if (!view->viewport()->rect().contains(cellArea)) {
                scrollIntoView(view, index);
                settle();
                texts.clear();
                cellArea = view->visualRect(index);
            }
            if (texts.isEmpty())
                texts = paintedTexts(view->window());
            // The texts are located in the whole window, whereas the cell is known in the
            // viewport, so the cell is carried over before the two are compared.
            const QRect inWindow(view->viewport()->mapTo(view->window(), cellArea.topLeft()), cellArea.size());
            QList<QPoint> targets;
            for (const PaintedText& text : texts)
                if (inWindow.contains(text.area.center()) && !pressed.contains(text.text)) {
                    pressed.insert(text.text);
                    // And back again for the click. With the cell at (100, 0) in the viewport and
                    // (300, 200) in the window, a text centred on (320, 210) is pressed at (120,
                    // 10).
                    targets << text.area.center() - inWindow.topLeft() + cellArea.topLeft();
                }
            for (const QPoint& at : targets) {
                if (!view || !clickAt(view->viewport(), at))
                    continue;
                settleScreen();
                // Repeats the press at the same point, so that readWhatOpened can bring the
                // surface back after a button inside closed it.
                const auto pressAgain = [view, at] { return view && clickAt(view->viewport(), at); };
                if (readWhatOpened(where, QStringLiteral("row"), route, dialogs, windows, depth, pressAgain))
                    return;
                // What opened may have changed the table, so the next column reads its texts
                // afresh.
                texts.clear();
            }
        }
        if (!view)
            continue;
        // The columns may have scrolled the table to the right; the double-click needs the first
        // cell back in view.
        scrollIntoView(view, view->model()->index(0, 0));
        const QRect first = view->visualRect(view->model()->index(0, 0));
        const auto doubleClick = [view, at = first.center()] {
            return view && clickAt(view->viewport(), at, Qt::LeftButton, Qt::NoModifier, true);
        };
        if (!first.isEmpty() && doubleClick()) {
            settleScreen();
            if (readWhatOpened(where, QStringLiteral("row"), route, dialogs, windows, depth, doubleClick))
                return;
        }
    }
}

// Presses the buttons of a page's own body, after making the choices they wait on. Unlike
// pressWithin, it does not turn the refusal of changes on for the press itself.
void ContrastSweep::sweepButtons(const QString& route, QWidget* page) {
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
        // A plain button of the same class, name and label is pressed once per account, wherever
        // it is met. One that waits on lists gets the route added to its key and is pressed on
        // each page, since its result depends on that page.
        if (!m_buttonsPressed.insert(m_account + kind + (unchosen.isEmpty() ? QString() : route)).second)
            continue;
        for (const QPointer<AppDropdown>& list : unchosen)
            if (list && list->isVisible() && !list->options().items.isEmpty())
                chooseFromDropdown(list, list->options().items.first());
        if (!unchosen.isEmpty())
            settleScreen();
        // Kept as a function because readWhatOpened repeats it to reopen what was closed. It tests
        // the button every time, as the page may have changed by then.
        const auto press = [button] {
            return button && button->isVisible() && button->isEnabled() && clickAt(button, button->rect().center());
        };
        const QPointer<QWidget> held = page;
        // Taken after the choices above were made, so that a difference comes from the press
        // alone.
        const QImage before = page->grab().toImage();
        const int dialogs = int(CommonDialog::openDialogs(&window()).size());
        const int windows = int(otherWindows().size());
        if (!press())
            continue;
        settleScreen();
        // A press that shows its result in the page itself (a bill after View) is read there.
        if (held && topRoute() == route && int(CommonDialog::openDialogs(&window()).size()) == dialogs &&
            int(otherWindows().size()) == windows)
            readIfChangedInPlace(QStringLiteral("%1 %2 > %3").arg(m_account, route, name.simplified()), held, before);
        // The counts are 0 because nothing should stand over the page at this level: whatever is
        // open now is read and closed.
        if (readWhatOpened(m_account + QLatin1Char(' ') + route, name, route, 0, 0, 0, press))
            return;
    }
}

// Keeps the order in which the navigator names its routes. sweepRoutes shares them out by
// position, so every part must get the same order. Without a navigator the list is empty.
QStringList ContrastSweep::walkedRoutes() const {
    QStringList routes;
    if (Navigator* nav = navigator())
        for (const QString& route : nav->routes().names())
            if (!sweepSkipsRoute(route))
                routes << route;
    return routes;
}

void ContrastSweep::sweepRoutes() {
    Navigator* nav = navigator();
    ASSERT_NE(nav, nullptr);
    const bool startDark = m_dark;
    int place = -1;
    for (const QString& route : walkedRoutes()) {
        // Part 0 has the menus, so the routes are shared among the other m_parts - 1 parts. With
        // m_parts 4 and m_part 2, this part takes the routes at 1, 4, 7 and so on, counted from 0.
        if (++place % (m_parts - 1) != m_part - 1)
            continue;
        sweepRoute(route, startDark);
    }
    // Leaves the session on the market watch and not on the last page walked.
    nav->pushNamedAndRemoveAll(QStringLiteral("/market-watch"));
    settle();
}

// Reads one page and then walks its parts. False means only that the page could not be reached; a
// walk that breaks off later still returns true.
bool ContrastSweep::sweepRoute(const QString& route, bool startDark) {
    Navigator* nav = navigator();
    // One page at a time: the walk leaves none of the pages it passed open behind it.
    nav->pushNamedAndRemoveAll(route);
    settle();
    // The account was sent elsewhere. That is counted as refused and not as a failure, as roles
    // may differ in the pages they reach.
    if (topRoute() != route) {
        ++m_refused;
        return false;
    }
    settleScreen();
    m_pages.insert(route);
    // The top page is looked up each time, since a theme switch may build it anew.
    sweepBothThemes(m_account + QLatin1Char(' ') + route, [this] { return navigator()->topPage(); });
    closeDialogs();
    setTheme(startDark);
    if (QWidget* page = navigator()->topPage())
        sweepRowTicks(m_account + QLatin1Char(' ') + route, page);
    // The page is asked for again before every step, and its route with it, because the step
    // before may have left the page and come back to a new one.
    if (QWidget* page = navigator()->topPage(); page && topRoute() == route)
        sweepButtons(route, page);
    if (QPointer<QWidget> page = navigator()->topPage(); page && topRoute() == route)
        sweepKinds(m_account + QLatin1Char(' ') + route, page);
    if (QPointer<QWidget> page = navigator()->topPage(); page && topRoute() == route)
        sweepTabs(m_account + QLatin1Char(' ') + route, page);
    // Depth 0 marks the page's own level, the only one from which readWhatOpened walks the rows of
    // what opens.
    if (QPointer<QWidget> page = navigator()->topPage(); page && topRoute() == route)
        sweepRows(m_account + QLatin1Char(' ') + route, page, route, 0);
    return true;
}

// Searches by object name but returns the accessible names, which are the labels that openMenu
// takes and m_pageEntries is compared with.
QStringList ContrastSweep::shownNamed(const QString& prefix) {
    QStringList names;
    for (QWidget* widget : window().findChildren<QWidget*>())
        if (widget->isVisible() && widget->objectName().startsWith(prefix) && !widget->accessibleName().isEmpty())
            names << widget->accessibleName();
    return names;
}

void ContrastSweep::sweepMenus() {
    int place = -1;
    for (const QString& tab : shownNamed(QStringLiteral("nav_tab_"))) {
        // The position is counted for every tab, before the test, so the shares do not overlap.
        // With three shares, share 1 takes the tabs at 1, 4 and 7. A tab of another share is not
        // opened at all.
        if (++place % m_menuShares != m_menuShare || !openMenu({tab}))
            continue;
        settleScreen();
        const QStringList entries = shownNamed(QStringLiteral("nav_menu_"));
        if (!entries.isEmpty()) {
            ++m_lists;
            measure(QStringLiteral("%1 menu %2").arg(m_account, tab));
            // Closed again before the entries are walked, because sweepMenuEntry opens the menu
            // for each entry itself.
            pressKey(Qt::Key_Escape);
            settle();
        }
        // Entries that open a page are left to sweepRoutes, which reads the pages themselves.
        for (const QString& entry : entries)
            if (!m_pageEntries.contains(entry.trimmed()))
                sweepMenuEntry(tab, entry);
    }
}

// Chooses one entry and reads the dialog or window it opens. An entry that only leads to a page
// has that page's route noted; the result is false then.
bool ContrastSweep::sweepMenuEntry(const QString& tab, const QString& entry) {
    if (!openMenu({tab, entry}))
        return false;
    settleScreen();
    const bool opened = topDialog() != nullptr || !otherWindows().isEmpty();
    // The route is taken after the entry was chosen, so a page that the entry itself changed to is
    // not mistaken for one left by a press.
    if (opened)
        readWhatOpened(QStringLiteral("%1 %2").arg(m_account, tab), entry, topRoute(), 0, 0, 0, [this, tab, entry] {
            return bool(openMenu({tab, entry}));
        });
    else if (!topRoute().isEmpty())
        m_pages.insert(topRoute());
    closeDialogs();
    return opened;
}

// Opens a window from the market watch by the way its kind needs, and returns it once its content
// shows. On failure it reports what was not found and returns null, so the caller must test the
// result.
QWidget* ContrastSweep::openMarketWatchWindow(const QString& kind) {
    const bool binary = kind == QLatin1String(ChartWindowArgs::kBinaryTrade);
    if (!binary && kind != QLatin1String(ChartWindowArgs::kChart)) {
        ADD_FAILURE() << "no way from the market watch to a window of the kind " << kind.toStdString();
        return nullptr;
    }
    navigator()->pushNamedAndRemoveAll(QStringLiteral("/market-watch"));
    settleScreen();
    QAbstractItemView* quotes = nullptr;
    if (!waitUntil([&] {
            quotes = marketWatchTable();
            return quotes && quotes->model()->rowCount() > 0;
        })) {
        ADD_FAILURE() << "the market watch's rows";
        return nullptr;
    }
    // Counted before the window is opened; the wait below looks for one more than this.
    const int windows = int(otherWindows().size());
    if (binary) {
        // The row must be selected first, as F5 works on the selected symbol. The window is then
        // reached through the exchange list that comes up.
        if (!clickCell(quotes, 0, QStringLiteral("SYMBOL"))) {
            ADD_FAILURE() << "the market watch's first row";
            return nullptr;
        }
        pressKey(Qt::Key_F5);
        AppDropdown* exchanges = depthExchangeList();
        if (!exchanges || !chooseFromDropdown(exchanges, QStringLiteral("BINARY"))) {
            ADD_FAILURE() << "BINARY in the market depth's exchange list";
            return nullptr;
        }
    } else if (!openRowMenu(cell(quotes, 0, QStringLiteral("SYMBOL"))) ||
               !chooseRowMenuEntry(QStringLiteral("View Chart"))) {
        ADD_FAILURE() << "View Chart of the first row's menu";
        return nullptr;
    }
    // A new window alone is not enough: it exists before its content does. The wait ends only when
    // the workspace or chart panel inside is visible, with up to 20 seconds for it.
    if (!waitUntil(
            [&] {
                const QList<QWidget*> others = otherWindows();
                if (int(others.size()) <= windows)
                    return false;
                for (const QWidget* w : others.last()->findChildren<QWidget*>())
                    if (w->inherits(binary ? "brakenvale::binary::BinaryTradingWorkspace"
                                           : "brakenvale::CalyxoChartPanel") &&
                        w->isVisible())
                        return true;
                return false;
            },
            20s)) {
        ADD_FAILURE() << (binary ? "the binary window" : "the chart window");
        return nullptr;
    }
    settleScreen();
    return otherWindows().last();
}

void ContrastSweep::sweepMarketWatchWindow() {
    const bool binary = m_part == kBinaryWindows;
    // Taken before the window is opened, so that readWhatOpened below sees that window as new.
    const int windows = int(otherWindows().size());
    QWidget* opened =
        openMarketWatchWindow(QString::fromLatin1(binary ? ChartWindowArgs::kBinaryTrade : ChartWindowArgs::kChart));
    ASSERT_NE(opened, nullptr);
    if (binary) {
        // The window's figures by symbol show once the stream's first window figures come, a
        // moment after the window: read them when they come (a window without trades has none).
        (void)waitUntil(
            [&] {
                const QList<QWidget*> others = otherWindows();
                const QWidget* bySymbol =
                    others.isEmpty()
                        ? nullptr
                        : others.last()->findChild<QWidget*>(QStringLiteral("binary-trade-window-by-symbol"));
                // Looked up again at each check, because the widget is created only when the
                // figures arrive.
                return bySymbol && bySymbol->isVisible();
            },
            5s);
        settleScreen();
    } else {
        sweepChartControls(m_account + QStringLiteral(" market watch > Chart"), opened);
    }
    // Dialogs are counted now, so one still open from the way here is not taken for the window.
    // The route is empty as the window belongs to no page, and without pressAgain the walk ends if
    // a press closes it.
    readWhatOpened(m_account + (binary ? QStringLiteral(" market depth") : QStringLiteral(" market watch")),
                   binary ? QStringLiteral("Binary") : QStringLiteral("Chart"), QString(),
                   int(CommonDialog::openDialogs(&window()).size()), windows, 0);
    closeDialogs();
}

// One account's walk for this part, from sign-in to sign-out. Either failing assertion leaves the
// function at once, so a refused sign-in walks nothing.
void ContrastSweep::sweepAs(const QString& account, bool startDark) {
    m_account = account;
    // Must come before sweepMenus, which uses it to tell page entries from the rest.
    m_pageEntries = pageEntriesOf(sandbox::SandboxAccounts::byUserName(account)->role);
    ASSERT_TRUE(signIn(account));
    setTheme(startDark);
    if (m_part == kBinaryWindows || m_part == kChartWindows)
        sweepMarketWatchWindow();
    else if (m_part == 0)
        sweepMenus();
    else
        sweepRoutes();
    // Back to light before signing out, whatever theme the walk ended in.
    setTheme(false);
    // The counters are not reset here, so with several accounts each line shows the totals so far.
    std::cout << "[ contrast ] " << account.toStdString() << ": " << m_inputsFilled
              << " inputs filled; form steps reached: " << m_formSteps.join(QStringLiteral(", ")).toStdString() << "; "
              << m_inPlaceReads << " states a press reached in place read in both themes; " << m_paintedPresses
              << " presses on painted controls" << std::endl;
    ASSERT_TRUE(signOut());
}

// Needs a signed-out session. Besides contrast, it checks in both themes that each field's outline
// changes on focus, then that an empty sign-in is refused with both messages.
void ContrastSweep::sweepSignInPage() {
    const bool startDark = m_dark;
    const QStringList fields{QStringLiteral("username_input"), QStringLiteral("password_input")};
    // The colour of a field's outline at its left edge, halfway down its box.
    const auto outline = [](QWidget* edit) {
        QWidget* box = edit->parentWidget();
        QWidget* field = box->parentWidget();
        // One pixel in from the left, at half the height of the box that holds the input. The
        // height is mapped into the outer field, since that is what the picture shows.
        return field->grab().toImage().pixelColor(1, box->mapTo(field, QPoint(0, box->height() / 2)).y());
    };
    for (const bool dark : {startDark, !startDark}) {
        setTheme(dark);
        settleScreen();
        const QString where = QStringLiteral("sign-in page");
        measure(where);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QWidget* edit = visibleNamed(fields.at(i));
            // The next field, with a wrap to the first, gives each one a partner to take the focus
            // away.
            QWidget* other = visibleNamed(fields.at((i + 1) % fields.size()));
            if (!edit || !other || !edit->parentWidget() || !edit->parentWidget()->parentWidget()) {
                ADD_FAILURE() << "no " << fields.at(i).toStdString() << " on the sign-in page";
                continue;
            }
            // The focus goes elsewhere first. Otherwise the resting colour could be read from a
            // field that is already focused, and the two colours would be equal.
            EXPECT_TRUE(clickAt(other, other->rect().center()));
            settleScreen();
            const QColor resting = outline(edit);
            EXPECT_TRUE(clickAt(edit, edit->rect().center()));
            settleScreen();
            const QString focused = QStringLiteral("%1 > %2 focused").arg(where, fields.at(i));
            measure(focused);
            if (outline(edit) == resting) {
                // Recorded beside the contrast faults under a key of its own, with one entry for
                // each theme and field.
                Fault& fault = m_faults[theme() + fields.at(i) + QStringLiteral("no focus ring")];
                if (fault.places++ == 0)
                    fault.first = QStringLiteral("%1 %2: %3 shows no focus ring (its outline stays %4)")
                                      .arg(theme(), focused, fields.at(i), resting.name());
            }
        }
        // Emptied on every round, so that the refusal is the one for missing input.
        for (const QString& field : fields)
            EXPECT_TRUE(typeInto(field, QString()));
        QWidget* login = visibleNamed(QStringLiteral("login_button"));
        ASSERT_TRUE(login) << "no Login button";
        EXPECT_TRUE(clickAt(login, login->rect().center()));
        for (const QString error : {"Please enter username", "Please enter password"})
            EXPECT_TRUE(waitForText(error));
        settleScreen();
        measure(where + QStringLiteral(" > refused empty"));
    }
    // The loop ends in the other theme, so the starting one is restored.
    setTheme(startDark);
}

// Pictures of two pages with the shell blacked out, so that two runs can be compared. The list is
// empty if sign-in fails and shorter if a page is not reached, so callers should check its size.
QList<QImage> ContrastSweep::drawnPages() {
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
        // Covers every visible part of the shell where it lies on the page, and nested parts once
        // more, which changes nothing.
        for (QWidget* part : page->findChildren<QWidget*>())
            if (part->isVisible() && inShellChrome(part, page))
                cover.fillRect(QRect(part->mapTo(page, QPoint()), part->size()), Qt::black);
        // Painting must be over before the picture is shared with the list.
        cover.end();
        pictures << picture;
    }
    EXPECT_TRUE(signOut());
    return pictures;
}

} // namespace brakenvale::test
