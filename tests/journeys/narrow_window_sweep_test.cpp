// Every screen holds in a half-screen window: with the main window at 960 x 1000, every route of
// the route table each role reaches is drawn, with each tab of its tab rows chosen in turn, and
// every text its widgets draw is measured, whatever the screen:
// - no text is drawn below the theme's smallest size (a layout short of room once scaled its
//   figures down to about 5 px);
// - no text overlaps a text of another widget (or another text of its own widget) of the same
//   layer: texts inside one scrolled view are compared with each other, never with those of
//   another view (a header row, a pinned column) or of the page around it, which the view clips;
//   nor are the page's texts compared with those of a toast or a panel shown over it (another
//   child of the window); a widget's text is not compared with its holders' or its children's,
//   which draw on the same ground by design; a chart's canvas is a drawing, not a layout: its
//   live price tag covers its own axis labels on a filled tag by design;
// - no text is cut where scrolling cannot bring it in: its own widget (or the painter's clip, a
//   table's cell) narrower than the text, or a box around it up to the window, with no elision
//   ("…") to say so. A line edit's own text is left out: what is typed scrolls within it, and so
//   are a chart's axis labels, which move with the data and meet the chart's edge.
// Layouts do not follow the theme, so the light one is read. Each route of the table gets a row
// for each role, drawn or refused to it; a route the role reaches whose page does not show, or
// that shows the server's refusal of the role over its page, fails (a page a role may not use
// sends it to the market watch instead). The dialogs, panels, form steps and rail menus the
// contrast sweep's walk reaches are drawn the same way, each reported drawn for each role.
#include "tests/journeys/contrast_sweep.h"

#include "core/themes/text_styles.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "sandbox/access_policy.h"
#include "tests/journeys/journey_harness_support.h"
#include "tests/support/painted_text_contrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTableWidget>
#include <QWidget>

#include <algorithm>
#include <iostream>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace brakenvale::test {
namespace {

constexpr QSize kHalfScreen(960, 1000);

// The widgets of `window` that move what they draw through their bounds with a table's sideways
// scroll: each data table's header row and the box its footer slides in.
QSet<const QWidget*> scrollingWithTables(QWidget* window) {
    QSet<const QWidget*> out;
    for (ViewDataTable* table : window->findChildren<ViewDataTable*>()) {
        out.insert(&table->header());
        if (table->footer() && table->footer()->parentWidget())
            out.insert(table->footer()->parentWidget());
    }
    return out;
}

// The scrolled view a widget draws in (the nearest viewport of a scroll area holding it, or of
// `scrolling`, itself included), or null for the window's own layer.
const QWidget* scrollLayerOf(const QWidget* widget, const QSet<const QWidget*>& scrolling) {
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        const auto* area = at->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(at->parentWidget()) : nullptr;
        if ((area != nullptr && area->viewport() == at) || scrolling.contains(at))
            return at;
    }
    return nullptr;
}

// The part of the window a widget is drawn in: the window's child holding it (its page, or a
// toast or a panel shown over the page).
const QWidget* floatingLayerOf(const QWidget* widget, const QWidget* window) {
    const QWidget* at = widget;
    while (at != nullptr && at->parentWidget() != window)
        at = at->parentWidget();
    return at;
}

bool elided(const QString& text) {
    return text.endsWith(QChar(0x2026)) || text.endsWith(QLatin1String("..."));
}

// The chart's own canvases (price pane, axes) paint their texts where the prices put them.
bool chartCanvas(const QWidget* widget) {
    return std::string_view(widget->metaObject()->className()).starts_with("brakenvale::chart::");
}

QString nameOf(const QWidget* widget) {
    return journeyDescribe(widget).section(QStringLiteral(" in "), 0, 2);
}

QString quoted(const QString& text) {
    return u'"' + (text.size() > 40 ? text.left(39) + QChar(0x2026) : text) + u'"';
}

// A fault of a window's layout: `key` names it wherever it shows (the widget and the kind of
// fault), `text` says where and what.
struct LayoutFault {
    QString key;
    QString text;
};

