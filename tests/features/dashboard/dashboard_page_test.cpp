/*
 * Checks how the dashboard looks and moves, from the bare arithmetic up to the whole page.
 * Geometry, number formats and easing are tested as plain functions, and single cards and charts
 * as widgets with hand-made inputs. For the page, a rig joins a bloc fed by fixed replies to a
 * DashboardPage in a shown window, with a fixed role and clock. Figures count up and blocks slide
 * in over time, so tests that read final values call finishAnimations() first, while tests about
 * the motion itself also read values before that call.
 */
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/window_context.h"
#include "features/dashboard/presentation/desktop/dashboard_chart_geometry.h"
#include "features/dashboard/presentation/desktop/dashboard_charts.h"
#include "features/dashboard/presentation/desktop/dashboard_hero.h"
#include "features/dashboard/presentation/desktop/dashboard_motion.h"
#include "features/dashboard/presentation/desktop/dashboard_page.h"
#include "features/dashboard/presentation/desktop/report_card.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/symbol_glyphs.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <tuple>

namespace brakenvale {
namespace {

using test::waitUntil;

TEST(DashboardGeometry, ScalesTicksRodsAndSlices) {
    struct ScaleCase {
        double max;
        double maxY;
        double interval;
    };
    // A maximum of 0 or less gives a plain 0 to 100 axis. Otherwise the top is the maximum plus a
    // fifth, and the step fits a fifth of that top rounded up: 1234 gives 1480.8, then 296.16, so
    // 297.
    for (const ScaleCase& c : {ScaleCase{0, 100, 20}, ScaleCase{-3, 100, 20}, ScaleCase{1, 1.2, 1},
                               ScaleCase{7, 8.4, 2}, ScaleCase{1234, 1480.8, 297}}) {
        SCOPED_TRACE(c.max);
        const DashboardChartScale scale = dashboardChartScale(c.max);
        EXPECT_DOUBLE_EQ(scale.maxY, c.maxY);
        EXPECT_DOUBLE_EQ(scale.interval, c.interval);
    }
    // Every label of the value axis reads differently, the top one too.
    struct TickCase {
        double max;
        QStringList labels;
    };
    // Ticks are multiples of the step, followed by the axis top if its label, cut to a whole
    // number, is new. For 7 the top 8.4 would read 8 again and is left out; for 7.5 the top 9 is
    // added after 8; for 1234 the top 1480.8 reads 1480.
    for (const TickCase& c :
         {TickCase{7, {"0", "2", "4", "6", "8"}}, TickCase{2.7, {"0", "1", "2", "3"}}, TickCase{1, {"0", "1"}},
          TickCase{7.5, {"0", "2", "4", "6", "8", "9"}}, TickCase{0, {"0", "20", "40", "60", "80", "100"}},
          TickCase{1234, {"0", "297", "594", "891", "1188", "1480"}}}) {
        SCOPED_TRACE(c.max);
        QStringList labels;
        for (double tick : dashboardAxisTicks(dashboardChartScale(c.max)))
            labels.append(dashboardAxisLabel(tick));
        EXPECT_EQ(labels, c.labels);
    }

    // Both sides of each width limit are tried. The clamp bites at 26, so 28 and 36 come out alike
    // and the step at 650 shows only before it.
    for (const auto& [w, before, after] :
         {std::tuple{599.0, 22.0, 22.0}, {600.0, 28.0, 26.0}, {649.0, 28.0, 26.0}, {650.0, 36.0, 26.0}}) {
        EXPECT_EQ(tradeRodWidthBeforeClamp(w), before) << w;
        EXPECT_EQ(tradeRodWidth(w), after) << w;
    }
    // Scaled by 0.3 the 22 would shrink to 6.6, but the rod is kept at 10.
    EXPECT_EQ(tradeRodWidth(100, 0.3), 10);
    // Seven groups on a narrow plot: narrowed so that neighbouring groups never overlap.
    EXPECT_EQ(tradeRodWidthInPlot(700, 1, 700), 26);
    // Each group is three rods and two gaps; seven of them have to fit into the 420 of the plot,
    // which leaves at most 60 a group.
    EXPECT_LE(7 * (3 * tradeRodWidthInPlot(450, 7, 420) + 2 * tradeRodSpace()), 420);
    EXPECT_EQ(tradeRodSpace(0.5), 3);
    EXPECT_DOUBLE_EQ(tradeGroupCentre(0, 1, 300), 150);

    // One point stands in the middle; the axis ends carry no point.
    EXPECT_DOUBLE_EQ(weeklyPointX(0, 1, 200), 100);
    // The lone point is at 100, so a pointer 8 away finds it and one 11 away gets -1, the sign for
    // no point.
    EXPECT_EQ(weeklyPointNear(108, 1, 200), 0);
    EXPECT_EQ(weeklyPointNear(111, 1, 200), -1);

    // A single slice starts at twelve o'clock and closes the full circle, with no gap cut from it.
    const QList<DonutArc> single = donutArcs({5}, 1);
    ASSERT_EQ(single.size(), 1);
    EXPECT_DOUBLE_EQ(single[0].start, -std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(single[0].span, 2 * std::numbers::pi);
    // Sizes count without signs: 30 of 40 is three quarters, 1.5 pi. Each slice gives up 0.025 for
    // the gap, half of it at its start, which is why the second begins 0.0125 later.
    const QList<DonutArc> two = donutArcs({30, -10}, 1);
    ASSERT_EQ(two.size(), 2);
    EXPECT_NEAR(two[0].span, 1.5 * std::numbers::pi - 0.025, 1e-12);
    EXPECT_NEAR(two[1].start, -std::numbers::pi / 2 + 1.5 * std::numbers::pi + 0.0125, 1e-12);
    EXPECT_TRUE(donutArcs({0, 0}, 1).isEmpty());
    // At 0.005 of the growth, half the circle is pi x 0.005, about 0.0157, less than the 0.025
    // gap.
    EXPECT_EQ(donutArcs({1, 1}, 0.005).size(), 0); // the gap eats slices that have not grown yet
}

// A card's surface drawn on whole pixels comes from its kept corners and edges: it matches the
// whole drawing of its layers (a box a hair off the pixels) within the rounding of a blend, in
// both themes, hovered with a glow or not, at sizes from the smallest it serves.
TEST(DashboardCardSurface, DrawnFromItsPatchMatchesTheWholeDrawing) {
    // Paints one card onto an opaque colour with 20 pixels to spare around the box, room for what
    // is drawn outside it. On an opaque ground the alpha is equal everywhere, so comparing red,
    // green and blue is enough.
    const auto draw = [](const QRectF& box, const DashboardColors& colors, std::optional<QColor> glow, bool hovered) {
        QImage image(box.toRect().adjusted(-20, -20, 20, 20).size() + QSize(box.left(), box.top()),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x40, 0x80, 0xC0));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintDashboardCardDecoration(painter, box, colors, glow, hovered);
        painter.end();
        return image;
    };
    for (const bool dark : {false, true}) {
        const DashboardColors colors = DashboardColors::forTheme(ThemePalette(dark));
        for (const QRect box : {QRect(20, 20, 65, 65), QRect(31, 17, 400, 180), QRect(24, 24, 800, 520)})
            for (const bool hovered : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 %2x%3%4")
                                 .arg(dark ? "dark" : "light")
                                 .arg(box.width())
                                 .arg(box.height())
                                 .arg(hovered ? " hovered" : "")
                                 .toStdString());
                const std::optional<QColor> glow = QColor(0x1E, 0x88, 0xE5);
                const QImage patched = draw(QRectF(box), colors, glow, hovered);
                // A shift of 0.0001 pixel is enough to rule out the kept pieces but too small to
                // see. Rounding removes it from the image size, so both images can be compared
                // pixel by pixel.
                const QImage whole = draw(QRectF(box).translated(1e-4, 0), colors, glow, hovered);
                int worst = 0;
                qsizetype apart = 0;
                for (int y = 0; y < patched.height(); ++y)
                    for (int x = 0; x < patched.width(); ++x) {
                        const QRgb a = patched.pixel(x, y);
                        const QRgb b = whole.pixel(x, y);
                        const int off = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                  std::abs(qBlue(a) - qBlue(b))});
                        // `worst` bounds any single pixel, while `apart` counts those more than 2
                        // levels off, which may number no more than the length of the border: 260
                        // for the 65 by 65 box.
                        worst = std::max(worst, off);
                        apart += off > 2;
                    }
                // The faint layers and the border are blended onto a clear patch first: the border's
                // edge pixels round a few levels apart, nothing else more than two.
                EXPECT_LE(worst, 6);
                EXPECT_LE(apart, 2 * (box.width() + box.height()));
            }
    }
}

