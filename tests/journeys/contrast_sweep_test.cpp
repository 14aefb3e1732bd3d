// Every text the signed-in window shows reads in both themes: a walk of every route of the route
// table and every entry of the rail's menus that opens a dialog, with the drop-down lists of each
// page and dialog opened, in the light and the dark theme, measuring each painted text from the
// drawn pixels. Nothing here names a screen: a new route, menu entry or list joins by itself.
#include "tests/journeys/contrast_sweep.h"

#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QGraphicsEffect>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>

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

// The largest difference of one channel between two colours.
int channelGap(const QColor& one, const QColor& other) {
    return std::max({std::abs(one.red() - other.red()), std::abs(one.green() - other.green()),
                     std::abs(one.blue() - other.blue())});
}

class ContrastSweepTest : public ContrastSweep, public ::testing::WithParamInterface<SweepPart> {
protected:
    SweepPart sweepPart() const override { return GetParam(); }
};

// Each role's pages are built in one theme and flipped to the other while open (the staff
// account's first built light, the client's dark), so both a page made in a theme and one
// carried over a switch are read.
TEST_P(ContrastSweepTest, EveryTextOfEveryScreenReadsInBothThemes) {
    const SweepPart part = GetParam();
    m_part = part.part;
    m_menuShare = part.menuShare;
    m_menuShares = part.menuShares;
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
    } else if (m_part == kChartWindows) {
        sweepAs(QStringLiteral("admin"), false);
        sweepAs(QStringLiteral("master"), true);
        sweepAs(QStringLiteral("client"), true);
    } else {
        sweepAs(QString::fromLatin1(part.account), part.startDark);
    }
    std::cout << "[ contrast ] " << m_pages.size() << " pages, " << m_dialogs.size() << " dialogs and tools, "
              << m_lists << " lists and menus opened, " << m_tabs << " tabs chosen, " << m_rowsWalked
              << " tables' first rows pressed, " << m_texts << " texts and " << m_edges
              << " field outlines and chosen options measured in both themes; " << m_refused
              << " routes refused to a role" << std::endl;
    QStringList pages(m_pages.cbegin(), m_pages.cend());
    pages.sort();
    std::cout << "[ contrast ] pages read: " << pages.join(QStringLiteral(", ")).toStdString() << std::endl;
    QStringList dialogs(m_dialogs.cbegin(), m_dialogs.cend());
    dialogs.sort();
    std::cout << "[ contrast ] dialogs and windows read: " << dialogs.join(QStringLiteral(", ")).toStdString()
              << std::endl;
    QStringList within(m_dialogsWithin.cbegin(), m_dialogsWithin.cend());
    within.sort();
    std::cout << "[ contrast ] " << m_dialogPresses << " presses inside dialogs; reached from inside a dialog: "
              << within.join(QStringLiteral(", ")).toStdString() << std::endl;
    std::cout << "[ contrast ] presses reached " << m_deepestPress << " surfaces down from a page; " << m_choicesMade
              << " choices made to press on" << std::endl;
    if (!m_pressDepthCapped.isEmpty()) {
        QStringList capped(m_pressDepthCapped.cbegin(), m_pressDepthCapped.cend());
        capped.sort();
        std::cout << "[ contrast ] the press walk stops " << ContrastSweep::kPressDepthCap
                  << " surfaces down; read but not pressed inside: " << capped.join(QStringLiteral(", ")).toStdString()
                  << std::endl;
    }
    QStringList refused(m_actsRefused.cbegin(), m_actsRefused.cend());
    refused.sort();
    std::cout << "[ contrast ] changes refused while pressing inside dialogs: "
              << refused.join(QStringLiteral(", ")).toStdString() << std::endl;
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

// Puts back, while it lives, an ink the dark theme once gave a header's icons: the light theme's
// text, dark on the dark header, at about 1:1. It reaches the close and minimise icons of the
// create-user wizard's header whenever they show.
class PutBackHeaderIconInk final : public QObject {
public:
    PutBackHeaderIconInk() { qApp->installEventFilter(this); }
    ~PutBackHeaderIconInk() override { qApp->removeEventFilter(this); }