// What cuts a text: the painter's clip (a cell), else the first box from its widget outwards
// that does not hold what the clip leaves.
QString cutterOf(const LaidText& laid, const QWidget* window) {
    if (laid.painted.width() + 2 < laid.line.width() || laid.painted.isEmpty())
        return QStringLiteral("its painter's clip");
    for (const QWidget* at = laid.widget; at != nullptr; at = at->parentWidget()) {
        const QRect box(at->mapTo(window, QPoint(0, 0)), at->size());
        if (!box.adjusted(-2, -2, 2, 2).contains(laid.painted))
            return QStringLiteral("%1 (%2,%3 %4x%5)")
                .arg(nameOf(at))
                .arg(box.x())
                .arg(box.y())
                .arg(box.width())
                .arg(box.height());
        if (at == window)
            break;
    }
    return QStringLiteral("nothing known");
}

QList<LayoutFault> layoutFaults(QWidget* window) {
    // A live figure that changed since the last turn has asked for its layout again; the window
    // is laid out before it paints, so it is measured as it will show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<LayoutFault> out;
    const QSet<const QWidget*> scrolling = scrollingWithTables(window);
    QList<LaidText> words;
    for (const LaidText& laid : laidTexts(window, [&](const QWidget* w) { return scrolling.contains(w); }))
        if (laid.widget && !laid.icon && !laid.text.isEmpty())
            words << laid;
    for (const LaidText& laid : words) {
        const QString widget =
            QStringLiteral("%1 at %2,%3").arg(nameOf(laid.widget)).arg(laid.line.x()).arg(laid.line.y());
        if (!laid.shown.isEmpty() && laid.pixels > 0 && laid.pixels + 1e-6 < kSmallestTextPixels)
            out.append({nameOf(laid.widget) + QStringLiteral(" small"),
                        QStringLiteral("%1 %2 is drawn at %3 px (the smallest is %4)")
                            .arg(widget, quoted(laid.text))
                            .arg(laid.pixels, 0, 'f', 1)
                            .arg(kSmallestTextPixels)});
        if (qobject_cast<const QLineEdit*>(laid.widget) || elided(laid.text) || chartCanvas(laid.widget))
            continue;
        const int lostWidth = laid.line.width() - laid.reachable.width();
        const int lostHeight = laid.line.height() - laid.reachable.height();
        if (laid.reachable.isEmpty() || lostWidth > 2 || lostHeight * 2 > laid.line.height())
            out.append({nameOf(laid.widget) + QStringLiteral(" cut"),
                        QStringLiteral("%1 %2 is cut with no elision by %3: %4x%5 of its %6x%7 px show")
                            .arg(widget, quoted(laid.text), cutterOf(laid, window))
                            .arg(laid.reachable.isEmpty() ? 0 : laid.reachable.width())
                            .arg(laid.reachable.isEmpty() ? 0 : laid.reachable.height())
                            .arg(laid.line.width())
                            .arg(laid.line.height())});
    }
    for (qsizetype i = 0; i < words.size(); ++i) {
        const LaidText& one = words.at(i);
        for (qsizetype j = i + 1; j < words.size(); ++j) {
            const LaidText& other = words.at(j);
            if (one.widget == other.widget
                    ? one.text == other.text || chartCanvas(one.widget)
                    : one.widget->isAncestorOf(other.widget) || other.widget->isAncestorOf(one.widget))
                continue;
            if (scrollLayerOf(one.widget, scrolling) != scrollLayerOf(other.widget, scrolling) ||
                floatingLayerOf(one.widget, window) != floatingLayerOf(other.widget, window))
                continue;
            const QRect both = one.shown & other.shown;
            if (both.width() < 3 || both.height() < 3)
                continue;
            out.append({nameOf(one.widget) + QStringLiteral(" over ") + nameOf(other.widget),
                        QStringLiteral("%1 %2 overlaps %3 %4 within %5,%6 %7x%8")
                            .arg(nameOf(one.widget), quoted(one.text), nameOf(other.widget), quoted(other.text))
                            .arg(both.x())
                            .arg(both.y())
                            .arg(both.width())
                            .arg(both.height())});
        }
    }
    return out;
}