TEST(DashboardFormats, AmountsFiguresAndGreeting) {
    // The unit is chosen before rounding: 999.999 is below a thousand, so it reads 1000.00 without
    // a K, and 9999999.99 stays in lakhs as 100.00L. A minus survives even when the digits round
    // to zero.
    for (const auto& [value, text] : {std::pair{12345678.0, "1.23Cr"},
                                      {-250000.0, "-2.50L"},
                                      {1500.0, "1.50K"},
                                      {999.999, "1000.00"},
                                      {-0.004, "-0.00"},
                                      {0.0, "0.00"},
                                      {100000.0, "1.00L"},
                                      {9999999.99, "100.00L"}})
        EXPECT_EQ(formatDashboardAmount(value), QString::fromLatin1(text)) << value;

    struct FigureCase {
        double value;
        int decimals;
        bool signedFigure;
        const char* text;
    };
    // Digits group the Indian way, three and then twos. A signed figure shows a plus for zero too,
    // and halves round away from zero, so 12.25 gives 12.3.
    for (const FigureCase& c :
         {FigureCase{1234567, 0, false, "12,34,567"}, FigureCase{-1234.5, 2, true, "-1,234.50"},
          FigureCase{0, 2, true, "+0.00"}, FigureCase{12.25, 1, false, "12.3"}, FigureCase{999, 0, false, "999"}})
        EXPECT_EQ(formatKpiValue(c.value, c.decimals, c.signedFigure), QString::fromLatin1(c.text)) << c.value;

    // Noon and 17:00 already belong to the later greeting; midnight counts as morning.
    for (const auto& [time, greeting] : {std::pair{QTime(11, 59), "Good morning"},
                                         {QTime(12, 0), "Good afternoon"},
                                         {QTime(16, 59), "Good afternoon"},
                                         {QTime(17, 0), "Good evening"},
                                         {QTime(0, 0), "Good morning"}})
        EXPECT_EQ(dashboardGreeting(time), QString::fromLatin1(greeting)) << time.toString().toStdString();

    DashboardState s{.status = LoadStatus::loaded};
    s.symbolReports = {{QStringLiteral("A"), -1234.5, 100, 0}};
    s.tradeReports = {{QStringLiteral("Mon"), 1, 2, 1234567}};
    s.weeklyProgress = {{QStringLiteral("W1"), 12.25}};
    // Tile 0 adds up the successes, the row's last count, and tile 1 the other two, 1 + 2 = 3. A
    // loss turns tile 2 to the falling icon and the negative colour.
    const QList<DashboardKpi> kpis = dashboardKpis(s, ThemePalette(false));
    ASSERT_EQ(kpis.size(), 4);
    EXPECT_EQ(kpis[0].value, 1234567);
    EXPECT_EQ(kpis[1].value, 3);
    EXPECT_EQ(kpis[2].icon, QStringLiteral("trending_down"));
    EXPECT_EQ(kpis[2].gradient.second, ThemePalette(false).role(VisualRole::negative));
    // Without symbols the result is 0, which counts as a gain.
    s.symbolReports.clear();
    EXPECT_EQ(dashboardKpis(s, ThemePalette(true))[2].icon, QStringLiteral("trending_up"));
    EXPECT_EQ(dashboardKpis(s, ThemePalette(true))[2].gradient.second, QColor(0x5B8BFF));
}