    static QColor ink() { return ThemePalette(false).role(VisualRole::text); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->parent() != nullptr &&
            watched->parent()->inherits("brakenvale::CreateUserDialogHeader") &&
            (watched->objectName() == QLatin1String("dialog_close") ||
             watched->objectName() == QLatin1String("dialog_minimize")))
            static_cast<QWidget*>(watched)->setStyleSheet(QStringLiteral("color: %1;").arg(ink().name()));
        return false;
    }
};

class ContrastPutBackTest : public ContrastSweep, public ::testing::WithParamInterface<const char*> {
protected:
    SweepPart sweepPart() const override { return SweepPart{GetParam(), true, 1, 2}; }
};

// The sweep reads a dialog that opens only from a button inside another (the create-user wizard,
// from the kind picker the Create User page opens) and fails on a fault put back there: its
// header's close and minimise icons in the light theme's ink on the dark header. Each is named
// with the route, the dialog, the widget and the two colours. The staff account's picker comes
// with a kind chosen; the master's waits on a tile, which the sweep picks to press on.
TEST_P(ContrastPutBackTest, ADialogOpenedFromInsideADialogIsReadAndItsFaultsNamed) {
    m_account = QString::fromLatin1(GetParam());
    ASSERT_TRUE(signIn(m_account));
    setTheme(true);
    const PutBackHeaderIconInk putBack;
    const QString route = QStringLiteral("/create-user");
    navigator()->pushNamedAndRemoveAll(route);
    settleScreen();
    ASSERT_EQ(topRoute(), route);
    closeDialogs();
    sweepButtons(route, navigator()->topPage());
    EXPECT_TRUE(m_dialogsWithin.contains(QStringLiteral("User Type > Create")))
        << QStringList(m_dialogsWithin.cbegin(), m_dialogsWithin.cend()).join(QStringLiteral(", ")).toStdString();
    if (m_account == QLatin1String("master")) {
        EXPECT_GE(m_choicesMade, 1) << "the master's picker waits on a kind chosen";
    }
    QStringList found;
    for (const Fault& fault : m_faults)
        found << fault.first;
    for (const char* icon : {"QToolButton#dialog_close", "QToolButton#dialog_minimize"}) {
        const QString named = QStringLiteral("dark %1 /create-user > User Type > User Type > Create: %2 \"icon\"")
                                  .arg(m_account, QLatin1String(icon));
        const auto fault =
            std::find_if(found.cbegin(), found.cend(), [&](const QString& f) { return f.startsWith(named); });
        ASSERT_NE(fault, found.cend()) << icon << " not among:\n  " << found.join(QStringLiteral("\n  ")).toStdString();
        // The ink measured is the glyph's deepest pixel: the put-back colour, up to its smoothed edge.
        const QRegularExpressionMatch colours =
            QRegularExpression(QStringLiteral(": (#[0-9a-f]{6}) on (#[0-9a-f]{6}) is ")).match(*fault);
        ASSERT_TRUE(colours.hasMatch()) << fault->toStdString();
        const QColor ink(colours.captured(1));
        const QColor put = PutBackHeaderIconInk::ink();
        EXPECT_LE(channelGap(ink, put), 24) << fault->toStdString();
        EXPECT_TRUE(fault->contains(QStringLiteral("(needs 3)"))) << fault->toStdString();
    }
    std::cout << "[ contrast ] with the put-back ink:\n  " << found.join(QStringLiteral("\n  ")).toStdString()
              << std::endl;
    setTheme(false);
}

