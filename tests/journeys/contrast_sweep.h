#pragma once

#include "tests/journeys/journey_harness.h"
#include "tests/journeys/shown_surfaces.h"

#include "core/router/navigator.h"
#include "root/root_view.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>

class QAbstractButton;

namespace brakenvale::test {

// One part of the sweep: a role, the theme its pages are first built in, and what it walks: part
// 0 of a role its menus and tools (the rail's tabs whose place leaves `menuShare` over
// `menuShares`), each other part a share of the route table (the routes whose place in it leaves
// `part` - 1 over `parts` - 1). Parts keep each test's run short on a small machine.
struct SweepPart {
    const char* account;
    bool startDark;
    int part;
    int parts;
    int menuShare = 0;
    int menuShares = 1;
};

class ContrastSweep : public JourneyTest {
protected:
    // The part this test sweeps, known before the program starts.
    virtual SweepPart sweepPart() const = 0;

    // The client's books hold rows (a closed deal, an open position and a resting order), so that
    // their rows, and the buttons painted on them, show to both roles.
    void seedSandbox(sandbox::SandboxServer& server) override;

    // Measures every visible window (the main one and any popup or list open over it). A text
    // below its minimum is reported once for all the places it shows in. A sweep that reads
    // something else of each surface it walks to reads it in place of this.
    virtual void measure(const QString& where);

    // Waits until the program has sent the sandbox nothing new for a moment and no animation
    // that ends is running (a spinner or a ticker that loops for good does not hold the walk).
    void settleScreen();

    QString theme() const { return m_dark ? QStringLiteral("dark") : QStringLiteral("light"); }

    // The theme switch of the window, as the rail's button flips it.
    void setTheme(bool dark);

    Navigator* navigator() const { return m_root ? m_root->findChild<Navigator*>() : nullptr; }

    void closeDialogs();

    // Opens each drop-down list of `scope` in turn, measures it open and closes it. A list of
    // the same name (the filter bar's lists, on every book) is opened once per role and theme.
    void sweepDropdowns(const QString& where, QWidget* scope);

    // What shows now, in this theme and then in the other (the theme flipped while it is
    // open), with its lists opened in each. Every page, dialog, window, panel and form step the
    // walk reaches is read through here first, as it opened.
    virtual void sweepBothThemes(const QString& where, const std::function<QWidget*()>& scope);

    // What shows now, read in this theme, then in the other with nothing pressed in between, then
    // the theme put back: a state a press reached is read in both themes as it stands.
    void readInPlaceBothThemes(const QString& where);
    // Ticks the first row's box of each table of `scope` that has one and reads what the tick
    // shows in place, then unticks it.
    void sweepRowTicks(const QString& where, QWidget* scope);
    // Presses the controls a chart window draws itself, and reads what each press opens.
    void sweepChartControls(const QString& where, QWidget* chartWindow);
    // The buttons of `scope` shown now.
    static int shownButtons(QWidget* scope);

    // After a press that opened nothing: when `surface` looks otherwise than `before` (the press
    // changed it in place: a chip chosen, a page's figures shown), reads it in both themes.
    void readIfChangedInPlace(const QString& where, QWidget* surface, const QImage& before);

    // Chooses, one by one, each kind a choice group of `scope` offers that is not chosen (a
    // margin type, a brokerage type) and reads what the choice shows in both themes. A group of
    // the same name is walked once per role.
    void sweepKinds(const QString& where, QWidget* scope);

    // Closes the dialogs above the first `keep` and the windows other than the first `windows`
    // that a press opened: through their header's close button where it has one.
    void closeAbove(int keep, int windows);

    // Reads what a press (named `name`) opened over `dialogs` dialogs and `windows` other windows:
    // a dialog or a window in both themes, with its tabs and (`depth` 0) its rows pressed in turn,
    // and its own buttons pressed to any depth (`pressAgain` repeats the press that opened it, for
    // a press inside it that closed it). A dialog or window of a title is read once per role. A
    // press that led to another page brings `route` back and answers true: what the caller
    // walked is gone.
    bool readWhatOpened(const QString& where, const QString& name, const QString& route, int dialogs, int windows,
                        int depth, const std::function<bool()>& pressAgain = {});

    // The buttons of `surface` a person presses to go further: each one of a kind, shown and
    // enabled, with a text or a name (or waiting on a choice of the surface that nothing has
    // made yet). Left out: choices (check boxes, radio buttons, tiles, which open nothing), and
    // the parts of its lists, tab rows and tables, which are walked on their own.
    static QStringList pressableKinds(QWidget* surface);

