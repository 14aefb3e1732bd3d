#pragma once

#include "tests/host/host_fakes.h"
#include "tests/support/sandbox_fixture.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

class QAbstractItemView;
class QDate;
class QModelIndex;
class QPoint;
class QRect;
class QWidget;
class QWindow;

namespace brakenvale {
class AppDropdown;
class MemorySecureStorage;
class RootView;
class ServiceRegistry;
} // namespace brakenvale

namespace brakenvale::test {

// The rows of a table as its view shows them: one list of cell texts per row, in display order.
using TableRows = QList<QStringList>;

class FakeSaveDialog;
class JourneyStallWatch;

// The program as a person meets it: the host's main window with the root view and every
// feature module mounted through the entry point's own path, against a fresh sandbox on
// loopback. Journeys drive it only as a mouse and a keyboard do: every mouse event goes to the
// top-level window at a point (after checking that nothing covers the target there), every key
// to the window, which hands it to whatever has the focus, and scrolling is by the wheel. They
// read what the screen shows and what the sandbox holds; they never call a widget's setter or
// reach into a feature's state holders, openers, dialogs or data sources.
//
// Every journey runs under a watch of the UI thread: a journey fails when the thread is busy
// for more than 200 ms (of its own time, the sandbox's work on requests left out; a journey may
// set a tighter budget) without serving its event loop, naming the event it was handling.
// Typing pauses (the search boxes' debounce) run on a clock the journey can hold.
class JourneyTest : public SandboxFixture {
public:
    JourneyTest();
    ~JourneyTest() override;

protected:
    void SetUp() override;
    void TearDown() override;
    // Registers what stands in for the desktop's own dialogs in the main engine before the
    // program registers its services (a registered service is kept).
    virtual void registerBeforeStart(ServiceRegistry& /*registry*/) {}
    // Fills the sandbox before the program starts (outside the UI thread's watch).
    virtual void seedSandbox(sandbox::SandboxServer& /*server*/) {}
    // The environment file the program starts with, once the sandbox is seeded: the sandbox's
    // own addresses unless a journey puts something (a lossy link) in front of them.
    virtual QString programEnv() { return programEnvText(); }
    // The longest the UI thread may be busy without serving its event loop, and the longest it
    // may be asleep by its own call; set before SetUp. Unset, a journey may be busy 200 ms and
    // asleep two seconds; the wait stays at two seconds unless asked.
    void setStallBudget(std::chrono::milliseconds budget, std::chrono::milliseconds wait = std::chrono::seconds(2)) {
        m_stallBudget = budget;
        m_waitBudget = wait;
    }

    // Names the step the journey takes from now on: at its end the journey prints the longest
    // stretch of the program's own work in each step, and every stretch past a frame.
    void beginStep(const QString& name);

    // Ends the program as quitting it does (the main window and its engine go once nothing is
    // in flight) and starts it again on the same data folder and keychain, at the sign-in page;
    // the sandbox keeps running with its data.
    void restartProgram();

private:
    void startProgram();
    void endProgram();

public:
    // The main window, and every visible top-level window of the process (chart windows too).
    QWidget& window() const;
    static QList<QWidget*> visibleWindows();

    // Types the account's name and password into the sign-in page, picks the sandbox's server
    // and presses Login; success once the signed-in shell's market watch is on screen.
    ::testing::AssertionResult signIn(const QString& account);
    // The rail's log-out button; success once the sign-in page is back.
    ::testing::AssertionResult signOut();