INSTANTIATE_TEST_SUITE_P(StaffAndMaster, ContrastPutBackTest, ::testing::Values("admin", "master"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A fault the sweep once found, and the way to put it back while a case runs: the role and theme
// it showed to, what the sweep walks to reach it (a route, or a rail tab's menu entry as "Tab >
// Entry"), the widget (the class it is, and its object name, its text or the object name of a
// widget around it where given), and the old colours: a style sheet given it whenever it shows,
// and a ground painted under what it paints itself (a list's rows).
struct OldFault {
    const char* name;
    const char* account;
    bool dark;
    const char* walk;
    const char* widgetClass;
    const char* objectName = "";
    const char* text = "";
    const char* within = "";
    const char* sheet = "";
    const char* ground = "";
    // What the sweep must measure, each where given: the ink and the ground near these, and the
    // widget named (the one matched, unless what it shows is painted by a part of it).
    const char* ink = "";
    const char* measuredGround = "";
    const char* named = "";
    // A colour the widget takes from the theme as it paints, which no style sheet reaches: what it
    // paints in this role now is drawn in `ink` (only within the table column of this header,
    // where given).
    std::optional<VisualRole> paintedRole{};
    const char* column = "";
};

void PrintTo(const OldFault& fault, std::ostream* out) {
    *out << fault.name;
}

// The walk that reaches the binary window: the market watch's row, its depth and BINARY chosen.
constexpr const char* kBinaryWindowWalk = "market depth > Binary";

// The light theme's body text and title, and its surface: the inks the dark theme once took from
// it, dark on its dark grounds, and the ground its lists once kept under the dark theme's text.
constexpr const char* kLightText = "#121729";
constexpr const char* kLightTitle = "#25295c";
constexpr const char* kLightSurface = "#ffffff";
// And the light theme's muted text and its page: the ORDER ID column's ink, dark on the dark rows,
// and the grey a wizard's body once kept under the dark theme's texts.
constexpr const char* kLightMuted = "#5b6482";
constexpr const char* kLightPage = "#f3f5fa";

// Draws what a widget paints with one ink changed for another: each pixel of the ink it paints
// now, and each smoothed edge pixel between that ink and the widget's own ground, takes the other
// ink instead, within the area given (all of the widget when none). A recorder of where texts go
// (no picture) is handed the widget's own drawing.
class RepaintedInk final : public QGraphicsEffect {
public:
    RepaintedInk(QWidget* widget, QColor now, QColor then, std::function<QRect()> area)
        : m_widget(widget), m_now(std::move(now)), m_then(std::move(then)), m_area(std::move(area)) {}

protected:
    void draw(QPainter* painter) override {
        if (!m_widget || painter->paintEngine() == nullptr || painter->paintEngine()->type() != QPaintEngine::Raster) {
            drawSource(painter);
            return;
        }
        // Drawn here rather than through the source's picture, which the source would keep and hand
        // the recorder in place of the texts.
        const double scale = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        QImage image(m_widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        m_widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        image = image.convertToFormat(QImage::Format_ARGB32);
        const QRect wanted = m_area ? m_area() : QRect();
        const QRect area =
            wanted.isNull() ? image.rect() : QRect(wanted.topLeft() * scale, wanted.size() * scale) & image.rect();
        recolour(image, area);
        image.setDevicePixelRatio(scale);
        painter->drawImage(QPoint(), image);
    }

private:
    void recolour(QImage& image, const QRect& area) const {
        if (area.isEmpty())
            return;
        // The widget's own ground: the commonest opaque colour of the area.
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (const QRgb pixel = image.pixel(x, y); qAlpha(pixel) == 255)
                    ++counts[pixel];
        std::optional<QColor> ground;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most && channelGap(QColor::fromRgb(it.key()), m_now) > 24) {
                most = it.value();
                ground = QColor::fromRgb(it.key());
            }
        const double step[3] = {double(m_then.red() - m_now.red()), double(m_then.green() - m_now.green()),
                                double(m_then.blue() - m_now.blue())};
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0)
                    continue;
                const QColor colour = QColor::fromRgb(pixel);
                double share = 0;
                if (channelGap(colour, m_now) <= 8) {
                    share = 1;
                } else if (ground && qAlpha(pixel) == 255) {
                    // How far the pixel lies from the ground towards the ink, where it lies on that line.
                    const double toward[3] = {double(m_now.red() - ground->red()),
                                              double(m_now.green() - ground->green()),
                                              double(m_now.blue() - ground->blue())};
                    const double from[3] = {double(colour.red() - ground->red()),
                                            double(colour.green() - ground->green()),
                                            double(colour.blue() - ground->blue())};
                    const double length = toward[0] * toward[0] + toward[1] * toward[1] + toward[2] * toward[2];
                    share = (from[0] * toward[0] + from[1] * toward[1] + from[2] * toward[2]) / length;
                    bool onLine = share > 0.05 && share < 1;
                    for (int c = 0; c < 3 && onLine; ++c)
                        onLine = std::abs(from[c] - share * toward[c]) <= 12;
                    if (!onLine)
                        share = 0;
                }
                if (share <= 0)
                    continue;
                const auto moved = [&](int channel, int value) {
                    return std::clamp(int(std::lround(value + share * step[channel])), 0, 255);
                };
                image.setPixel(
                    x, y,
                    qRgba(moved(0, colour.red()), moved(1, colour.green()), moved(2, colour.blue()), qAlpha(pixel)));
            }
        }
    }

    QPointer<QWidget> m_widget;
    QColor m_now;
    QColor m_then;
    std::function<QRect()> m_area;
};