// The Symbol P&L tile adds the symbols' totals as money: rows that binary cannot hold, many of
// them, come to the paisa reckoned by hand (half a paisa away from zero), never a paisa off.
TEST(DashboardFormats, TheSymbolPnlTileSumsItsRowsToThePaisa) {
    struct Case {
        const char* name;
        QList<double> totals;
        const char* shown;
    };
    QList<double> tenths;
    for (int i = 0; i < 3000; ++i)
        tenths << (i % 2 ? 0.2 : 0.1);
    QList<double> halves;
    for (int i = 0; i < 5; ++i)
        halves << 1.015;
    // Several sums land on half a paisa, where adding doubles directly may fall on the wrong side:
    // 123456.785 + 0.01 is 123456.795 and has to show .80.
    const Case cases[] = {
        {"3,000 rows of 0.1 and 0.2 (1,500 x 0.3 = 450)", tenths, "+450.00"},
        {"five half-paisa rows of 0.045", {0.045, 0.045, 0.045, 0.045, 0.045}, "+0.23"},
        {"five of 1.015 (5.075)", halves, "+5.08"},
        {"three losses of 2.675 (8.025)", {-2.675, -2.675, -2.675}, "-8.03"},
        {"a profit and a loss that cancel", {0.1, 0.2, -0.3}, "+0.00"},
        {"lakhs grouped", {123456.785, 0.01}, "+1,23,456.80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DashboardState s{.status = LoadStatus::loaded};
        for (qsizetype i = 0; i < c.totals.size(); ++i)
            s.symbolReports.append(SymbolReportData{QStringLiteral("S%1").arg(i), c.totals.at(i), 0, int(i)});
        const DashboardKpi pnl = dashboardKpis(s, ThemePalette(false)).at(2);
        ASSERT_EQ(pnl.title, QStringLiteral("Symbol P&L"));
        EXPECT_EQ(formatKpiValue(pnl.value, pnl.decimals, pnl.signedFigure), QString::fromLatin1(c.shown));
        EXPECT_EQ(pnl.icon, QString::fromLatin1(c.shown[0] == '-' ? "trending_down" : "trending_up"));
    }
}

// Use cases answering at once from fixed data, for the page.
template <class T, class P>
class FixedDashboardCall : public UseCase<T, P> {
public:
    explicit FixedDashboardCall(T value) : m_value(std::move(value)) {}
    // Returns a copy, so the stored value is still whole for the next load.
    QCoro::Task<Result<T>> operator()(P) override { co_return T(m_value); }

private:
    T m_value;
};

// The exchanges' read that fails, so the page shows its failure.
class FailingDashboardExchanges : public UseCase<QList<DashboardExchange>, NoParams> {
public:
    QCoro::Task<Result<QList<DashboardExchange>>> operator()(NoParams) override {
        co_return Failure(CacheFailure(QStringLiteral("Server down")));
    }
};

// Builds a bloc whose replies are complete the moment they are asked for. The figures matter to
// the page tests: successes add up to 147, symbol totals to 183201.00 and the weekly values to 45.
std::unique_ptr<DashboardBloc> fixedDashboardBloc(bool withExchanges = true, bool exchangesFail = false) {
    QList<DashboardExchange> exchanges;
    if (withExchanges)
        exchanges = {{1, QStringLiteral("NSE")}, {2, QStringLiteral("MCX")}, {3, QStringLiteral("COMEX")}};
    OrderStatusSummary orders;
    for (int d = 0; d < 7; ++d)
        orders.buckets.append({QStringLiteral("%1 Dec").arg(9 + d), 12 + d * 3, d % 3, (d * 2) % 5});
    QList<DashboardSymbolRecord> symbols{{QStringLiteral("GOLD"), QStringLiteral("Gold"), 152000},
                                         {QStringLiteral("NIFTY"), QStringLiteral("Nifty 50"), 48250.5},
                                         {QStringLiteral("RELIANCE"), QStringLiteral("Reliance Industries"), -12500},
                                         {QStringLiteral("SILVER"), QString(), -7800.25},
                                         {QStringLiteral("TCS"), QString(), 3250.75}};
    WeeklyProgressSummary weekly;
    weekly.buckets = {{QStringLiteral("Mon"), 14}, {QStringLiteral("Tue"), 22}, {QStringLiteral("Wed"), 9}};
    UserHierarchyTreeResult tree;
    UserHierarchyNode client;
    client.user.id = QStringLiteral("5");
    client.user.userName = QStringLiteral("client");
    tree.roots = {client};
    // The cast gives the two branches of the choice a common pointer type, since the failing and
    // the fixed use case are related just by their base class.
    DashboardBloc::Dependencies deps{
        exchangesFail ? std::shared_ptr<UseCase<QList<DashboardExchange>, NoParams>>(
                            std::make_shared<FailingDashboardExchanges>())
                      : std::make_shared<FixedDashboardCall<QList<DashboardExchange>, NoParams>>(exchanges),
        std::make_shared<FixedDashboardCall<QList<DashboardSymbolRecord>, GetDashboardSymbolReportParams>>(symbols),
        std::make_shared<FixedDashboardCall<WeeklyProgressSummary, GetDashboardWeeklyProgressParams>>(weekly),
        std::make_shared<FixedDashboardCall<OrderStatusSummary, GetOrderStatusSummaryParams>>(orders),
        std::make_shared<FixedDashboardCall<UserHierarchyTreeResult, GetUserHierarchyParams>>(tree),
        [](const User&) { return false; },
        [] { return QDate(2026, 12, 16); }};
    return std::make_unique<DashboardBloc>(std::move(deps));
}

struct DashboardRig {
    explicit DashboardRig(std::optional<QString> role, bool dark = false, bool withExchanges = true,
                          bool exchangesFail = false)
        : bloc(fixedDashboardBloc(withExchanges, exchangesFail)) {
        (new ThemeController(dark))->attachTo(&window);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, dark ? QColor(0x101010) : QColor(0xF4F6FB));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Role and clock are passed as functions. 16:59 is the last minute of the afternoon, which
        // pins the greeting.
        DashboardPage::Context context;
        context.role = [role] { return role; };
        context.now = [] { return QDateTime(QDate(2026, 12, 16), QTime(16, 59)); };
        page = new DashboardPage(bloc.get(), context, &window);
        layout->addWidget(page);
        window.resize(1280, 900);
        window.show();
    }
    // The bloc may finish before the page has built its cards, so the trade card's existence is
    // part of being settled; without it a test could go on to use a null card.
    bool settled() const {
        const DashboardState* s = &bloc->state();
        return s->status == LoadStatus::loaded && !s->tradeReportsLoading && !s->symbolReportsLoading &&
               !s->weeklyProgressLoading && page->tradeCard() != nullptr;
    }
    // Declared before the window, so it is destroyed after it: the page, a child of the window,
    // was given a plain pointer to this bloc.
    std::unique_ptr<DashboardBloc> bloc;
    QWidget window;
    DashboardPage* page = nullptr;
};