    // Clicks the rail's tab `path[0]` and then each menu row of the rest by its visible label.
    ::testing::AssertionResult openMenu(const QStringList& path);
    // Goes to a route by its name the way a link or a remembered open page does, with no menu
    // in between; the route shown on top afterwards (empty when none).
    QString openRoute(const QString& name);
    QString topRoute() const;
    // Clicks the visible, enabled button (or other clickable widget) that shows `text` or has it
    // as its accessible name, inside `scope` (every window when null).
    ::testing::AssertionResult clickButton(const QString& text, QWidget* scope = nullptr);
    // Brings the keyboard to the visible, enabled button that shows `text` inside `scope` by Tab
    // (Shift+Tab when it lies behind the focus) and presses Enter on it.
    ::testing::AssertionResult pressWithEnter(const QString& text, QWidget* scope = nullptr);
    // Clicks the centre of `widget` with the left button (a failure of the journey when something
    // else lies over it there).
    static void click(QWidget* widget);
    // A mouse click (or double click) at `at`, in `target`'s coordinates, delivered to the window
    // that holds `target` once the wheel has brought the point into view; fails naming the widget
    // that lies over the point when it is not `target` or inside it.
    static ::testing::AssertionResult clickAt(QWidget* target, const QPoint& at,
                                              Qt::MouseButton button = Qt::LeftButton,
                                              Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                                              bool doubleClick = false);
    // Presses the left button at `from` in `target`, moves through `to` and lets go there.
    static ::testing::AssertionResult dragWithin(QWidget* target, const QPoint& from, const QPoint& to);
    // Turns the wheel over `at` in `target` (`notches` up when positive, sideways when
    // `sideways`): the event goes to the window, which hands it to the widget under the point.
    static void wheelOver(QWidget* target, const QPoint& at, int notches, bool sideways = false);
    // Turns the wheel over the scroll areas holding `target` until `area` (in `target`'s
    // coordinates) lies inside every one of them; false when the wheel cannot bring it in.
    static bool wheelIntoView(QWidget* target, const QRect& area);
    // Types `text` on the keyboard: each character goes to the window, so to the focused widget.
    static void typeKeys(const QString& text);
    // The widget that has the keyboard focus now, as a person can tell (class and name).
    static QString focusName();
    // Focuses `field` (a line edit or a widget holding one), selects its text and types `text`
    // over it (an empty `text` clears it).
    static ::testing::AssertionResult typeInto(QWidget* field, const QString& text);
    ::testing::AssertionResult typeInto(const QString& objectName, const QString& text, QWidget* scope = nullptr);
    // The text a visible field (a line edit or a widget holding one) of the object name shows.
    static QString fieldText(const QString& objectName, QWidget* scope = nullptr);
    // Presses a key on the keyboard: it goes to the window that has the focus (an open popup's
    // when there is one), which hands it to its focused widget.
    static void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The window the keyboard reaches now.
    static QWindow* keyWindow();

    // While held, a typing pause never ends: a debounced search box waits as if the person were
    // still typing. Letting go ends every pause that was due.
    static void holdTypingPauses();
    static void endTypingPauses();

    // Waits until some visible widget shows `text` (label, button, line edit, accessible name
    // or a cell of a visible table), inside `scope` (every window when null).
    ::testing::AssertionResult waitForText(const QString& text, QWidget* scope = nullptr,
                                           std::chrono::milliseconds limit = std::chrono::seconds(10));
    bool showsText(const QString& text, QWidget* scope = nullptr) const;