// The area of the column under `label` in a table's viewport (null when the table has none).
QRect columnArea(const QWidget* viewport, const QString& label) {
    const auto* view = qobject_cast<const QTableView*>(viewport->parentWidget());
    if (view == nullptr || view->model() == nullptr)
        return {};
    for (int column = 0; column < view->model()->columnCount(); ++column)
        if (view->model()->headerData(column, Qt::Horizontal).toString() == label)
            return QRect(view->columnViewportPosition(column), 0, view->columnWidth(column), viewport->height());
    return {};
}

class PutBackOldFault final : public QObject {
public:
    explicit PutBackOldFault(const OldFault& fault) : m_fault(fault) { qApp->installEventFilter(this); }
    ~PutBackOldFault() override {
        qApp->removeEventFilter(this);
        for (const QPointer<QWidget>& widget : m_repainted)
            if (widget)
                widget->setGraphicsEffect(nullptr);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool show = event->type() == QEvent::Show && (*m_fault.sheet != 0 || m_fault.paintedRole);
        const bool paint = event->type() == QEvent::Paint && *m_fault.ground != 0;
        if ((show || paint) && watched->isWidgetType() && matches(static_cast<QWidget*>(watched))) {
            auto* widget = static_cast<QWidget*>(watched);
            if (show && m_fault.paintedRole) {
                if (widget->graphicsEffect() == nullptr) {
                    const QColor now = ThemePalette(m_fault.dark).role(*m_fault.paintedRole);
                    std::function<QRect()> area;
                    if (*m_fault.column != 0)
                        area = [widget, label = QString::fromLatin1(m_fault.column)] {
                            return columnArea(widget, label);
                        };
                    widget->setGraphicsEffect(
                        new RepaintedInk(widget, now, QColor(QLatin1String(m_fault.ink)), std::move(area)));
                    m_repainted << widget;
                }
            } else if (show && !widget->styleSheet().endsWith(QLatin1String(m_fault.sheet))) {
                widget->setStyleSheet(widget->styleSheet() + QString::fromLatin1(m_fault.sheet));
            } else if (paint) {
                QPainter(widget).fillRect(widget->rect(), QColor(QLatin1String(m_fault.ground)));
            }
        }
        return false;
    }

private:
    bool matches(const QWidget* widget) const {
        if (qstrcmp(widget->metaObject()->className(), m_fault.widgetClass) != 0)
            return false;
        if (*m_fault.objectName != 0 && widget->objectName() != QLatin1String(m_fault.objectName))
            return false;
        if (*m_fault.text != 0) {
            const auto* label = qobject_cast<const QLabel*>(widget);
            const auto* button = qobject_cast<const QAbstractButton*>(widget);
            const QString shown = label ? label->text() : button ? button->text() : QString();
            if (shown.trimmed() != QLatin1String(m_fault.text))
                return false;
        }
        if (*m_fault.within != 0) {
            const QWidget* around = widget->parentWidget();
            while (around && around->objectName() != QLatin1String(m_fault.within))
                around = around->parentWidget();
            if (!around)
                return false;
        }
        return true;
    }

    OldFault m_fault;
    QList<QPointer<QWidget>> m_repainted;
};

class OldFaultPutBackTest : public ContrastSweep, public ::testing::WithParamInterface<OldFault> {
protected:
    SweepPart sweepPart() const override {
        return SweepPart{GetParam().account, GetParam().dark,
                         qstrcmp(GetParam().walk, kBinaryWindowWalk) == 0 ? kBinaryWindows : 1, 2};
    }
};