TEST(DashboardPageView, BreakpointsFiguresAndGreeting) {
    DashboardRig rig(QStringLiteral("Admin"));
    ASSERT_TRUE(waitUntil([&] { return rig.settled(); }));
    rig.page->finishAnimations();
    EXPECT_EQ(rig.page->hero()->greetingLine(), QStringLiteral("Good afternoon · Wednesday, 16 Dec 2026"));
    ASSERT_EQ(rig.page->hero()->tiles().size(), 4);
    EXPECT_EQ(rig.page->hero()->tiles()[0]->valueText(), QStringLiteral("147"));
    // The totals give 152000 + 48250.5 - 12500 - 7800.25 + 3250.75 = 183201, grouped in lakhs.
    EXPECT_EQ(rig.page->hero()->tiles()[2]->valueText(), QStringLiteral("+1,83,201.00"));
    const QColor gainText = ThemePalette(false).role(VisualRole::accentText);
    // A gain is coloured; tile 0 is a plain count and must not take that colour.
    EXPECT_EQ(rig.page->hero()->tiles()[2]->valueColor(), gainText);
    EXPECT_EQ(rig.page->hero()->tiles()[3]->valueText(), QStringLiteral("45.0"));
    EXPECT_NE(rig.page->hero()->tiles()[0]->valueColor(), gainText);

    // The cards stand side by side from 801 wide. For a view 700 high the trade card then takes 52
    // percent, 364; stacked at 800 it gets 350.
    for (const auto& [width, side] : {std::pair{800, false}, {801, true}}) {
        rig.page->layoutFor(width, 700);
        EXPECT_EQ(rig.page->cardsSideBySide(), side) << width;
        if (side) {
            EXPECT_EQ(rig.page->tradeCard()->y(), rig.page->symbolCard()->y());
            EXPECT_EQ(rig.page->tradeCard()->height(), int(700 * 0.52));
        } else {
            EXPECT_GT(rig.page->symbolCard()->y(), rig.page->tradeCard()->y());
            EXPECT_EQ(rig.page->tradeCard()->height(), 350);
        }
        EXPECT_EQ(rig.page->weeklyCard()->height(), 260);
    }
    rig.page->layoutFor(1400, 2000);
    EXPECT_EQ(rig.page->weeklyCard()->height(), 380);
    // The hero wraps its tiles at 900 and keeps one row at 901. Its height depends on the width,
    // so both are set together.
    for (const auto& [width, oneRow] : {std::pair{900, false}, {901, true}}) {
        rig.page->hero()->resize(width, rig.page->hero()->heightFor(width));
        EXPECT_EQ(rig.page->hero()->tilesInOneRow(), oneRow) << width;
        const auto tiles = rig.page->hero()->tiles();
        if (oneRow)
            EXPECT_EQ(tiles[0]->y(), tiles[3]->y());
        else
            EXPECT_GT(tiles[0]->y(), 76);
    }
}