// A sweep of the main window at half a screen: each fault of its layout is kept once, with where it
// first showed.
class HalfScreenSweep : public ContrastSweep {
protected:
    // Measures `window` as it stands; answers how many faults it shows.
    int measureLayout(const QString& where, QWidget* top) {
        int found = 0;
        for (const LayoutFault& fault : layoutFaults(top)) {
            ++found;
            Fault& kept = m_faults[fault.key];
            if (kept.places++ == 0)
                kept.first = where + QStringLiteral(": ") + fault.text;
        }
        return found;
    }
    int measureLayout(const QString& where) { return measureLayout(where, &window()); }

    QStringList keptFaults() const {
        QStringList faults;
        for (const Fault& fault : m_faults)
            faults << fault.first +
                          (fault.places > 1 ? QStringLiteral(" (and %1 more)").arg(fault.places - 1) : QString());
        return faults;
    }
};

class NarrowWindowSweepTest : public HalfScreenSweep, public ::testing::WithParamInterface<const char*> {
protected:
    SweepPart sweepPart() const override { return SweepPart{GetParam(), false, 1, 2}; }

    // Chooses each other tab of each tab row the page shows, as a person clicks it, and measures
    // what it shows; the row's first choice is put back. A row of a name is walked once a role.
    // Answers how many tabs were measured.
    int measureTabs(const QString& where, QWidget* page) {
        int measured = 0;
        QList<QPointer<AppTabBar>> bars;
        for (AppTabBar* bar : page->findChildren<AppTabBar*>())
            if (bar->isVisible() && bar->isEnabled())
                bars << bar;
        for (const QPointer<AppTabBar>& bar : bars) {
            if (!bar || !bar->isVisible() ||
                (!bar->objectName().isEmpty() && !m_tabRowsWalked.insert(bar->objectName()).second))
                continue;
            const int first = bar->selectedIndex();
            for (int tab = 0; bar && !bar->tabText(tab).isEmpty(); ++tab) {
                if (tab == first || !clickTabOf(bar, tab))
                    continue;
                settleScreen();
                closeDialogs();
                if (!bar)
                    break;
                ++measured;
                measureLayout(QStringLiteral("%1 > tab %2").arg(where, bar->tabText(tab)));
            }
            if (bar && bar->selectedIndex() != first && clickTabOf(bar, first))
                settleScreen();
        }
        return measured;
    }
};