// Each fault the sweep once found, put back from here: the sweep's walk of the place it showed
// fails on it, naming the widget with the put-back colours measured.
TEST_P(OldFaultPutBackTest, TheSweepNamesAFaultPutBack) {
    const OldFault& old = GetParam();
    m_account = QString::fromLatin1(old.account);
    m_pageEntries = {};
    ASSERT_TRUE(signIn(m_account));
    setTheme(old.dark);
    const PutBackOldFault putBack(old);
    const QString walk = QString::fromLatin1(old.walk);
    if (walk == QLatin1String(kBinaryWindowWalk)) {
        m_part = kBinaryWindows;
        sweepMarketWatchWindow();
    } else if (walk.startsWith(QLatin1Char('/'))) {
        ASSERT_TRUE(sweepRoute(walk, old.dark)) << old.walk << " refused to " << old.account;
    } else {
        const QStringList menu = walk.split(QStringLiteral(" > "));
        ASSERT_EQ(menu.size(), 2) << old.walk;
        ASSERT_TRUE(sweepMenuEntry(menu.at(0), menu.at(1))) << old.walk << " opened nothing";
    }
    QStringList found;
    for (const Fault& fault : m_faults)
        found << fault.first;
    const QString widget =
        *old.named != 0 ? QString::fromLatin1(old.named)
                        : QString::fromLatin1(old.widgetClass) +
                              (*old.objectName != 0 ? QLatin1Char('#') + QLatin1String(old.objectName) : QString());
    const QString opening =
        QStringLiteral("%1 %2 ").arg(old.dark ? QStringLiteral("dark") : QStringLiteral("light"), m_account);
    // Where the walk names what it read: the route, or the menu's tab, or the binary window's way.
    const QString place = walk.section(QStringLiteral(" > "), 0, 0);
    const QRegularExpression colours(QStringLiteral(": (#[0-9a-f]{6}) on (#[0-9a-f]{6}) is "));
    const auto named = std::find_if(found.cbegin(), found.cend(), [&](const QString& fault) {
        const QRegularExpressionMatch measured = colours.match(fault);
        return fault.startsWith(opening + place) && fault.contains(QStringLiteral(": %1 \"").arg(widget)) &&
               (*old.text == 0 || fault.contains(QStringLiteral("\"%1\"").arg(QLatin1String(old.text)))) &&
               measured.hasMatch() &&
               (*old.ink == 0 || channelGap(QColor(measured.captured(1)), QColor(QLatin1String(old.ink))) <= 24) &&
               (*old.measuredGround == 0 ||
                channelGap(QColor(measured.captured(2)), QColor(QLatin1String(old.measuredGround))) <= 24);
    });
    EXPECT_NE(named, found.cend()) << widget.toStdString() << " with the put-back colours not among:\n  "
                                   << found.join(QStringLiteral("\n  ")).toStdString();
    if (named != found.cend())
        std::cout << "[ contrast ] put back and named: " << named->toStdString() << std::endl;
    setTheme(false);
}