    static QString kindOf(const QAbstractButton* button);

    // Whether `button` stands disabled (or drawn so, refusing presses) until something is chosen.
    static bool waitsOnChoice(const QAbstractButton* button);

    // The choices of `surface` a person picks between (radio buttons and tiles), as shown.
    static QList<QAbstractButton*> choicesOf(QWidget* surface);

    // Presses the button of `kind` in `surface`. One that waits on a choice is pressed once the
    // first enabled choice is picked, when none is picked yet; false when it cannot be pressed.
    // `name` is given the text (or name) of the button pressed.
    bool pressKind(QWidget* surface, const QString& kind, QString* name = nullptr);

    // A surface the press walk stands on, and the way back to it. `home` closes everything the
    // walk opened above the surface it started from (that one stays when it still shows);
    // `reopen`, from there, shows the surface again through the presses that first reached it
    // and answers it (null when it does not come back).
    struct PressPlace {
        QString where;
        QString title;
        QPointer<QWidget> surface;
        QString route;
        std::function<void()> home;
        std::function<QPointer<QWidget>()> reopen;
    };

    // The deepest surface the press walk presses inside: a dialog opened from a dialog opened from
    // ... this many surfaces down from the page is read, and its own buttons are left.
    static constexpr int kPressDepthCap = 6;

    // Presses each button of the surface at `place` (`depth` surfaces down from the page) in turn
    // and reads each dialog, window or panel a press shows over it or in its place, in both
    // themes with its tabs, then presses inside that one the same way before closing it as a
    // person does. While it presses, the sandbox refuses every request that would change what an
    // account holds, so a press that saves, submits, applies or deletes changes nothing there. A
    // press that closes the surface (its Cancel, its close icon) is followed by the walk's `home`
    // and the surface's `reopen` for the buttons left. A button of a kind is pressed once per role
    // and surface title, and a surface of a title is read once per role, so no path presses a
    // surface twice. Answers true when a press led to another page (`route` is back, what the
    // walk stood on gone).
    bool pressWithin(const PressPlace& place, int depth);

    // The inputs of `surface` that stand empty where a person fills them before going on: its
    // line edits (a list's search box and a table's editor left out), its date fields with no day
    // picked and its single-choice lists with nothing chosen.
    static QList<QWidget*> emptyInputsOf(QWidget* surface);

    // Fills each empty input of `surface` as a person does: a click on the field and a value
    // typed by its kind (a password, digits where the field keeps only those, a mail address, a
    // name), the first day the calendar offers, a list's first entry. Answers how many it filled.
    int fillEmptyInputs(QWidget* surface);

    // Whether `surface` holds `button` back on typing: an input stands empty while the button
    // stays disabled (or drawn so) or a field of the surface shows its error.
    static bool waitsOnTyping(QWidget* surface, const QAbstractButton* button);

    // The step a surface with a stepper stands on (its title), else empty.
    static QString stepOf(QWidget* surface);

    // The last press of a form: it creates or submits what the form holds. Read, never pressed.
    static bool endsTheForm(const QAbstractButton* button);

    // After a press on `button` of the surface at `place` that opened nothing over it: while the
    // surface waits on typing or has moved to another step, fills its empty inputs and presses
    // `button` again, reading each step it reaches in both themes, until the form's last press
    // (read, not pressed) or a press that moves it no further. `stepBefore` is the step the press
    // was made on.
    void pressOnThroughForm(const PressPlace& place, QAbstractButton* button, const QString& stepBefore);

    // Closes the dialogs of `host` and the windows opened since `before`, as a person does: a
    // dialog through its header's close button, a window as the desktop closes it.
    void closeNewSince(QWidget& host, const ShownSurfaces& before);

    // Closes a panel shown over the page: by Escape, else by its close icon.
    void closePanel(const QPointer<QWidget>& panel);

    // Chooses each tab of each tab row in `scope` in turn and reads what it shows, in this theme
    // and then, back from the last tab, in the other. A row of the same name is walked once per role.
    void sweepTabs(const QString& where, QWidget* scope);

    // Presses what the first row of each table of `scope` shows (each text, link, button and icon
    // painted in its cells, the wheel bringing a column in) and then double-clicks the row, as a
    // person opens a row's details; reads each dialog or window that opens. A table of the same
    // name (the books' rows) is walked once per role.
    void sweepRows(const QString& where, QWidget* scope, const QString& route, int depth);