TEST_P(NarrowWindowSweepTest, EveryRouteHoldsItsTextsAtHalfScreen) {
    const QString account = QString::fromLatin1(GetParam());
    window().resize(kHalfScreen);
    settle();
    ASSERT_EQ(window().size(), kHalfScreen) << "the window cannot be made as small as half a screen";
    measureLayout(QStringLiteral("sign-in"));
    ASSERT_TRUE(signIn(account));
    QStringList unshown;
    QStringList refusedOverPage;
    QString lastToast;
    const QStringList refusals = sandbox::accessRefusalMessages();
    int drawn = 0;
    for (const QString& route : walkedRoutes()) {
        navigator()->pushNamedAndRemoveAll(route);
        settle();
        if (topRoute() != route) {
            std::cout << "[ narrow ] " << GetParam() << " " << route.toStdString() << ": refused" << std::endl;
            continue;
        }
        settleScreen();
        closeDialogs();
        if (!navigator()->topPage() || !navigator()->topPage()->isVisible()) {
            unshown << route;
            continue;
        }
        ++drawn;
        // The server's refusal, in its own words or as the page words a failed read ("… (403)."),
        // counted at the route that brought it (a toast of the session stays over the pages opened after it).
        const QString toast = toastText();
        const bool fresh = toast != std::exchange(lastToast, toast);
        if (fresh && (toast.contains(QStringLiteral("(403)")) ||
                      std::any_of(refusals.begin(), refusals.end(),
                                  [&](const QString& refusal) { return toast.contains(refusal); })))
            refusedOverPage << route + QStringLiteral(" (\"") + toast + QStringLiteral("\")");
        const QString where = account + QLatin1Char(' ') + route;
        const int found = measureLayout(where);
        const int tabs = measureTabs(where, navigator()->topPage());
        std::cout << "[ narrow ] " << GetParam() << " " << route.toStdString() << ": drawn with " << tabs
                  << " more tabs, " << found << " faults" << std::endl;
    }
    EXPECT_GT(drawn, 0);
    EXPECT_TRUE(unshown.isEmpty()) << "routes the role reaches whose page does not show: "
                                   << unshown.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(refusedOverPage.isEmpty()) << "routes the role's page admits but the server refuses it: "
                                           << refusedOverPage.join(QStringLiteral(", ")).toStdString();
    const QStringList faults = keptFaults();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts that do not hold at 960 x 1000:\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryRole, NarrowWindowSweepTest,
                         ::testing::Values("superadmin", "admin", "master", "broker", "client"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Where a surface of the main window (a dialog, a panel) shows in it, or empty when it is not
// shown: a dialog's card as drawn, a panel's own box.
QRect placeInWindow(const QWidget* surface, const QWidget* window) {
    if (surface == nullptr || !surface->isVisible() || surface->size().isEmpty())
        return {};
    if (const auto* dialog = qobject_cast<const CommonDialog*>(surface))
        return dialog->frameRect().toAlignedRect().translated(dialog->parentWidget()->mapTo(window, QPoint(0, 0)));
    return {surface->mapTo(window, QPoint(0, 0)), surface->size()};
}

// One surface the walk reached, as drawn: where it was reached and the faults it showed there.
struct DrawnSurface {
    QString where;
    bool shown = false;
    int faults = 0;
};

// The contrast sweep's own walk (the rail's menus, every dialog, panel, window and form step a
// press reaches from a page or a menu, the lists and tabs inside them) with the main window at
// half a screen: each surface it reads is measured as the route sweep measures a page, and where
// it shows in the main window is checked: a card or a panel reaching past the window's edges is
// cut there, where no scrolling brings it in (a surface with more to show than the window holds
// scrolls inside itself). A surface the walk reached that does not show fails. Layouts do not
// follow the theme, so each is read once, in the theme the walk stands in.
class NarrowSurfaceSweep : public HalfScreenSweep {
protected:
    void measure(const QString& where) override {
        int found = 0;
        for (QWidget* shown : visibleWindows())
            found += measureLayout(where, shown);
        m_drawn << DrawnSurface{where, true, found};
    }

    void sweepBothThemes(const QString& where, const std::function<QWidget*()>& scope) override {
        QWidget* surface = scope();
        const bool inMain = surface != nullptr && surface->window() == &window();
        const QRect place = inMain ? placeInWindow(surface, &window()) : QRect();
        if (surface == nullptr || !surface->isVisible() || (inMain && (place & window().rect()).isEmpty())) {
            m_drawn << DrawnSurface{where, false, 0};
            return;
        }
        int found = 0;
        for (QWidget* shown : visibleWindows())
            found += measureLayout(where, shown);
        if (inMain && !window().rect().contains(place)) {
            ++found;
            Fault& kept = m_faults[nameOf(surface) + QStringLiteral(" past the window")];
            if (kept.places++ == 0)
                kept.first = QStringLiteral("%1: %2 is drawn at %3,%4 %5x%6, past the %7x%8 window")
                                 .arg(where, nameOf(surface))
                                 .arg(place.x())
                                 .arg(place.y())
                                 .arg(place.width())
                                 .arg(place.height())
                                 .arg(window().width())
                                 .arg(window().height());
        }
        found += buttonFaults(where, surface);
        m_drawn << DrawnSurface{where, true, found};
        sweepDropdowns(where, surface);
    }

    // Whether `button` sits in one box with a field that takes Tab (a stepper's minus and plus
    // beside its number): Tab to that field brings the box, and the button, into sight.
    static bool besideATabStop(const QAbstractButton* button) {
        const QWidget* box = button->parentWidget();
        if (box == nullptr)
            return false;
        for (const QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != button && child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus))
                return true;
        return false;
    }

    // The buttons of `surface` a person cannot see or reach without a mouse: one cut by a box
    // around it that does not scroll (or by the window's edge), or one that lies outside the part
    // of a scrolled view in sight and takes no Tab, so that only the mouse's wheel brings it in
    // (Tab to a button in a scroll area scrolls it into view).
    int buttonFaults(const QString& where, QWidget* surface) {
        int found = 0;
        for (QAbstractButton* button : surface->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled() || button->size().isEmpty())
                continue;
            bool inATable = false;
            bool scrolled = false;
            QString cutter;
            QRect seen(button->mapTo(button->window(), QPoint(0, 0)), button->size());
            const QRect whole = seen;
            for (const QWidget* at = button->parentWidget(); at != nullptr; at = at->parentWidget()) {
                if (qobject_cast<const QAbstractItemView*>(at))
                    inATable = true;
                const auto* area = qobject_cast<const QAbstractScrollArea*>(at->parentWidget());
                if (area && area->viewport() == at) {
                    scrolled = true;
                    break;
                }
                const QRect box(at->mapTo(at->window(), QPoint(0, 0)), at->size());
                if (cutter.isEmpty() && !box.contains(seen))
                    cutter = QStringLiteral("%1 (%2,%3 %4x%5)")
                                 .arg(nameOf(at))
                                 .arg(box.x())
                                 .arg(box.y())
                                 .arg(box.width())
                                 .arg(box.height());
                seen &= box;
            }
            if (inATable)
                continue;
            QString fault;
            if (seen.width() < whole.width() - 1 || seen.height() < whole.height() - 1)
                fault = QStringLiteral("cut to %1x%2 of %3x%4 by %5, where nothing scrolls it in")
                            .arg(seen.width())
                            .arg(seen.height())
                            .arg(whole.width())
                            .arg(whole.height())
                            .arg(cutter);
            else if (scrolled && !(button->focusPolicy() & Qt::TabFocus) && !besideATabStop(button)) {
                const QWidget* viewport = nullptr;
                for (const QWidget* at = button->parentWidget(); at && !viewport; at = at->parentWidget())
                    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(at->parentWidget());
                        area && area->viewport() == at)
                        viewport = at;
                const QRect sight(viewport->mapTo(viewport->window(), QPoint(0, 0)), viewport->size());
                if (!sight.contains(whole))
                    fault = QStringLiteral("out of sight in its scrolled view, which Tab does not bring it into");
            }
            if (fault.isEmpty())
                continue;
            ++found;
            Fault& kept = m_faults[nameOf(button) + QStringLiteral(" out of reach")];
            if (kept.places++ == 0)
                kept.first = QStringLiteral("%1: the button %2 \"%3\" is %4")
                                 .arg(where, nameOf(button),
                                      button->text().isEmpty() ? button->accessibleName() : button->text(), fault);
        }
        return found;
    }

    QList<DrawnSurface> m_drawn;
};