INSTANTIATE_TEST_SUITE_P(OnceFound, OldFaultPutBackTest,
                         ::testing::Values(OldFault{.name = "filterListPopup",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "/trades",
                                                    .widgetClass = "brakenvale::AppDropdownList",
                                                    .objectName = "AppDropdown-items",
                                                    .ground = kLightSurface,
                                                    .measuredGround = kLightSurface},
                                           OldFault{.name = "aboutTiles",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "Tools > About",
                                                    .widgetClass = "QLabel",
                                                    .text = "COMPONENT",
                                                    .sheet = "color: #121729;",
                                                    .ink = kLightText},
                                           OldFault{.name = "notificationSettingsTitles",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "Tools > Notification Settings",
                                                    .widgetClass = "QLabel",
                                                    .text = "Order Alerts",
                                                    .sheet = "color: #25295c;",
                                                    .ink = kLightTitle},
                                           OldFault{.name = "shortcutLabels",
                                                    .account = "master",
                                                    .dark = true,
                                                    .walk = "Tools > ShortCuts",
                                                    .widgetClass = "QLabel",
                                                    .within = "shortcutTile",
                                                    .sheet = "color: #121729;",
                                                    .ink = kLightText},
                                           OldFault{.name = "searchUserRows",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "User > Search User",
                                                    .widgetClass = "QWidget",
                                                    .objectName = "qt_scrollarea_viewport",
                                                    .within = "search_user_rows",
                                                    .ground = kLightSurface,
                                                    .ink = "#e8eaed",
                                                    .measuredGround = kLightSurface},
                                           OldFault{.name = "userDetailsHeaderName",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "User > Search User",
                                                    .widgetClass = "QLabel",
                                                    .objectName = "user_details_header_label",
                                                    .sheet = "color: #25295c;",
                                                    .ink = kLightTitle},
                                           OldFault{.name = "tradeSettingsMarginType",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "/trade-settings",
                                                    .widgetClass = "QLabel",
                                                    .text = "Margin Type",
                                                    .within = "tradeSettingsHeaders",
                                                    .sheet = "color: #25295c;",
                                                    .ink = kLightTitle},
                                           OldFault{.name = "tradeSettingsRecordCount",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "/trade-settings",
                                                    .widgetClass = "QLabel",
                                                    .objectName = "tradeSettingsRecordCount",
                                                    .sheet = "color: #25295c;",
                                                    .ink = kLightTitle},
                                           OldFault{.name = "binaryBySymbol",
                                                    .account = "client",
                                                    .dark = true,
                                                    .walk = kBinaryWindowWalk,
                                                    .widgetClass = "QToolButton",
                                                    .objectName = "binary-trade-window-by-symbol",
                                                    .sheet = "color: #121729;",
                                                    .ink = kLightText},
                                           OldFault{.name = "investigateComment",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "/surveillance/same-ip-address",
                                                    .widgetClass = "QPlainTextEdit",
                                                    .objectName = "investigation_comment",
                                                    .sheet = "background: #ffffff;",
                                                    .measuredGround = kLightSurface,
                                                    .named = "QWidget#qt_scrollarea_viewport"},
                                           OldFault{.name = "tradeMarginExchangeOnHeader",
                                                    .account = "admin",
                                                    .dark = false,
                                                    .walk = "/trade-margin",
                                                    .widgetClass = "QLabel",
                                                    .objectName = "tradeMarginDialogExchange",
                                                    .sheet = "color: #5b6482;",
                                                    .ink = "#5b6482"},
                                           OldFault{.name = "tradesOrderIdColumn",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "/trades",
                                                    .widgetClass = "QWidget",
                                                    .objectName = "qt_scrollarea_viewport",
                                                    .within = "tradesBook",
                                                    .ink = kLightMuted,
                                                    .paintedRole = VisualRole::mutedText,
                                                    .column = "ORDER ID"},
                                           OldFault{.name = "settlementWizardLabels",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "/settlement-progress",
                                                    .widgetClass = "QLabel",
                                                    .text = "Settlement Period",
                                                    .within = "settlementStopFeederStep",
                                                    .sheet = "color: #121729;",
                                                    .ink = kLightText},
                                           OldFault{.name = "settlementWizardExchangeNames",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "/settlement-progress",
                                                    .widgetClass = "brakenvale::AppCheckbox",
                                                    .objectName = "settlementWizardExchange-MCX",
                                                    .ink = kLightText,
                                                    .paintedRole = VisualRole::text},
                                           OldFault{
                                               .name = "userWizardBody",
                                               .account = "admin",
                                               .dark = true,
                                               .walk = "/create-user",
                                               .widgetClass = "QScrollArea",
                                               .objectName = "wizard_body",
                                               .sheet = "QScrollArea#wizard_body > QWidget > QWidget { background: "
                                                        "#f3f5fa; }",
                                               .ink = "#e8eaed",
                                               .measuredGround = kLightPage,
                                               .named = "QLabel"},
                                           OldFault{.name = "tradeSettingsBulkAmount",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "/trade-settings",
                                                    .widgetClass = "QLineEdit",
                                                    .objectName = "marginAmtEdit",
                                                    .sheet = "QLineEdit { background: #8f959c; }",
                                                    .measuredGround = "#8f959c"},
                                           // The chosen user type drawn as the tiles beside it.
                                           OldFault{.name = "chosenUserType",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "User > Create User",
                                                    .widgetClass = "QPushButton",
                                                    .objectName = "user_type_tile",
                                                    .sheet = "QPushButton:checked { border: 1px solid #333333; "
                                                             "padding: 6px 10px; }"},
                                           OldFault{.name = "billHeading",
                                                    .account = "client",
                                                    .dark = true,
                                                    .walk = "/bill-generate",
                                                    .widgetClass = "QLabel",
                                                    .objectName = "bill_panel_heading",
                                                    .sheet = "color: #1f1f24;",
                                                    .ink = "#1f1f24"},
                                           // A form's input field drawing its box in the dividers'
                                           // grey, about 1.3:1 on the dark wizard's grounds.
                                           OldFault{.name = "inputFieldOutline",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "User > Create User",
                                                    .widgetClass = "brakenvale::CustomInputField",
                                                    .objectName = "CustomInputField",
                                                    .ink = "#2c2c2c",
                                                    .paintedRole = VisualRole::fieldBorder},
                                           // The books' bulk Delete, shown once a row is ticked, in
                                           // the light theme's red on the dark raised ground.
                                           OldFault{.name = "tradesBulkDelete",
                                                    .account = "admin",
                                                    .dark = true,
                                                    .walk = "/trades",
                                                    .widgetClass = "brakenvale::CustomOutlinedActionButton",
                                                    .objectName = "trades_bulk_delete",
                                                    .ink = "#ba2129",
                                                    .paintedRole = VisualRole::negative}),
                         [](const ::testing::TestParamInfo<OldFault>& info) { return std::string(info.param.name); });

