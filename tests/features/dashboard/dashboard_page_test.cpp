#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/window_context.h"
#include "features/dashboard/presentation/desktop/dashboard_chart_geometry.h"
#include "features/dashboard/presentation/desktop/dashboard_charts.h"
#include "features/dashboard/presentation/desktop/dashboard_hero.h"
#include "features/dashboard/presentation/desktop/dashboard_page.h"
#include "features/dashboard/presentation/desktop/report_card.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <numbers>

namespace brakenvale {
namespace {

using test::waitUntil;

TEST(DashboardGeometry, ScalesTicksRodsAndSlices) {
    struct ScaleCase {
        double max;
        double maxY;
        double interval;
    };
    for (const ScaleCase& c : {ScaleCase{0, 100, 20}, ScaleCase{-3, 100, 20}, ScaleCase{1, 1.2, 1},
                               ScaleCase{7, 8.4, 2}, ScaleCase{1234, 1480.8, 297}}) {
        SCOPED_TRACE(c.max);
        const DashboardChartScale scale = dashboardChartScale(c.max);
        EXPECT_DOUBLE_EQ(scale.maxY, c.maxY);
        EXPECT_DOUBLE_EQ(scale.interval, c.interval);
    }
    QStringList labels;
    for (double tick : dashboardAxisTicks(dashboardChartScale(7)))
        labels.append(dashboardAxisLabel(tick));
    EXPECT_EQ(labels, (QStringList{"0", "2", "4", "6", "8", "8"}));
    labels.clear();
    for (double tick : dashboardAxisTicks(dashboardChartScale(0)))
        labels.append(dashboardAxisLabel(tick));
    EXPECT_EQ(labels, (QStringList{"0", "20", "40", "60", "80", "100"}));

    for (const auto& [w, before, after] :
         {std::tuple{599.0, 22.0, 22.0}, {600.0, 28.0, 26.0}, {649.0, 28.0, 26.0}, {650.0, 36.0, 26.0}}) {
        EXPECT_EQ(tradeRodWidthBeforeClamp(w), before) << w;
        EXPECT_EQ(tradeRodWidth(w), after) << w;
    }
    EXPECT_EQ(tradeRodWidth(100, 0.3), 10);
    // Seven groups on a narrow plot: narrowed so that neighbouring groups never overlap.
    EXPECT_EQ(tradeRodWidthInPlot(700, 1, 700), 26);
    EXPECT_LE(7 * (3 * tradeRodWidthInPlot(450, 7, 420) + 2 * tradeRodSpace()), 420);
    EXPECT_EQ(tradeRodSpace(0.5), 3);
    EXPECT_DOUBLE_EQ(tradeGroupCentre(0, 1, 300), 150);

    // One point stands in the middle; the axis ends carry no point.
    EXPECT_DOUBLE_EQ(weeklyPointX(0, 1, 200), 100);
    EXPECT_EQ(weeklyPointNear(108, 1, 200), 0);
    EXPECT_EQ(weeklyPointNear(111, 1, 200), -1);

    const QList<DonutArc> single = donutArcs({5}, 1);
    ASSERT_EQ(single.size(), 1);
    EXPECT_DOUBLE_EQ(single[0].start, -std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(single[0].span, 2 * std::numbers::pi);
    const QList<DonutArc> two = donutArcs({30, -10}, 1);
    ASSERT_EQ(two.size(), 2);
    EXPECT_NEAR(two[0].span, 1.5 * std::numbers::pi - 0.025, 1e-12);
    EXPECT_NEAR(two[1].start, -std::numbers::pi / 2 + 1.5 * std::numbers::pi + 0.0125, 1e-12);
    EXPECT_TRUE(donutArcs({0, 0}, 1).isEmpty());
    EXPECT_EQ(donutArcs({1, 1}, 0.005).size(), 0); // the gap eats slices that have not grown yet
}

TEST(DashboardFormats, AmountsFiguresAndGreeting) {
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
    for (const FigureCase& c :
         {FigureCase{1234567, 0, false, "12,34,567"}, FigureCase{-1234.5, 2, true, "-1,234.50"},
          FigureCase{0, 2, true, "+0.00"}, FigureCase{12.25, 1, false, "12.3"}, FigureCase{999, 0, false, "999"}})
        EXPECT_EQ(formatKpiValue(c.value, c.decimals, c.signedFigure), QString::fromLatin1(c.text)) << c.value;

    for (const auto& [time, greeting] : {std::pair{QTime(11, 59), "Good morning"},
                                         {QTime(12, 0), "Good afternoon"},
                                         {QTime(16, 59), "Good afternoon"},
                                         {QTime(17, 0), "Good evening"},
                                         {QTime(0, 0), "Good morning"}})
        EXPECT_EQ(dashboardGreeting(time), QString::fromLatin1(greeting)) << time.toString().toStdString();

    DashboardLoaded s;
    s.symbolReports = {{QStringLiteral("A"), -1234.5, 100, 0}};
    s.tradeReports = {{QStringLiteral("Mon"), 1, 2, 1234567}};
    s.weeklyProgress = {{QStringLiteral("W1"), 12.25}};
    const QList<DashboardKpi> kpis = dashboardKpis(s, false);
    ASSERT_EQ(kpis.size(), 4);
    EXPECT_EQ(kpis[0].value, 1234567);
    EXPECT_EQ(kpis[1].value, 3);
    EXPECT_EQ(kpis[2].icon, QStringLiteral("trending_down"));
    EXPECT_EQ(kpis[2].gradient.second, QColor(0xE23A41));
    s.symbolReports.clear();
    EXPECT_EQ(dashboardKpis(s, true)[2].icon, QStringLiteral("trending_up"));
    EXPECT_EQ(dashboardKpis(s, true)[2].gradient.second, QColor(0x5B8BFF));
}

// Use cases answering at once from fixed data, for the page.
template <class T, class P>
class FixedDashboardCall : public UseCase<T, P> {
public:
    explicit FixedDashboardCall(T value) : m_value(std::move(value)) {}
    QCoro::Task<Result<T>> operator()(P) override { co_return T(m_value); }

private:
    T m_value;
};

std::unique_ptr<DashboardBloc> fixedDashboardBloc(bool withExchanges = true) {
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
    DashboardBloc::Dependencies deps{
        std::make_shared<FixedDashboardCall<QList<DashboardExchange>, NoParams>>(exchanges),
        std::make_shared<FixedDashboardCall<QList<DashboardSymbolRecord>, GetDashboardSymbolReportParams>>(symbols),
        std::make_shared<FixedDashboardCall<WeeklyProgressSummary, GetDashboardWeeklyProgressParams>>(weekly),
        std::make_shared<FixedDashboardCall<OrderStatusSummary, GetOrderStatusSummaryParams>>(orders),
        std::make_shared<FixedDashboardCall<UserHierarchyTreeResult, GetUserHierarchyParams>>(tree),
        [](const User&) { return false; },
        [] { return QDate(2026, 12, 16); }};
    return std::make_unique<DashboardBloc>(std::move(deps));
}

struct DashboardRig {
    explicit DashboardRig(std::optional<QString> role, bool dark = false, bool withExchanges = true)
        : bloc(fixedDashboardBloc(withExchanges)) {
        (new ThemeController(dark))->attachTo(&window);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, dark ? QColor(0x101010) : QColor(0xF4F6FB));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        DashboardPage::Context context;
        context.role = [role] { return role; };
        context.now = [] { return QDateTime(QDate(2026, 12, 16), QTime(16, 59)); };
        page = new DashboardPage(bloc.get(), context, &window);
        layout->addWidget(page);
        window.resize(1280, 900);
        window.show();
    }
    bool settled() const {
        const auto* s = std::get_if<DashboardLoaded>(&bloc->state());
        return s && !s->tradeReportsLoading && !s->symbolReportsLoading && !s->weeklyProgressLoading &&
               page->tradeCard() != nullptr;
    }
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
    EXPECT_EQ(rig.page->hero()->tiles()[2]->valueText(), QStringLiteral("+1,83,201.00"));
    EXPECT_EQ(rig.page->hero()->tiles()[2]->valueColor(), QColor(0x2F6BFF));
    EXPECT_EQ(rig.page->hero()->tiles()[3]->valueText(), QStringLiteral("45.0"));
    EXPECT_NE(rig.page->hero()->tiles()[0]->valueColor(), QColor(0x2F6BFF));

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

TEST(DashboardPageView, UserChoiceByRoleAndFilterPanelsFollowTheSwitch) {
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
    const auto& s = std::get<DashboardLoaded>(rig.bloc->state());
    EXPECT_EQ(s.tradeReportSelectedExchanges, (QStringList{"NSE", "COMEX"}));
    EXPECT_EQ(s.symbolReportSelectedExchanges.size(), 3);
    EXPECT_FALSE(cards[0]->chips()->isSelected(QStringLiteral("MCX")));

    const QHash<QString, qint64> ids{{QStringLiteral("democlient"), 5}};
    EXPECT_EQ(ReportCard::clientChoice(QStringLiteral("All"), ids),
              std::pair(std::optional<QString>(), std::optional<qint64>()));
    EXPECT_EQ(ReportCard::clientChoice(QStringLiteral("ALL"), ids).first, std::nullopt);
    EXPECT_EQ(ReportCard::clientChoice(QStringLiteral("DemoClient"), ids).second, 5);
    EXPECT_EQ(ReportCard::clientChoice(QStringLiteral("other"), ids),
              std::pair(std::optional<QString>(QStringLiteral("other")), std::optional<qint64>()));
}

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
    EXPECT_NE(card->findChild<QStackedWidget*>()->graphicsEffect(), nullptr); // fading in
    ASSERT_TRUE(waitUntil([&] { return card->findChild<QStackedWidget*>()->graphicsEffect() == nullptr; },
                          std::chrono::seconds(3)));
}

// The dashboard in both themes, drawn for review by eye (BRAKENVALE_SHOTS_DIR, else a
// temporary folder); the hero and all three cards must have painted.
TEST(DashboardGallery, PageInBothThemes) {
    const test::GalleryShots shots;
    for (const bool dark : {false, true}) {
        DashboardRig rig(QStringLiteral("Admin"), dark);
        ASSERT_TRUE(waitUntil([&] { return rig.settled(); }));
        rig.page->symbolCard()->toggleFilters();
        rig.page->finishAnimations();
        QCoreApplication::processEvents();
        rig.page->finishAnimations();
        const auto mapped = [&](QWidget* w) { return QRect(w->mapTo(&rig.window, QPoint(0, 0)), w->size()); };
        EXPECT_TRUE(
            shots.save(&rig.window, dark ? QStringLiteral("dashboard_dark") : QStringLiteral("dashboard_light"),
                       {mapped(rig.page->hero()), mapped(rig.page->tradeCard()), mapped(rig.page->symbolCard())}));
    }
}

} // namespace
} // namespace brakenvale