class NarrowSurfaceSweepTest : public NarrowSurfaceSweep, public ::testing::WithParamInterface<SweepPart> {
protected:
    SweepPart sweepPart() const override { return GetParam(); }
};

TEST_P(NarrowSurfaceSweepTest, EveryDialogAndMenuHoldsItsTextsAtHalfScreen) {
    const SweepPart part = GetParam();
    m_part = part.part;
    m_menuShare = part.menuShare;
    m_menuShares = part.menuShares;
    m_parts = part.parts;
    window().resize(kHalfScreen);
    settle();
    ASSERT_EQ(window().size(), kHalfScreen) << "the window cannot be made as small as half a screen";
    sweepAs(QString::fromLatin1(part.account), part.startDark);
    EXPECT_EQ(window().size(), kHalfScreen) << "the walk changed the window's size";
    QStringList unshown;
    for (const DrawnSurface& drawn : m_drawn) {
        std::cout << "[ narrow ] " << drawn.where.toStdString() << ": "
                  << (drawn.shown ? QStringLiteral("drawn, %1 faults").arg(drawn.faults) : QStringLiteral("not shown"))
                         .toStdString()
                  << std::endl;
        if (!drawn.shown)
            unshown << drawn.where;
    }
    // Every dialog and window the walk read has its row.
    QStringList unrecorded;
    for (const QString& title : m_dialogs)
        if (std::none_of(m_drawn.cbegin(), m_drawn.cend(),
                         [&](const DrawnSurface& row) { return row.where.endsWith(QStringLiteral(" > ") + title); }))
            unrecorded << title;
    EXPECT_TRUE(unrecorded.isEmpty()) << "read without being drawn: "
                                      << unrecorded.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(unshown.isEmpty()) << "reached but not shown: " << unshown.join(QStringLiteral(", ")).toStdString();
    if (m_part == 0)
        EXPECT_FALSE(m_dialogs.isEmpty());
    else
        EXPECT_FALSE(m_pages.isEmpty());
    const QStringList faults = keptFaults();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts and surfaces that do not hold at 960 x 1000:\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The parts of a role: its menus in `menuShares` shares and its routes in `routeShares`, so that
// no one case runs long on a small machine (the staff accounts reach the most).
std::vector<SweepPart> partsOf(const char* account, int menuShares, int routeShares) {
    std::vector<SweepPart> parts;
    for (int share = 0; share < menuShares; ++share)
        parts.push_back(SweepPart{account, false, 0, routeShares + 1, share, menuShares});
    for (int part = 1; part <= routeShares; ++part)
        parts.push_back(SweepPart{account, false, part, routeShares + 1});
    return parts;
}

std::vector<SweepPart> everyRolesParts() {
    std::vector<SweepPart> parts;
    for (const auto& [account, menuShares, routeShares] :
         {std::tuple{"superadmin", 2, 5}, std::tuple{"admin", 2, 5}, std::tuple{"master", 1, 2},
          std::tuple{"broker", 1, 2}, std::tuple{"client", 1, 2}})
        for (const SweepPart& part : partsOf(account, menuShares, routeShares))
            parts.push_back(part);
    return parts;
}

INSTANTIATE_TEST_SUITE_P(EveryRoleAndPart, NarrowSurfaceSweepTest, ::testing::ValuesIn(everyRolesParts()),
                         [](const ::testing::TestParamInfo<SweepPart>& info) {
                             const SweepPart& part = info.param;
                             if (part.part != 0)
                                 return std::string(part.account) + "Routes" + std::to_string(part.part);
                             return std::string(part.account) + "Menus" +
                                    (part.menuShares > 1 ? std::to_string(part.menuShare) : std::string());
                         });

// Puts back, while it lives, a content laid out for a wide screen on the client's Change Password
// dialog: it wants more width than a half-screen window holds, and the dialog does not scroll
// sideways.
class PutBackWideContent final : public QObject {
public:
    PutBackWideContent() { qApp->installEventFilter(this); }
    ~PutBackWideContent() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("change_password_content"))
            static_cast<QWidget*>(watched)->setMinimumWidth(1400);
        return false;
    }
};