// A failed load shows the reason under a warning mark of the shipped icon font, not a symbol a
// machine may have no font for.
TEST(DashboardPageView, AFailureShowsItsReasonUnderAWarningMarkOfTheIconFont) {
    DashboardRig rig(QStringLiteral("Admin"), false, true, true);
    // settled() cannot be used here, as it asks for a loaded state and this load fails.
    ASSERT_TRUE(waitUntil([&] { return rig.bloc->state().status == LoadStatus::failure; }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(rig.page->errorView()->isVisible());
    EXPECT_EQ(rig.page->errorView()->text(), QStringLiteral("Error loading dashboard\nServer down"));
    EXPECT_TRUE(test::drawsNoSymbolGlyph(rig.page));
}

TEST(DashboardPageView, UserChoiceByRoleAndFilterPanelsFollowTheSwitch) {
    // The client role hides the choice whatever its case. An empty or missing role is not a
    // client, so the choice is shown.
    for (const auto& [role, shown] : {std::pair{std::optional<QString>(QStringLiteral("client")), false},
                                      {std::optional<QString>(QStringLiteral("CLIENT")), false},
                                      {std::optional<QString>(QStringLiteral("Admin")), true},
                                      {std::optional<QString>(QString()), true},
                                      {std::optional<QString>(), true}}) {
        SCOPED_TRACE(role.value_or(QStringLiteral("<none>")).toStdString());
        DashboardRig rig(role);
        ASSERT_TRUE(waitUntil([&] { return rig.settled(); }));
        for (ReportCard* card : {rig.page->tradeCard(), rig.page->symbolCard(), rig.page->weeklyCard()}) {
            EXPECT_EQ(card->userChoiceShown(), shown);
            EXPECT_EQ(card->userDropdown() != nullptr, shown);
        }
        // The count of top symbols belongs to the symbol card; the trade card has no such
        // dropdown.
        EXPECT_NE(rig.page->symbolCard()->topDropdown(), nullptr);
        EXPECT_EQ(rig.page->tradeCard()->topDropdown(), nullptr);
    }

    DashboardRig rig(QStringLiteral("Admin"));
    ASSERT_TRUE(waitUntil([&] { return rig.settled(); }));
    WindowContext* context = WindowContext::of(rig.page);
    ASSERT_TRUE(context->headerFiltersVisible()); // on, yet every card starts hidden
    const QList<ReportCard*> cards{rig.page->tradeCard(), rig.page->symbolCard(), rig.page->weeklyCard()};
    for (ReportCard* card : cards)
        EXPECT_FALSE(card->filtersShown());
    // A card's own toggle touches neither the switch nor the other cards.
    cards[1]->toggleFilters();
    EXPECT_TRUE(cards[1]->filtersShown());
    EXPECT_FALSE(cards[0]->filtersShown());
    EXPECT_TRUE(context->headerFiltersVisible());
    // The switch sets the cards as a group: off closes the one opened by hand, and on opens all
    // three, including those that began hidden.
    context->setHeaderFiltersVisible(false);
    for (ReportCard* card : cards)
        EXPECT_FALSE(card->filtersShown());
    context->setHeaderFiltersVisible(true);
    for (ReportCard* card : cards)
        EXPECT_TRUE(card->filtersShown());
    EXPECT_EQ(cards[0]->chips()->names(), (QStringList{"NSE", "MCX", "COMEX"}));

    // A chip tap reaches the state holder and reloads only its card.
    Q_EMIT cards[0]->chips()->toggled(QStringLiteral("MCX"));
    ASSERT_TRUE(waitUntil([&] { return rig.settled(); }));
    const DashboardState& s = rig.bloc->state();
    // Taking MCX out of the default three keeps the order of the others, and the symbol card's own
    // set is untouched.
    EXPECT_EQ(s.tradeReportSelectedExchanges, (QStringList{"NSE", "COMEX"}));
    EXPECT_EQ(s.symbolReportSelectedExchanges.size(), 3);
    EXPECT_FALSE(cards[0]->chips()->isSelected(QStringLiteral("MCX")));

    const QHash<QString, qint64> ids{{QStringLiteral("democlient"), 5}};
    // "All" in any case means no client. A known name is matched in lower case and gives its id;
    // an unknown one is passed on without an id.
    EXPECT_EQ(ReportCard::clientChoice(QStringLiteral("All"), ids),
              std::pair(std::optional<QString>(), std::optional<qint64>()));
    EXPECT_EQ(ReportCard::clientChoice(QStringLiteral("ALL"), ids).first, std::nullopt);
    EXPECT_EQ(ReportCard::clientChoice(QStringLiteral("DemoClient"), ids).second, 5);
    EXPECT_EQ(ReportCard::clientChoice(QStringLiteral("other"), ids),
              std::pair(std::optional<QString>(QStringLiteral("other")), std::optional<qint64>()));
}

// Fixed replies exist for the cards, but with no exchanges nothing is selected and nothing is
// asked for, so the figures stay 0 and the load still completes.
TEST(DashboardPageView, NoExchangesGiveEmptyCardsAndZeroFigures) {
    DashboardRig rig(QStringLiteral("Admin"), false, false);
    ASSERT_TRUE(waitUntil([&] { return rig.settled(); }));
    rig.page->finishAnimations();
    for (DashboardKpiTile* tile : rig.page->hero()->tiles())
        EXPECT_EQ(tile->kpi().value, 0);
    EXPECT_EQ(rig.page->hero()->tiles()[2]->valueText(), QStringLiteral("+0.00"));
    EXPECT_TRUE(rig.page->tradeCard()->chips()->names().isEmpty());
    EXPECT_TRUE(rig.page->tradeCard()->chartShown());
}

TEST(DashboardPageView, ALoadingCardHidesItsChartAndFadesItInAfter) {
    ReportCardInputs in;
    in.title = QStringLiteral("Trade Reports");
    in.loading = true;
    QWidget window;
    auto* chart = new TradeReportsChart;
    auto* card = new ReportCard(in, {}, chart, &window);
    window.resize(600, 400);
    card->resize(600, 400);
    window.show();
    EXPECT_FALSE(card->chartShown());
    in.loading = false;
    card->setInputs(in);
    EXPECT_TRUE(card->chartShown());
    // The fade is a graphics effect on the card's stack, and it is removed once the fade ends; the
    // wait below relies on that.
    EXPECT_NE(card->findChild<QStackedWidget*>()->graphicsEffect(), nullptr); // fading in
    ASSERT_TRUE(waitUntil([&] { return card->findChild<QStackedWidget*>()->graphicsEffect() == nullptr; },
                          std::chrono::seconds(3)));
}

TEST(DashboardMotion, EntranceWaitsItsTurnAndCountsRunFromTheShownValue) {
    // Block n waits min(0.12 n, 0.6) of the 900 ms, then eases out to 1.
    for (const auto& [t, n, want] : {std::tuple{0.0, 0, 0.0},
                                     {1.0, 0, 1.0},
                                     {0.8, 0, 1 - 0.2 * 0.2 * 0.2},
                                     {0.36, 3, 0.0},
                                     {0.68, 3, 1 - 0.5 * 0.5 * 0.5},
                                     {0.6, 9, 0.0}, // capped at 0.6
                                     {0.8, 9, 1 - 0.5 * 0.5 * 0.5},
                                     {1.0, 4, 1.0}})
        EXPECT_NEAR(dashboardEntranceValue(t, n), want, 1e-9) << t << " " << n;

    int changes = 0;
    QObject owner;
    // The callback counts each reported change; the count is compared later to show that an equal
    // target stays silent.
    DashboardTween tween(
        900, [&] { ++changes; }, &owner);
    tween.setTarget(10);
    EXPECT_TRUE(tween.running());
    tween.finish();
    EXPECT_EQ(tween.value(), 10);
    tween.setTarget(20); // from the shown 10, not from 0
    EXPECT_EQ(tween.value(), 10);
    // Seen mid-run, the value lies between the old and the new target, so it neither jumps to the
    // end nor drops back to 0.
    ASSERT_TRUE(waitUntil([&] { return tween.value() > 10 && tween.value() < 20; }, std::chrono::seconds(3)));
    tween.finish();
    const int before = changes;
    tween.setTarget(20); // equal target: nothing replays
    EXPECT_FALSE(tween.running());
    EXPECT_EQ(changes, before);
}

TEST(DashboardMotion, PillsCountFromTheirShownValueAndEqualDataDoesNotReplay) {
    QWidget window;
    window.resize(640, 320);
    auto* weekly = new WeeklyProgressChart(&window);
    weekly->resize(640, 320);
    auto* trade = new TradeReportsChart(&window);
    trade->resize(640, 320);
    window.show();
    // The values have a total of 22, a peak of 9 and a mean of 22 / 3, three figures that cannot
    // be mistaken for one another.
    const QList<WeeklyProgressData> first{{QStringLiteral("A"), 4}, {QStringLiteral("B"), 9}, {QStringLiteral("C"), 9}};
    weekly->setPoints(first);
    trade->setRows({{QStringLiteral("Mon"), 1, 2, 3}, {QStringLiteral("Tue"), 4, 5, 6}});
    EXPECT_EQ(weekly->shownFigures(), (QList<double>{0, 0, 0})); // first showing: from 0
    EXPECT_LT(weekly->progress(), 1);
    weekly->finishAnimations();
    trade->finishAnimations();
    ASSERT_EQ(weekly->shownFigures().size(), 3);
    EXPECT_DOUBLE_EQ(weekly->shownFigures()[0], 22);
    EXPECT_DOUBLE_EQ(weekly->shownFigures()[1], 9);
    EXPECT_NEAR(weekly->shownFigures()[2], 22.0 / 3, 1e-9);
    // Rows hold deleted, cancelled, success in that order, so the totals come out reversed: 3 + 6,
    // 2 + 5, 1 + 4.
    EXPECT_EQ(trade->shownTotals(), (QList<double>{9, 7, 5})); // Success, Cancelled, Deleted

    // Equal data: neither the growth nor the counts replay.
    weekly->setPoints(first);
    // The same rows in a new list: the charts go by content when they decide whether to animate.
    trade->setRows({{QStringLiteral("Mon"), 1, 2, 3}, {QStringLiteral("Tue"), 4, 5, 6}});
    EXPECT_EQ(weekly->progress(), 1);
    EXPECT_EQ(trade->progress(), 1);
    EXPECT_DOUBLE_EQ(weekly->shownFigures()[0], 22);
    EXPECT_EQ(trade->shownTotals(), (QList<double>{9, 7, 5}));

    // New data: the growth restarts from 0, the counts run on from what they show.
    weekly->setPoints({{QStringLiteral("A"), 30}});
    trade->setRows({{QStringLiteral("Mon"), 0, 0, 100}});
    // Read before any event runs. Growth is back at 0 at once, while the figures are still the old
    // ones and move on from there.
    EXPECT_EQ(weekly->progress(), 0);
    EXPECT_EQ(trade->progress(), 0);
    EXPECT_DOUBLE_EQ(weekly->shownFigures()[0], 22);
    EXPECT_EQ(trade->shownTotals(), (QList<double>{9, 7, 5}));
    ASSERT_TRUE(waitUntil([&] { return weekly->shownFigures()[0] > 22; }, std::chrono::seconds(3)));
    weekly->finishAnimations();
    trade->finishAnimations();
    EXPECT_EQ(weekly->shownFigures(), (QList<double>{30, 30, 30}));
    EXPECT_EQ(trade->shownTotals(), (QList<double>{100, 0, 0}));
    EXPECT_EQ(weekly->progress(), 1);

    // The hovered point's tooltip fades in afresh.
    const QPointF middle(42 + (640 - 42 - 8) / 2.0, 160);
    // The plot lies between 42 on the left and 8 on the right, so its middle is 42 + 295 = 337,
    // where the one remaining point stands. Sending the event directly avoids depending on the
    // real pointer.
    QMouseEvent move(QEvent::MouseMove, middle, weekly->mapToGlobal(middle), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(weekly, &move);
    EXPECT_EQ(weekly->hovered(), 0);
    EXPECT_LT(weekly->hoverFade(), 1);
    weekly->finishAnimations();
    EXPECT_EQ(weekly->hoverFade(), 1);
}

TEST(DashboardMotion, FilterPanelSlidesAndHoverEases) {
    ReportCardInputs in;
    in.title = QStringLiteral("Trade Reports");
    in.periodOptions = {QStringLiteral("Day")};
    in.selectedPeriod = QStringLiteral("Day");
    in.exchangeNames = {QStringLiteral("NSE"), QStringLiteral("MCX")};
    in.selectedExchanges = {QStringLiteral("NSE")};
    QWidget window;
    auto* card = new ReportCard(in, {}, new TradeReportsChart, &window);
    window.resize(600, 420);
    card->resize(600, 420);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(card->filterPanel()->isVisible());

    card->toggleFilters();
    EXPECT_TRUE(card->filterPanel()->isVisible());
    EXPECT_LT(card->panelSlide(), 1);
    EXPECT_LT(card->filterPanel()->height(), 40); // still growing from the top
    card->finishAnimations();
    // The layout follows the finished slide through the event loop, so heights are read after it
    // runs.
    QCoreApplication::processEvents();
    EXPECT_EQ(card->panelSlide(), 1);
    EXPECT_GE(card->filterPanel()->height(), 64 + 8 + 28); // dropdowns, gap, one row of chips
    EXPECT_EQ(card->chips()->mapTo(card->filterPanel(), QPoint(0, 0)).y(), 64 + 8);

    // A newly selected chip's mark grows in.
    in.selectedExchanges = {QStringLiteral("NSE"), QStringLiteral("MCX")};
    // Inputs are replaced as a whole, so `in` is edited and handed over again. Selecting MCX as
    // well sets the mark growth back below 1.
    card->setInputs(in);
    EXPECT_LT(card->chips()->markGrowth(), 1);
    card->finishAnimations();
    EXPECT_EQ(card->chips()->markGrowth(), 1);

    // Hiding slides out: the panel stays until the slide ends, then goes.
    card->toggleFilters();
    EXPECT_TRUE(card->filterPanel()->isVisible());
    // The slide has to run out by itself here, since the panel is hidden only when it ends.
    ASSERT_TRUE(waitUntil([&] { return !card->filterPanel()->isVisible(); }, std::chrono::seconds(3)));
    EXPECT_EQ(card->panelSlide(), 0);

    // The pointer may rest on the card already: leave first.
    QEvent hoverLeave(QEvent::HoverLeave);
    QCoreApplication::sendEvent(card, &hoverLeave);
    card->finishAnimations();
    EXPECT_EQ(card->hoverStrength(), 0);
    QEvent hoverEnter(QEvent::HoverEnter);
    QCoreApplication::sendEvent(card, &hoverEnter);
    EXPECT_LT(card->hoverStrength(), 1);
    card->finishAnimations();
    EXPECT_EQ(card->hoverStrength(), 1);

    // The window is already on screen, and Qt leaves a child added later hidden until show() is
    // called. The window owns the tile.
    auto* tile = new DashboardKpiTile(0, &window);
    tile->show();
    QCoreApplication::sendEvent(tile, &hoverLeave);
    tile->finishAnimations();
    QCoreApplication::sendEvent(tile, &hoverEnter);
    EXPECT_LT(tile->lift(), 1);
    tile->finishAnimations();
    EXPECT_EQ(tile->lift(), 1);
}

TEST(DashboardMotion, BlocksEnterOnEveryVisitAndEndTheirEntrance) {
    DashboardRig rig(QStringLiteral("Admin"));
    ASSERT_TRUE(waitUntil([&] { return rig.settled(); }));
    QList<QWidget*> blocks{rig.page->hero(), rig.page->tradeCard(), rig.page->symbolCard(), rig.page->weeklyCard()};
    for (DashboardKpiTile* tile : rig.page->hero()->tiles())
        blocks.append(tile);
    rig.page->finishAnimations();
    for (QWidget* block : std::as_const(blocks))
        EXPECT_FALSE(dashboardEntering(block)) << block->objectName().toStdString();
    for (DashboardKpiTile* tile : rig.page->hero()->tiles())
        EXPECT_EQ(tile->shownValue(), tile->kpi().value);

    // Leaving and coming back loads afresh (so orders placed meanwhile show) and enters again;
    // an entrance ends on its own.
    const QPointer<ReportCard> before = rig.page->tradeCard();
    rig.page->hide();
    rig.page->show();
    EXPECT_TRUE(dashboardEntering(rig.page->hero()));
    // The QPointer turns null when the old card is destroyed, so this waits for cards rebuilt from
    // the fresh load. settled() alone could still be true of the old ones.
    ASSERT_TRUE(waitUntil([&] { return rig.settled() && before.isNull(); }));
    // Without finishAnimations() the entrances have to end by themselves. Cards and tiles are
    // fetched from the page on each try, since the ones from before the visit may be gone.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !dashboardEntering(rig.page->hero()) && !dashboardEntering(rig.page->weeklyCard()) &&
                   !dashboardEntering(rig.page->hero()->tiles().last());
        },
        std::chrono::seconds(5)));
}