constexpr int kSweepParts = 4;
INSTANTIATE_TEST_SUITE_P(
    EveryRoleAndPart, ContrastSweepTest,
    ::testing::Values(SweepPart{"everyRole", false, ContrastSweepTest::kBinaryWindows, kSweepParts},
                      SweepPart{"everyRole", false, ContrastSweepTest::kChartWindows, kSweepParts},
                      SweepPart{"admin", false, 0, kSweepParts, 0, 2}, SweepPart{"admin", false, 0, kSweepParts, 1, 2},
                      SweepPart{"admin", false, 1, kSweepParts}, SweepPart{"admin", false, 2, kSweepParts},
                      SweepPart{"admin", false, 3, kSweepParts}, SweepPart{"master", true, 0, kSweepParts},
                      SweepPart{"master", true, 1, kSweepParts}, SweepPart{"master", true, 2, kSweepParts},
                      SweepPart{"master", true, 3, kSweepParts}, SweepPart{"client", true, 0, kSweepParts},
                      SweepPart{"client", true, 1, kSweepParts}, SweepPart{"client", true, 2, kSweepParts},
                      SweepPart{"client", true, 3, kSweepParts}),
    [](const ::testing::TestParamInfo<SweepPart>& info) {
        if (info.param.part == ContrastSweepTest::kBinaryWindows)
            return std::string("binaryWindows");
        if (info.param.part == ContrastSweepTest::kChartWindows)
            return std::string("chartWindows");
        std::string name = std::string(info.param.account) + "Part" + std::to_string(info.param.part);
        if (info.param.menuShares > 1)
            name += std::string("Menus") + std::to_string(info.param.menuShare);
        return name;
    });

} // namespace
} // namespace brakenvale::test

namespace brakenvale::test {
namespace {

// Puts back, while it lives, the look a chosen role chip of Search User once had in the dark
// theme: the client's old role colour on the chosen chip's tint, 4.49:1. A chip is taken as chosen
// from the moment it is clicked until another chip is; the light theme keeps its own look.
class PutBackChosenChip final : public QObject {
public:
    PutBackChosenChip() { qApp->installEventFilter(this); }
    ~PutBackChosenChip() override { qApp->removeEventFilter(this); }

    static constexpr const char* kInk = "#6e9ec6";
    static constexpr const char* kTint = "#2a333e";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || !watched->objectName().startsWith(QLatin1String("chip_")))
            return false;
        // A chip's label shares its name's start; only the chip itself is a button.
        auto* chip = qobject_cast<QAbstractButton*>(watched);
        if (!chip)
            return false;
        if (event->type() == QEvent::MouseButtonRelease)
            m_chosen = chip;
        if (event->type() != QEvent::Paint || chip != m_chosen || chip->objectName() != QLatin1String("chip_client") ||
            !ThemeController::isDark(chip))
            return false;
        QPainter p(chip);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(chip->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(QLatin1String(kTint)));
        p.drawRoundedRect(box, 14, 14);
        QFont font = chip->font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(QColor(QLatin1String(kInk)));
        p.drawText(box, Qt::AlignCenter, chip->text());
        return true;
    }

private:
    QPointer<QObject> m_chosen;
};

class ChosenStatePutBackTest : public ContrastSweep {
protected:
    SweepPart sweepPart() const override { return SweepPart{"admin", false, 1, 2}; }
};