    // Presses each button of the page that a person reaches there (one of a kind per role: the
    // filter bar's View and Reset are on every report) and reads each dialog it opens. A button
    // whose box holds lists with nothing chosen is pressed as a person does, once the first entry
    // of each is chosen, on every page (what it opens depends on the page: a margin view's
    // dialog). A press that leads to another page brings the route back and ends the page.
    void sweepButtons(const QString& route, QWidget* page);

    void sweepRoutes();

    // The routes of the route table the route walk opens, in table order: every screen of the
    // signed-in window (the sign-in page and the chart window's own page left out).
    QStringList walkedRoutes() const;

    // The walk of one route of the route table, as the route walk reads it: the page in both
    // themes with its lists, then its buttons, tabs and first rows (`startDark` the theme the
    // presses start in). False when the route is refused to the role.
    bool sweepRoute(const QString& route, bool startDark);

    // The walk of one entry of a rail tab's menu that opens a dialog or a tool: what it opened,
    // read as the menu walk reads it, then closed. False when it opened nothing of the kind.
    bool sweepMenuEntry(const QString& tab, const QString& entry);

    QStringList shownNamed(const QString& prefix);

    // The rail's tabs and every entry of their menus, as the role is shown them: each menu open,
    // and each entry that opens a dialog or a tool rather than a page the route walk has seen.
    void sweepMenus();

    // The window of this part that a person opens from a market watch row: the binary-trading
    // window, from the row's market depth (F5) by choosing BINARY in its exchange list, or the
    // chart window, by "View Chart" of the row's menu.
    void sweepMarketWatchWindow();
    // Opens the window of `kind` (a kind of `ChartWindowArgs`) from the market watch's first row
    // as that walk does, and answers it settled; null, with the failure added, when it does not
    // come or no way to it is known.
    QWidget* openMarketWatchWindow(const QString& kind);

    void sweepAs(const QString& account, bool startDark);

    // The sign-in page, signed out, in this theme and then the other: at rest, with each field
    // clicked (its outline must change as it takes the keyboard), and after Login pressed with
    // the fields empty (each says what it lacks).
    void sweepSignInPage();

    // Two pages of the staff account as the program draws them in the light theme (signed in
    // and out again): a program of the process draws them as any other does.
    QList<QImage> drawnPages();

public:
    // The part that reads the binary window, for each role in turn within one program (signed out
    // and in again, as a person would). A binary window starts its program through the program's
    // own entry point, in the same process: the program started after it draws as the one before.
    static constexpr int kBinaryWindows = -1;
    // The part that reads a chart window, for each role in turn within one program.
    static constexpr int kChartWindows = -2;

protected:
    struct Fault {
        int places = 0;
        QString first;
    };

    QString m_account;
    int m_part = 0;
    int m_menuShare = 0;
    int m_menuShares = 1;
    int m_parts = 1;
    bool m_dark = false;
    int m_texts = 0;
    int m_edges = 0; // the field outlines and chosen options measured
    int m_lists = 0;
    int m_refused = 0;
    QSet<QString> m_pages;
    QSet<QString> m_pageEntries;
    QSet<QString> m_dialogs;
    std::set<QString> m_listsOpened;
    std::set<QString> m_buttonsPressed;
    std::set<QString> m_dialogButtonsPressed;
    QSet<QString> m_dialogsWithin;
    int m_dialogPresses = 0;
    int m_choicesMade = 0;
    int m_deepestPress = 0;
    QSet<QString> m_pressDepthCapped;
    // The steps of forms the press walk reached by filling them in ("title > step").
    QStringList m_formSteps;
    int m_inputsFilled = 0;
    // The panels the press walk showed, closed again on the way home.
    QList<QPointer<QWidget>> m_walkPanels;
    // Where the press walk presses now (a menu a press drops down is read under this name).
    QString m_pressingAt;
    bool m_refusingActs = false;
    QSet<QString> m_actsRefused;
    std::set<QString> m_read;
    std::set<QString> m_tabRowsWalked;
    std::set<QString> m_tablesWalked;
    std::set<QString> m_kindGroupsWalked;
    int m_inPlaceReads = 0;
    int m_paintedPresses = 0;
    std::set<QString> m_rowStatesRead; // the tables whose ticked row was read, per account
    int m_tabs = 0;
    int m_rowsWalked = 0;
    QMap<QString, Fault> m_faults;
};

} // namespace brakenvale::test