class DialogPutBackTest : public NarrowSurfaceSweep {
protected:
    SweepPart sweepPart() const override { return SweepPart{"client", false, 0, 3}; }
};

// The walk of the rail's menu reaches the dialog, and the sweep names its texts cut there.
TEST_F(DialogPutBackTest, TheSweepNamesTheTextsOfADialogWiderThanTheWindow) {
    m_account = QStringLiteral("client");
    window().resize(kHalfScreen);
    settle();
    ASSERT_TRUE(signIn(m_account));
    const PutBackWideContent putBack;
    ASSERT_TRUE(sweepMenuEntry(QStringLiteral("Tools"), QStringLiteral("Change Password")));
    const QStringList said = keptFaults();
    EXPECT_TRUE(std::any_of(said.cbegin(), said.cend(), [](const QString& one) {
        return one.startsWith(QStringLiteral("client Tools > Change Password: ")) &&
               one.contains(QStringLiteral(" is cut with no elision by "));
    })) << said.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_TRUE(std::any_of(m_drawn.cbegin(), m_drawn.cend(), [](const DrawnSurface& drawn) {
        return drawn.where == QLatin1String("client Tools > Change Password") && drawn.shown && drawn.faults > 0;
    }));
}

class NarrowTicketTest : public ContrastSweep {
protected:
    SweepPart sweepPart() const override { return SweepPart{"client", false, 1, 2}; }
};

// The client's ticket in a half-screen window holds a nine-digit quantity: its margin figures,
// Free and Req Margin among them, are drawn whole, apart and at the theme's size.
TEST_F(NarrowTicketTest, ANineDigitQuantityLeavesEveryFigureOfTheTicketWhole) {
    window().resize(kHalfScreen);
    settle();
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openRowMenu(QStringLiteral("GOLD")));
    ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Place Order")));
    QWidget* ticket = waitForNamed(QStringLiteral("common_order_dialog"));
    ASSERT_TRUE(ticket) << "the order ticket opens";
    ASSERT_TRUE(typeInto(QStringLiteral("order_quantity_input"), QStringLiteral("999999999"), ticket));
    auto* required = visibleNamedAs<QLabel>(QStringLiteral("margin_value_1"), ticket);
    ASSERT_TRUE(required);
    // The margin of the quantity typed: a figure of many digits, grouped.
    EXPECT_TRUE(waitUntil([&] { return required->text().count(u',') >= 4; })) << required->text().toStdString();
    settleScreen();
    QStringList faults;
    for (QWidget* shown : visibleWindows())
        for (const LayoutFault& fault : layoutFaults(shown))
            faults << fault.text;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
}

