#pragma once

#include "features/dashboard/presentation/dashboard_bloc.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace brakenvale {

class DashboardHero;
class ReportCard;
class TradeReportsChart;
class SymbolWiseChart;
class WeeklyProgressChart;

// The skeleton of a whole report card while the dashboard loads.
class DashboardReportCardLoader : public QWidget {
    Q_OBJECT
public:
    explicit DashboardReportCardLoader(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The dashboard's body behind "/dashboard": the hero with the greeting and four key figures and
// the three report cards, rendering the window's `DashboardBloc` and sending it the cards'
// filter events. Every showing sends a load, so each visit starts from the default filters.
class DashboardPage : public QWidget {
    Q_OBJECT
public:
    struct Context {
        // The signed-in role text: none unless signed in, "" without a role record.
        std::function<std::optional<QString>()> role;
        // The local time, for the greeting and the date line.
        std::function<QDateTime()> now;
    };

    DashboardPage(DashboardBloc* bloc, Context context, QWidget* parent = nullptr);

    DashboardHero* hero() const { return m_hero; }
    ReportCard* tradeCard() const { return m_trade; }
    ReportCard* symbolCard() const { return m_symbol; }
    ReportCard* weeklyCard() const { return m_weekly; }
    QLabel* errorView() const { return m_error; }
    bool cardsSideBySide() const { return m_sideBySide; }
    // Lays the blocks out for a body of `width` x `height`.
    void layoutFor(int width, int height);
    // Jumps every chart and figure animation to its end.
    void finishAnimations();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    int bodyWidth() const;
    void buildCards(const DashboardState& s);
    void updateCards(const DashboardState& s);

    QPointer<DashboardBloc> m_bloc;
    Context m_context;
    QScrollArea* m_scroll;
    QWidget* m_content;
    DashboardHero* m_hero;
    QWidget* m_errorPanel;
    QLabel* m_error;
    QList<DashboardReportCardLoader*> m_loaders;
    ReportCard* m_trade = nullptr;
    ReportCard* m_symbol = nullptr;
    ReportCard* m_weekly = nullptr;
    TradeReportsChart* m_tradeChart = nullptr;
    SymbolWiseChart* m_symbolChart = nullptr;
    WeeklyProgressChart* m_weeklyChart = nullptr;
    bool m_sideBySide = false;
};

} // namespace brakenvale