    // The first visible widget of the object name, inside `scope` (every window when null).
    static QWidget* visibleNamed(const QString& objectName, QWidget* scope = nullptr);
    template <class T>
    T* visibleNamedAs(const QString& objectName, QWidget* scope = nullptr) {
        return qobject_cast<T*>(visibleNamed(objectName, scope));
    }
    QWidget* waitForNamed(const QString& objectName, QWidget* scope = nullptr,
                          std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The visible page's tables (largest first) and their rows as shown.
    static QList<QAbstractItemView*> visibleTables(QWidget* scope);
    QAbstractItemView* pageTable() const;
    static TableRows tableRows(const QAbstractItemView* view);
    static QStringList tableHeader(const QAbstractItemView* view);
    // The column whose header reads `title` (case and spacing aside), or -1.
    static int columnOf(const QAbstractItemView* view, const QString& title);
    // The text of row `row` under `column`; empty where there is none.
    static QString cell(const QAbstractItemView* view, int row, const QString& column);
    // Whether the cell of `row` under `column` shows its whole text as a person sees it: the cell
    // lies inside the table's visible width and its text is painted without elision; the failure
    // names the text and what the cell shows of it.
    static ::testing::AssertionResult cellShownWhole(const QAbstractItemView* view, int row, const QString& column);
    // The index of the first row of `view` whose cells contain every one of `cells`, or -1.
    static int findRow(const QAbstractItemView* view, const QStringList& cells);
    // Waits until the page's table shows a row with every one of `cells`; its index or -1.
    int waitForRow(const QStringList& cells, std::chrono::milliseconds limit = std::chrono::seconds(10));
    int waitForRowIn(const std::function<QAbstractItemView*()>& view, const QStringList& cells,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Turns the wheel down over the rows of `view` when they are not at their end yet (a list that
    // loads its next page at the end grows again).
    static void wheelToEnd(QAbstractItemView* view);
    // Turns the wheel over the table until the cell is inside its viewport.
    static void scrollIntoView(QAbstractItemView* view, const QModelIndex& index);
    // Clicks a cell (by its column title) of a row; `xFraction` places the click across the cell.
    static ::testing::AssertionResult clickCell(QAbstractItemView* view, int row, const QString& column,
                                                Qt::MouseButton button = Qt::LeftButton, double xFraction = 0.5,
                                                bool doubleClick = false);

    // Clicks the cell at `index` of `view` once the wheel has brought it in: `xFraction` across
    // it, or `xPixels` from its left edge when not negative (a tree row's arrow).
    static ::testing::AssertionResult clickIndex(QAbstractItemView* view, const QModelIndex& index,
                                                 double xFraction = 0.5, int xPixels = -1,
                                                 Qt::MouseButton button = Qt::LeftButton, bool doubleClick = false);

    // Clicks a link cell's text (its place in the cell follows the column's alignment) until
    // `opened` holds.
    ::testing::AssertionResult clickLinkCell(QAbstractItemView* view, int row, const QString& column,
                                             const std::function<bool()>& opened);

    // Opens a dropdown field (or the dropdown inside `field`), narrows its list by typing when
    // it has a search box (by `typed`, else by `value` itself), and clicks the row that reads
    // `value` (any case).
    // Takes `value` and `typed` as copies: a caller may name a choice held by the list itself
    // (its first item), which the list's next load replaces while the choice is made.
    ::testing::AssertionResult chooseFromDropdown(QWidget* field, QString value, QString typed = {});

    // Chooses the tab at `index` of a tab row (`AppTabBar`): a click on it where it shows, else a
    // click on the last tab that shows and the arrow keys from there (a row wider than its place).
    static ::testing::AssertionResult clickTabOf(QWidget* tabBar, int index);
    // Clicks a date field (`app_date_picker`), turns its calendar's months by the chevrons until
    // the day shows and clicks it.
    ::testing::AssertionResult pickDate(QWidget* field, const QDate& date);
    // Taps `day` on the open month calendar whose parts are named `<prefix>_title` (its month as
    // "MMMM yy"), `<prefix>_previous`, `<prefix>_next` and `<prefix>_day_<yyyy-MM-dd>`, turning
    // its months by the chevrons until the day's own month shows.
    ::testing::AssertionResult tapCalendarDay(const QString& prefix, const QDate& day);

    // From User → In-Active User (its Active users), the details of `userName` and its Edit:
    // success once the edit wizard is on screen.
    ::testing::AssertionResult openUserEdit(const QString& userName);

    // The market watch's quote table and the right-click menu of a symbol's row there.
    QAbstractItemView* marketWatchTable() const;
    ::testing::AssertionResult waitForMarketRow(const QString& symbol, int* row = nullptr);
    ::testing::AssertionResult openRowMenu(const QString& symbol);
    ::testing::AssertionResult chooseRowMenuEntry(const QString& label);
    // The market depth dialog's exchange list once the dialog (opened by F5 on a row) shows one
    // offering BINARY; null when none shows in time.
    AppDropdown* depthExchangeList();

    // Runs the top bar's export of one format ("PDF" or another: the sheet) into `file`, which
    // `saveDialog` answers with; done once the file is saved and the screen is still.
    ::testing::AssertionResult exportFromTopBar(FakeSaveDialog& saveDialog, const QString& format, const QString& file);

    // The text of the toast shown now (title and message), empty when none.
    QString toastText() const;
    ::testing::AssertionResult waitForToast(const QString& part,
                                            std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The titles of the in-window dialogs open now.
    QStringList dialogTitles() const;
    ::testing::AssertionResult waitForDialog(const QString& title,
                                             std::chrono::milliseconds limit = std::chrono::seconds(10));
    QWidget* dialogTitled(const QString& title) const;
    QWidget* topDialog() const;
    // Closes the top dialog through its header's close button.
    ::testing::AssertionResult closeTopDialog();

    // The top-level windows other than the main one that are visible now.
    QList<QWidget*> otherWindows() const;

    // Runs the event loop for a few turns so that queued work (a menu's close) is done.
    static void settle();
    // Waits until the screen is still: no animation of a visible window runs (an opening, a
    // fade) and the program has sent the sandbox nothing new for a moment (a read it started
    // has been answered); at most a few seconds.
    void waitForStill();

    sandbox::SandboxServer& sandbox() { return server(); }
    // The watch of the UI thread, for a journey that reads its steps as it goes (null before the
    // program has started).
    const JourneyStallWatch* stallWatch() const { return m_watch.get(); }

    QTemporaryDir m_folder;
    // The desktop's keychain: it outlives a restart of the program.
    std::shared_ptr<MemorySecureStorage> m_secure;
    host::test::HostFixture m_host;
    RootView* m_root = nullptr;

private:
    std::unique_ptr<JourneyStallWatch> m_watch;
    std::chrono::milliseconds m_stallBudget{200};
    std::chrono::milliseconds m_waitBudget{2000};
};

// The roles a journey runs as, by the sandbox's account names.
struct JourneyRole {
    const char* account;
    bool staff;
};
inline void PrintTo(const JourneyRole& role, std::ostream* out) {
    *out << role.account;
}
inline std::string journeyRoleName(const ::testing::TestParamInfo<JourneyRole>& info) {
    return info.param.account;
}

} // namespace brakenvale::test
