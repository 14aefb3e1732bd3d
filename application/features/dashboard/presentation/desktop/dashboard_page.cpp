/*
 * Builds the dashboard page: a scrolled body with the hero on top and three report cards below,
 * skeletons in their place until data is loaded, and an error panel that replaces the body on
 * failure. State flows one way: a stateChanged signal runs render(), which creates, refreshes or
 * deletes the cards and then places everything through layoutFor(). User choices go back as events
 * that the card callbacks add to the holder. The three card pointers are set and cleared together,
 * so code here tests m_trade for all of them. The body has no layout object; its positions and its
 * height are computed by hand.
 */
#include "features/dashboard/presentation/desktop/dashboard_page.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "features/dashboard/presentation/desktop/dashboard_chart_geometry.h"
#include "features/dashboard/presentation/desktop/dashboard_charts.h"
#include "features/dashboard/presentation/desktop/dashboard_hero.h"
#include "features/dashboard/presentation/desktop/dashboard_motion.h"
#include "features/dashboard/presentation/desktop/report_card.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale {

namespace {

// Serves both as the margin around the body and as the gap between blocks, so layoutFor() takes it
// twice from the width and once more between cards that stand side by side.
constexpr int kDashGap = 12;

void paintDashLoaderBlock(QPainter& p, const QRectF& box, const QColor& fill, double radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
}

// Every card's filters speak to the holder the same way, each through its own events: a chosen
// client (with its profile when known), a period (an empty one is no choice) and an exchange chip.
// A holder already gone hears nothing.
template <class ClientEvent, class PeriodEvent, class ToggleEvent>
ReportCardCallbacks cardFilterCallbacks(QPointer<DashboardBloc> bloc) {
    ReportCardCallbacks callbacks;
    // Unlike the period below, a missing client is passed on as it is, so the holder also hears
    // when the choice is cleared.
    callbacks.onClientChanged = [bloc](std::optional<QString> client, std::optional<qint64> profile) {
        if (bloc)
            bloc->add(ClientEvent{client, profile});
    };
    callbacks.onPeriodChanged = [bloc](std::optional<QString> period) {
        if (bloc && period && !period->isEmpty())
            bloc->add(PeriodEvent{*period});
    };
    callbacks.onExchangeToggled = [bloc](const QString& name) {
        if (bloc)
            bloc->add(ToggleEvent{name});
    };
    return callbacks;
}

} // namespace

DashboardReportCardLoader::DashboardReportCardLoader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboard_report_card_loader"));
    auto* column = new QVBoxLayout(this);
    // These margins fit the shapes drawn in paintEvent(): the header blocks end at y = 4 + 14 + 34
    // = 52, so the list starts 10 below them, and 18 at the sides lines it up with their outer
    // edges (6 + 12).
    column->setContentsMargins(18, 62, 18, 18);
    CardLoaderOptions options;
    options.itemCount = 2;
    column->addWidget(new CardLoaderList(options, this));
}

