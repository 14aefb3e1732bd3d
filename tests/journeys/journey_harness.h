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
class QModelIndex;
class QWidget;

namespace brakenvale {
class MemorySecureStorage;
class RootView;
class ServiceRegistry;
} // namespace brakenvale

namespace brakenvale::test {

// The rows of a table as its view shows them: one list of cell texts per row, in display order.
using TableRows = QList<QStringList>;

// The program as a person meets it: the host's main window with the root view and every
// feature module mounted through the entry point's own path, against a fresh sandbox on
// loopback. Journeys drive it only through widgets (the sign-in page, the rail and its menus,
// clicks, keys and typed text) and read what the screen shows; they never reach into a
// feature's state holders, openers, dialogs or data sources.
class JourneyTest : public SandboxFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Registers what stands in for the desktop's own dialogs in the main engine before the
    // program registers its services (a registered service is kept).
    virtual void registerBeforeStart(ServiceRegistry& /*registry*/) {}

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
    // Clicks the centre of `widget` with the left button.
    static void click(QWidget* widget);
    // Focuses `field` (a line edit or a widget holding one), selects its text and types `text`
    // over it (an empty `text` clears it).
    static ::testing::AssertionResult typeInto(QWidget* field, const QString& text);
    ::testing::AssertionResult typeInto(const QString& objectName, const QString& text, QWidget* scope = nullptr);
    // Presses a key on the widget that has the keyboard focus (the main window when none has).
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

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
    // The index of the first row of `view` whose cells contain every one of `cells`, or -1.
    static int findRow(const QAbstractItemView* view, const QStringList& cells);
    // Waits until the page's table shows a row with every one of `cells`; its index or -1.
    int waitForRow(const QStringList& cells, std::chrono::milliseconds limit = std::chrono::seconds(10));
    int waitForRowIn(const std::function<QAbstractItemView*()>& view, const QStringList& cells,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Scrolls the table until the cell is inside its viewport.
    static void scrollIntoView(QAbstractItemView* view, const QModelIndex& index);
    // Clicks a cell (by its column title) of a row; `xFraction` places the click across the cell.
    static ::testing::AssertionResult clickCell(QAbstractItemView* view, int row, const QString& column,
                                                Qt::MouseButton button = Qt::LeftButton, double xFraction = 0.5,
                                                bool doubleClick = false);

    // Clicks a link cell's text (its place in the cell follows the column's alignment) until
    // `opened` holds.
    ::testing::AssertionResult clickLinkCell(QAbstractItemView* view, int row, const QString& column,
                                             const std::function<bool()>& opened);

    // Opens a dropdown field (or the dropdown inside `field`), narrows its list by typing when
    // it has a search box, and clicks the row that reads `value` (any case).
    ::testing::AssertionResult chooseFromDropdown(QWidget* field, const QString& value);

    // The market watch's quote table and the right-click menu of a symbol's row there.
    QAbstractItemView* marketWatchTable() const;
    ::testing::AssertionResult waitForMarketRow(const QString& symbol, int* row = nullptr);
    ::testing::AssertionResult openRowMenu(const QString& symbol);
    ::testing::AssertionResult chooseRowMenuEntry(const QString& label);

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

    // The top-level windows other than the main one that are visible now.
    QList<QWidget*> otherWindows() const;

    // Runs the event loop for a few turns so that queued work (a menu's close) is done.
    static void settle();

    sandbox::SandboxServer& sandbox() { return server(); }

    QTemporaryDir m_folder;
    // The desktop's keychain: it outlives a restart of the program.
    std::shared_ptr<MemorySecureStorage> m_secure;
    host::test::HostFixture m_host;
    RootView* m_root = nullptr;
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