// The dashboard in both themes, drawn for review by eye (BRAKENVALE_SHOTS_DIR, else a
// temporary folder); the hero and all three cards must have painted.
TEST(DashboardGallery, PageInBothThemes) {
    const test::GalleryShots shots;
    for (const bool dark : {false, true}) {
        DashboardRig rig(QStringLiteral("Admin"), dark);
        rig.window.resize(1280, 1200); // tall enough for the weekly card to show whole
        ASSERT_TRUE(waitUntil([&] { return rig.settled(); }));
        // Opens one filter panel, so the picture shows a card with it and others without.
        rig.page->symbolCard()->toggleFilters();
        rig.page->finishAnimations();
        QCoreApplication::processEvents();
        // Processing events can start further animations, so a second call settles those before
        // the picture is taken.
        rig.page->finishAnimations();
        // Areas are given in window coordinates, because the picture is of the window and not of
        // the page.
        const auto mapped = [&](QWidget* w) { return QRect(w->mapTo(&rig.window, QPoint(0, 0)), w->size()); };
        EXPECT_TRUE(shots.save(&rig.window, dark ? QStringLiteral("dashboard_dark") : QStringLiteral("dashboard_light"),
                               {mapped(rig.page->hero()), mapped(rig.page->tradeCard()), mapped(rig.page->symbolCard()),
                                mapped(rig.page->weeklyCard())}));
    }
}

} // namespace
} // namespace brakenvale
