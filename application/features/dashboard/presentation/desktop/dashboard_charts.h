#pragma once

#include "features/dashboard/domain/dashboard_types.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace brakenvale {

class DashboardTween;

// The base of the dashboard's painted charts: a growth progress from 0 to 1 (out-cubic) that
// replays only when the values change (keyed on their hash), and a hovered index.
class DashboardChartBase : public QWidget {
    Q_OBJECT
public:
    // `hoverMs`: how long the hovered item's marks (tooltip, row backing, label) take to fade in.
    DashboardChartBase(int growthMs, int hoverMs, QWidget* parent = nullptr);
    double progress() const { return m_progress; }
    int hovered() const { return m_hovered; }
    // 0 to 1 while the marks of the hovered item fade in.
    double hoverFade() const;
    // Jumps every running animation to its end (tests and screenshots).
    void finishAnimations();

protected:
    // Starts the growth again when `key` differs from the last one.
    void regrow(size_t key);
    void setHovered(int index);
    void leaveEvent(QEvent* event) override;
    // A count that runs from the shown value to each new target; finished with the chart's others.
    DashboardTween* addTween(int durationMs);

private:
    QVariantAnimation* m_growth;
    DashboardTween* m_hoverFade;
    QList<DashboardTween*> m_tweens;
    double m_progress = 1;
    std::optional<size_t> m_key;
    int m_hovered = -1;
};

// Groups of three bars (deleted, cancelled, success) per bucket under a legend of totals.
class TradeReportsChart : public DashboardChartBase {
    Q_OBJECT
public:
    explicit TradeReportsChart(QWidget* parent = nullptr);
    void setRows(QList<TradeReportData> rows);
    const QList<TradeReportData>& rows() const { return m_rows; }
    // The legend totals as shown (Success, Cancelled, Deleted).
    QList<double> shownTotals() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QList<TradeReportData> m_rows;
    int m_rod = -1;
    DashboardTween* m_totals[3];
};

// One smooth line with a shaded area under three figures (total, peak, average).
class WeeklyProgressChart : public DashboardChartBase {
    Q_OBJECT
public:
    explicit WeeklyProgressChart(QWidget* parent = nullptr);
    void setPoints(QList<WeeklyProgressData> points);
    // The figures as shown (total, peak, average).
    QList<double> shownFigures() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF plotRect() const;
    QList<WeeklyProgressData> m_points;
    DashboardTween* m_figures[3];
};

// A donut of the symbols' shares beside (or above) their ranked list; hovering a row singles its
// slice out. A new list clears the hover and replays the intro.
class SymbolWiseChart : public DashboardChartBase {
    Q_OBJECT
public:
    explicit SymbolWiseChart(QWidget* parent = nullptr);
    void setItems(QList<SymbolReportData> items, int topCount);
    QList<SymbolReportData> shownItems() const;
    bool sideBySide() const { return width() > 420; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF donutRect() const;
    QRectF listRect() const;
    double listRowHeight() const;
    void wheelEvent(QWheelEvent* event) override;
    QList<SymbolReportData> m_items;
    double m_listOffset = 0;
    int m_topCount = 10;
    quint64 m_generation = 0;
};

} // namespace brakenvale
