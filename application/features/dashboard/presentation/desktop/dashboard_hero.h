#pragma once

#include "features/dashboard/presentation/dashboard_bloc.h"

#include <QColor>
#include <QDateTime>
#include <QWidget>

#include <functional>

class QTimer;
class QVariantAnimation;

namespace brakenvale {

class ThemePalette;

class DashboardTween;

// One key figure of the hero.
struct DashboardKpi {
    QString title{};
    double value = 0;
    QString icon{};                   // a glyph name
    QPair<QColor, QColor> gradient{}; // the second is the figure's accent
    int decimals = 0;
    bool signedFigure = false;
    bool operator==(const DashboardKpi&) const = default;
};

// The four figures of a loaded dashboard, following the cards they are computed from.
QList<DashboardKpi> dashboardKpis(const DashboardState& state, const ThemePalette& palette);

// A key figure tile, 168 wide: the title in capitals, the value counting to its figure and a thin
// bar growing along the bottom.
class DashboardKpiTile : public QWidget {
    Q_OBJECT
public:
    DashboardKpiTile(int position, QWidget* parent = nullptr);
    void setKpi(const DashboardKpi& kpi);
    const DashboardKpi& kpi() const { return m_kpi; }
    // The value as it reads once counted.
    QString valueText() const;
    // The colour the value is drawn in: the accent for signed figures, else the text colour.
    QColor valueColor() const;
    void finishAnimations();
    // 0 to 1 as the hover raises the tile by 3 (220 ms).
    double lift() const;
    // The value as it is drawn now, while it counts.
    double shownValue() const { return m_shown; }
    QSize sizeHint() const override { return {168, 78}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int m_position;
    DashboardKpi m_kpi;
    double m_shown = 0;
    double m_bar = 0;
    bool m_hovered = false;
    bool m_hasKpi = false;
    QVariantAnimation* m_count;
    QVariantAnimation* m_grow;
    DashboardTween* m_lift;
};

// The hero panel: the title block with its greeting and date from the injected clock, and the
// key figure tiles, in one row beside the title above 900 wide, else wrapped under it.
class DashboardHero : public QWidget {
    Q_OBJECT
public:
    DashboardHero(std::function<QDateTime()> now, QWidget* parent = nullptr);
    // None: the title block only (the loading layout).
    void setKpis(std::optional<QList<DashboardKpi>> kpis);
    QList<DashboardKpiTile*> tiles() const { return m_tiles; }
    bool tilesInOneRow() const { return width() > 900; }
    QString greetingLine() const;
    // The height the hero needs at `width`.
    int heightFor(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();
    std::function<QDateTime()> m_now;
    QList<DashboardKpiTile*> m_tiles;
    QTimer* m_pulse;
    double m_pulsePhase = 0;
};

} // namespace brakenvale