// A state a press reaches is read in both themes as it stands: the walk of Search User starts in
// the light theme, chooses the client chip there, and still names the chip's old dark look.
TEST_F(ChosenStatePutBackTest, AStateReachedInTheLightThemeIsReadInTheDarkToo) {
    m_account = QStringLiteral("admin");
    m_pageEntries = {};
    ASSERT_TRUE(signIn(m_account));
    setTheme(false);
    const PutBackChosenChip putBack;
    ASSERT_TRUE(sweepMenuEntry(QStringLiteral("User"), QStringLiteral("Search User")));
    QStringList found;
    for (const Fault& fault : m_faults)
        found << fault.first;
    const QRegularExpression colours(QStringLiteral(": (#[0-9a-f]{6}) on (#[0-9a-f]{6}) is "));
    const auto named = std::find_if(found.cbegin(), found.cend(), [&](const QString& fault) {
        const QRegularExpressionMatch measured = colours.match(fault);
        return fault.startsWith(QLatin1String("dark admin User")) && fault.contains(QLatin1String("#chip_client \"")) &&
               measured.hasMatch() &&
               channelGap(QColor(measured.captured(1)), QColor(QLatin1String(PutBackChosenChip::kInk))) <= 24 &&
               channelGap(QColor(measured.captured(2)), QColor(QLatin1String(PutBackChosenChip::kTint))) <= 24;
    });
    EXPECT_NE(named, found.cend()) << "the chosen client chip's old look not among:\n  "
                                   << found.join(QStringLiteral("\n  ")).toStdString();
    if (named != found.cend())
        std::cout << "[ contrast ] put back and named: " << named->toStdString() << std::endl;
}

class SignInPageSweepTest : public ContrastSweep {
protected:
    SweepPart sweepPart() const override { return SweepPart{"admin", false, 1, 2}; }

    QStringList found() const {
        QStringList all;
        for (const Fault& fault : m_faults)
            all << fault.first +
                       (fault.places > 1 ? QStringLiteral(" (and %1 more)").arg(fault.places - 1) : QString());
        return all;
    }
};

// The sign-in page, before anyone signs in, in both themes: its texts at 4.5:1, each field's drawn
// outline at 3:1 on the card at rest and while it has the keyboard (where the outline changes to
// show it), and the page's texts again once Login has found the fields empty.
TEST_F(SignInPageSweepTest, TheSignInPageReadsAtRestFocusedAndRefused) {
    sweepSignInPage();
    EXPECT_GT(m_edges, 0);
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.size() << " faults on the sign-in page:\n  "
                                    << found().join(QStringLiteral("\n  ")).toStdString();
}

// The sign-in field's old resting outline, the card's faint rule (#E5E8F1, about 1.2:1 on white),
// put back: the sweep of the sign-in page names the field and the colours, in each theme.
TEST_F(SignInPageSweepTest, TheSignInFieldsOldFaintOutlineIsNamed) {
    const PutBackOldFault putBack(OldFault{.name = "signInFieldOutline",
                                           .account = "",
                                           .dark = false,
                                           .walk = "",
                                           .widgetClass = "brakenvale::CustomInputFieldAuth",
                                           .ink = "#e5e8f1",
                                           .paintedRole = VisualRole::fieldBorder});
    // Signed in and out again, so that the fields show anew with the old outline.
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(signOut());
    sweepSignInPage();
    const QRegularExpression colours(QStringLiteral(": (#[0-9a-f]{6}) on (#[0-9a-f]{6}) is "));
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        const QStringList all = found();
        EXPECT_TRUE(
            std::any_of(all.cbegin(), all.cend(),
                        [&](const QString& fault) {
                            const QRegularExpressionMatch measured = colours.match(fault);
                            return fault.startsWith(QLatin1String(theme) + QStringLiteral(" sign-in page")) &&
                                   fault.contains(QLatin1String("brakenvale::CustomInputFieldAuth \"border\"")) &&
                                   measured.hasMatch() &&
                                   channelGap(QColor(measured.captured(1)), QColor(QLatin1String("#e5e8f1"))) <= 24;
                        }))
            << "the faint outline not among:\n  " << all.join(QStringLiteral("\n  ")).toStdString();
    }
}

} // namespace
} // namespace brakenvale::test