void DashboardReportCardLoader::paintEvent(QPaintEvent*) {
    const DashboardColors colors = DashboardColors::forTheme(ThemePalette::of(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room around the card inside the widget, more below than above; all header
    // blocks are placed relative to this box.
    const QRectF box = QRectF(rect()).adjusted(6, 4, -6, -12);
    paintDashboardCardDecoration(p, box, colors);
    paintDashLoaderBlock(p, QRectF(box.left() + 12, box.top() + 14, 34, 34), colors.track, 11);
    paintDashLoaderBlock(p, QRectF(box.left() + 56, box.top() + 16, 120, 12), colors.track, 6);
    paintDashLoaderBlock(p, QRectF(box.left() + 56, box.top() + 34, 80, 8), colors.track, 6);
    paintDashLoaderBlock(p, QRectF(box.right() - 46, box.top() + 14, 34, 34), colors.track, 11);
}

DashboardPage::DashboardPage(DashboardBloc* bloc, Context context, QWidget* parent)
    : QWidget(parent), m_bloc(bloc), m_context(std::move(context)), m_scroll(new QScrollArea(this)),
      m_content(new QWidget) {
    setObjectName(QStringLiteral("dashboard_page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_content);
    // layoutFor() sizes the content itself. A resizable scroll area would fit the content to the
    // viewport and override that size.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns background filling on for the widget it is given.
    m_content->setAutoFillBackground(false);
    m_hero = new DashboardHero(m_context.now, m_content);
    for (int i = 0; i < 3; ++i)
        m_loaders.append(new DashboardReportCardLoader(m_content));
    PlainLabelOptions errorLook;
    errorLook.alignment = Qt::AlignCenter;
    errorLook.wordWrap = true;
    errorLook.objectName = QStringLiteral("dashboard_error");
    // The failure: a warning mark of the icon font above the words, in the middle of the page.
    m_errorPanel = new QWidget(this);
    m_errorPanel->setObjectName(QStringLiteral("dashboard_error_panel"));
    auto* errorColumn = new QVBoxLayout(m_errorPanel);
    errorColumn->addStretch(1);
    PlainLabelOptions markLook = errorLook;
    markLook.objectName = QStringLiteral("dashboard_error_mark");
    QLabel* mark = makePlainLabel(AppFonts::iconText(IconGlyph::warning), markLook, m_errorPanel);
    mark->setFont(AppFonts::iconFont(32));
    errorColumn->addWidget(mark);
    m_error = makePlainLabel(QString(), errorLook, m_errorPanel);
    errorColumn->addWidget(m_error);
    errorColumn->addStretch(1);
    // The panel is not part of the column layout, so it lies over the page and gets its geometry
    // by hand in render() and resizeEvent().
    m_errorPanel->hide();
    if (m_bloc)
        connect(m_bloc, &StateHolder::stateChanged, this, &DashboardPage::render);
    // Shows the state the holder is already in, since the signal only tells of later changes.
    // Without a holder the page renders a default DashboardState.
    render();
}

void DashboardPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they neither replay the entrance nor reload the data.
    if (!event->spontaneous()) {
        // Every visit enters afresh: the hero first, the cards and tiles as they are built.
        playDashboardEntrance(m_hero, 0);
        if (m_bloc)
            m_bloc->add(LoadDashboardEvent{});
    }
}

void DashboardPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutFor(bodyWidth(), m_scroll->viewport()->height());
    m_errorPanel->setGeometry(rect());
}

void DashboardPage::finishAnimations() {
    finishDashboardEntrance(m_hero);
    // The pointers are null while the skeletons are shown, hence the check.
    for (ReportCard* card : {m_trade, m_symbol, m_weekly})
        if (card)
            finishDashboardEntrance(card);
    for (DashboardKpiTile* tile : m_hero->tiles())
        tile->finishAnimations();
    for (DashboardChartBase* chart : findChildren<DashboardChartBase*>())
        chart->finishAnimations();
    for (ReportCard* card : findChildren<ReportCard*>())
        card->finishAnimations();
}

// Places the blocks from top to bottom, with y as the top of the next one, and finally gives the
// content its full height so that the scroll area knows its range. It must run again whenever the
// size changes or cards and skeletons swap places.
void DashboardPage::layoutFor(int width, int height) {
    // The minimums keep the sizes computed below usable when the page is tiny or has not been laid
    // out yet.
    width = std::max(width, 320);
    height = std::max(height, 300);
    const int inner = width - 2 * kDashGap;
    int y = kDashGap;
    // The hero's height depends on its width because its tiles wrap, so it is asked for the inner
    // width first.
    m_hero->setGeometry(kDashGap, y, inner, m_hero->heightFor(inner));
    y += m_hero->height() + kDashGap;
    QList<QWidget*> upper;
    QWidget* lower = nullptr;
    if (m_trade) {
        upper = {m_trade, m_symbol};
        lower = m_weekly;
    } else {
        upper = {m_loaders[0], m_loaders[1]};
        lower = m_loaders[2];
    }
    // The width excludes the scroll bar: 800 still stacks the cards, 801 puts them side by side.
    m_sideBySide = width > 800;
    if (m_sideBySide) {
        const int h = int(height * 0.52);
        const int w = (inner - kDashGap) / 2;
        upper[0]->setGeometry(kDashGap, y, w, h);
        // The second card takes what is left, so an odd pixel is not lost. At width 1001, inner is
        // 977 and w is 482; this card starts at 506, is 483 wide and ends at 989, level with the
        // hero.
        upper[1]->setGeometry(kDashGap + w + kDashGap, y, inner - w - kDashGap, h);
        y += h + kDashGap;
    } else {
        upper[0]->setGeometry(kDashGap, y, inner, 350);
        y += 350 + kDashGap;
        upper[1]->setGeometry(kDashGap, y, inner, 350);
        y += 350 + kDashGap;
    }
    // A height of 710 gives 248, raised to 260; 1010 gives 353; 1200 is cut to 380.
    const int weeklyHeight = std::clamp(int(height * 0.35), 260, 380);
    lower->setGeometry(kDashGap, y, inner, weeklyHeight);
    y += weeklyHeight + kDashGap;
    m_content->resize(width, y);
}

// Brings the whole page in line with the current state and can be called at any time. Failure
// shows the error panel alone, loaded shows the cards, and any other status shows the skeletons.
void DashboardPage::render() {
    const DashboardState state = m_bloc ? m_bloc->state() : DashboardState{};
    if (state.status == LoadStatus::failure) {
        m_scroll->hide();
        m_error->setText(QStringLiteral("Error loading dashboard\n") + state.errorMessage.value_or(QString()));
        m_errorPanel->setGeometry(rect());
        m_errorPanel->show();
        m_errorPanel->raise();
        // Returns before the cards are touched: they stay hidden inside the scroll area, and a
        // loaded state that follows directly refreshes them instead of building new ones.
        return;
    }
    m_errorPanel->hide();
    m_scroll->show();
    if (state.status != LoadStatus::loaded) {
        // The loading layout: the title block and three card skeletons; cards start afresh.
        m_hero->setKpis(std::nullopt);
        // On the first render these are null, which delete accepts. The chart pointers are cleared
        // along with the cards so that none outlives the card its chart was handed to.
        delete m_trade;
        delete m_symbol;
        delete m_weekly;
        m_trade = m_symbol = m_weekly = nullptr;
        m_tradeChart = nullptr;
        m_symbolChart = nullptr;
        m_weeklyChart = nullptr;
        for (DashboardReportCardLoader* loader : std::as_const(m_loaders))
            loader->show();
    } else {
        m_hero->setKpis(dashboardKpis(state, ThemePalette::of(this)));
        // Cards are built only on the first loaded state after a loading one. Later states, such
        // as a changed filter, update the same cards, so their entrance does not play again.
        if (!m_trade)
            buildCards(state);
        // Needs the cards and charts to exist, so it has to follow buildCards().
        updateCards(state);
        for (DashboardReportCardLoader* loader : std::as_const(m_loaders))
            loader->hide();
    }
    // Runs last because new cards have no geometry yet and the hero's height may change with its
    // tiles.
    layoutFor(bodyWidth(), m_scroll->viewport()->height());
}

// The result is narrower than the page: with a scroll bar 15 wide, a page of 815 gives 800 and
// still stacks its cards.
int DashboardPage::bodyWidth() const {
    // The width beside a vertical scroll bar, shown or not, so the layout never overflows it.
    return m_scroll->width() - m_scroll->verticalScrollBar()->sizeHint().width();
}

// Creates the three cards with empty inputs; updateCards(), which render() calls next, fills them.
// Each card gets its own event types, so a filter changed on one card is reported for that card
// alone.
void DashboardPage::buildCards(const DashboardState& s) {
    // The callbacks keep a copy of this guarded pointer, which turns null when the holder is
    // destroyed.
    QPointer<DashboardBloc> bloc = m_bloc;
    m_tradeChart = new TradeReportsChart;
    m_symbolChart = new SymbolWiseChart;
    m_weeklyChart = new WeeklyProgressChart;

    ReportCardCallbacks trade = cardFilterCallbacks<FilterTradeReportsByClientEvent, FilterTradeReportsByPeriodEvent,
                                                    ToggleTradeReportExchangeEvent>(bloc);
    ReportCardCallbacks symbol = cardFilterCallbacks<FilterSymbolReportsByClientEvent, FilterSymbolReportsByPeriodEvent,
                                                     ToggleSymbolReportExchangeEvent>(bloc);
    symbol.onTopChanged = [bloc](std::optional<QString> top) {
        bool ok = false;
        // A missing or non-numeric text leaves ok false and sends nothing; " 10 " is trimmed and
        // sends 10.
        const int count = top ? top->trimmed().toInt(&ok) : 0;
        if (bloc && ok)
            bloc->add(ChangeSymbolReportTopCountEvent{count});
    };
    ReportCardCallbacks weekly =
        cardFilterCallbacks<FilterWeeklyProgressByClientEvent, FilterWeeklyProgressByPeriodEvent,
                            ToggleWeeklyProgressExchangeEvent>(bloc);
    (void)s;
    m_trade = new ReportCard({}, std::move(trade), m_tradeChart, m_content);
    m_trade->setObjectName(QStringLiteral("trade_reports_card"));
    m_symbol = new ReportCard({}, std::move(symbol), m_symbolChart, m_content);
    m_symbol->setObjectName(QStringLiteral("symbol_wise_card"));
    m_weekly = new ReportCard({}, std::move(weekly), m_weeklyChart, m_content);
    m_weekly->setObjectName(QStringLiteral("weekly_progress_card"));
    int block = 1;
    for (ReportCard* card : {m_trade, m_symbol, m_weekly}) {
        // Needed because a child added to a parent that is already visible stays hidden until it
        // is shown.
        card->show();
        // The hero is block 0, so the cards follow it as 1, 2 and 3, waiting 108, 216 and 324 ms
        // of the 900.
        playDashboardEntrance(card, block++);
    }
}

// Passes the state to all three cards and their charts on every loaded render, whichever part of
// it changed. Requires the cards to have been built.
void DashboardPage::updateCards(const DashboardState& s) {
    // Asked anew on each update, so a changed role reaches the cards with the next state. Without
    // a role function there is no role.
    const std::optional<QString> role = m_context.role ? m_context.role() : std::nullopt;
    // Takes the inputs by value, adds the fields that are the same for all three cards and returns
    // the completed copy.
    const auto common = [&](ReportCardInputs in) {
        in.clientNames = s.clientOptions;
        in.profileIdByUserName = s.profileIdByUserName;
        in.exchangeNames = s.exchangeOptions;
        in.role = role;
        return in;
    };
    ReportCardInputs trade;
    trade.title = QStringLiteral("Trade Reports");
    trade.subtitle = QStringLiteral("Success, cancelled and deleted orders by day");
    trade.icon = QStringLiteral("bar_chart");
    trade.selectedClient = s.tradeReportClientId;
    trade.periodOptions = {QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")};
    trade.selectedPeriod = s.tradeReportPeriod;
    trade.selectedExchanges = s.tradeReportSelectedExchanges;
    // Loading is tracked per card here, apart from the page's status, so one card can reload while
    // the page stays loaded and the others keep their content.
    trade.loading = s.tradeReportsLoading;
    m_trade->setInputs(common(trade));
    m_tradeChart->setRows(s.tradeReports);

    ReportCardInputs symbol;
    symbol.title = QStringLiteral("Symbol Wise P&L");
    symbol.subtitle = QStringLiteral("Profit & loss split across top symbols");
    symbol.icon = QStringLiteral("donut_large");
    // The trade card sets no accent and keeps the default of ReportCardInputs; this card and the
    // weekly one bring their own pair.
    symbol.accent = QPair<QColor, QColor>{QColor(0x12B886), QColor(0x0F766E)};
    symbol.selectedClient = s.symbolReportClientId;
    symbol.periodOptions = {QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")};
    symbol.selectedPeriod = s.symbolReportPeriod;
    symbol.selectedExchanges = s.symbolReportSelectedExchanges;
    symbol.topOptions = {5, 10, 15};
    symbol.selectedTop = s.symbolReportTopCount;
    symbol.loading = s.symbolReportsLoading;
    m_symbol->setInputs(common(symbol));
    // The chart receives the same top count that the card shows as selected, so the two agree.
    m_symbolChart->setItems(s.symbolReports, s.symbolReportTopCount);

    ReportCardInputs weekly;
    weekly.title = QStringLiteral("Weekly Progress Report");
    weekly.subtitle = QStringLiteral("Performance trend over the selected period");
    weekly.icon = QStringLiteral("show_chart");
    weekly.accent = QPair<QColor, QColor>{QColor(0x8B7BFF), QColor(0x0FA8A0)};
    weekly.selectedClient = s.weeklyProgressClientId;
    weekly.periodOptions = {QStringLiteral("This Week"), QStringLiteral("Previous Week"), QStringLiteral("This Month"),
                            QStringLiteral("Previous Month")};
    weekly.selectedPeriod = s.weeklyProgressPeriod;
    weekly.selectedExchanges = s.weeklyProgressSelectedExchanges;
    weekly.loading = s.weeklyProgressLoading;
    m_weekly->setInputs(common(weekly));
    m_weeklyChart->setPoints(s.weeklyProgress);
}

} // namespace brakenvale