// Draws a text scaled down to fit its width, as a figure strip once did in a narrow window.
class ScaledDownText final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        painter.scale(0.5, 0.5);
        painter.drawText(QPointF(4, 30), QStringLiteral("Equity 1,00,000.00"));
    }
};

// Each kind of fault put on a small window is named, and what holds is not: a text scaled down
// below the theme's size, two fields laid over each other, a button narrower than its label; an
// eliding label, a table scrolled sideways and a label inside a scrolled box are no fault.
TEST(NarrowWindowFaults, EachKindPutOnAWindowIsNamedAndWhatHoldsIsNot) {
    QWidget window;
    window.resize(480, 360);
    // The window's page, as the main window holds its pages (its toasts lie over it, apart).
    auto* page = new QWidget(&window);
    page->setGeometry(window.rect());
    auto* scaled = new ScaledDownText(page);
    scaled->setObjectName(QStringLiteral("scaled"));
    scaled->setGeometry(0, 0, 200, 40);
    auto* free = new QLabel(QStringLiteral("Free Margin 12,34,567"), page);
    free->setObjectName(QStringLiteral("free"));
    free->setGeometry(0, 50, 160, 20);
    auto* required = new QLabel(QStringLiteral("Req Margin 98,76,543"), page);
    required->setObjectName(QStringLiteral("required"));
    required->setGeometry(100, 50, 160, 20);
    auto* button = new QPushButton(QStringLiteral("Download Sample Format"), page);
    button->setObjectName(QStringLiteral("narrowButton"));
    button->setGeometry(0, 80, 60, 28);
    QLabel* elided = makePlainLabel(QStringLiteral("A long name that ends in an ellipsis"), {.elide = true}, page);
    elided->setObjectName(QStringLiteral("elided"));
    elided->setGeometry(0, 120, 80, 20);
    auto* table = new QTableWidget(3, 8, page);
    table->setObjectName(QStringLiteral("wideTable"));
    for (int column = 0; column < 8; ++column)
        table->setItem(0, column, new QTableWidgetItem(QStringLiteral("Cell %1").arg(column)));
    table->setGeometry(0, 150, 300, 120);
    auto* scroll = new QScrollArea(page);
    auto* inside = new QLabel(QStringLiteral("A line wider than the box it scrolls in, read by scrolling"));
    inside->setObjectName(QStringLiteral("scrolledLabel"));
    scroll->setWidget(inside);
    scroll->setGeometry(0, 280, 200, 60);
    window.show();
    QCoreApplication::processEvents();

    QStringList keys;
    QStringList texts;
    for (const LayoutFault& fault : layoutFaults(&window)) {
        keys << fault.key;
        texts << fault.text;
    }
    const auto named = [&](const QStringList& parts) {
        return std::any_of(keys.cbegin(), keys.cend(), [&](const QString& key) {
            return std::all_of(parts.cbegin(), parts.cend(), [&](const QString& part) { return key.contains(part); });
        });
    };
    const std::string all = texts.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(named({QStringLiteral("\"scaled\""), QStringLiteral(" small")})) << all;
    EXPECT_TRUE(named({QStringLiteral("\"free\""), QStringLiteral(" over "), QStringLiteral("\"required\"")})) << all;
    EXPECT_TRUE(named({QStringLiteral("\"narrowButton\""), QStringLiteral(" cut")})) << all;
    for (const char* holds : {"elided", "wideTable", "qt_scrollarea_viewport", "scrolledLabel"})
        EXPECT_FALSE(named({QLatin1String(holds)})) << holds << " is no fault:\n" << all;
    EXPECT_EQ(keys.size(), 3) << all;
}

} // namespace
} // namespace brakenvale::test
