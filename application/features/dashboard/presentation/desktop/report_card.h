#pragma once

#include "core/widgets/desktop/common/app_dropdown.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QStackedWidget;
class QVariantAnimation;
class QHBoxLayout;

namespace brakenvale {

struct DashboardColors;

class DashboardTween;

// The dashboard card surface: corner radius 20, a 1-pixel border (the glow at 45% while
// hovered), a soft shadow 8 below.
void paintDashboardCardDecoration(QPainter& painter, const QRectF& box, const DashboardColors& colors,
                                  std::optional<QColor> glow = {}, bool hovered = false);

// One chip per exchange name, flowing onto further lines 6 apart; a tap reports the name. One Tab
// stop for all the chips: the arrows move the keyboard's chip (ringed while Tab brought the
// keyboard here), and Space or Enter reports its name as a tap does.
class ExchangeChips : public QWidget {
    Q_OBJECT
public:
    explicit ExchangeChips(QWidget* parent = nullptr);
    void setChips(QStringList names, QStringList selected);
    const QStringList& names() const { return m_names; }
    bool isSelected(const QString& name) const { return m_selected.contains(name); }
    // The chips' boxes at `width`.
    QList<QRectF> chipRects(int width) const;
    // 0 to 1 while the marks of newly selected chips grow in (200 ms).
    double markGrowth() const;
    void finishAnimations();
    // The chip the keyboard is on (the first until an arrow moves it).
    int keyboardChip() const { return m_keyChip; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void toggled(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QStringList m_names;
    QStringList m_selected;
    QStringList m_growing;
    int m_hovered = -1;
    int m_keyChip = 0;
    DashboardTween* m_mark;
};

// What a report card shows and whom it tells; rebuilt by the page on every state.
struct ReportCardInputs {
    QString title{};
    QString subtitle{};
    QString icon{}; // a glyph name
    std::optional<QPair<QColor, QColor>> accent{};
    QStringList clientNames{};
    QHash<QString, qint64> profileIdByUserName{};
    std::optional<QString> selectedClient{};
    QStringList periodOptions{};
    QString selectedPeriod{};
    QStringList exchangeNames{};
    QStringList selectedExchanges{};
    QList<int> topOptions{}; // empty: no "Top" choice
    std::optional<int> selectedTop{};
    std::optional<QString> role{};
    bool loading = false;
};
struct ReportCardCallbacks {
    using Choice = std::function<void(std::optional<QString>)>;
    std::function<void(std::optional<QString> client, std::optional<qint64> profileId)> onClientChanged;
    Choice onPeriodChanged{};
    std::function<void(const QString& exchange)> onExchangeToggled;
    Choice onTopChanged{}; // none: no "Top" choice
};

// The frame of a dashboard report: header (icon tile, title, subtitle, filter toggle), a filter
// panel that starts hidden ("User", "Show" and "Top" dropdowns over the exchange chips), a
// divider and the chart area, where a loading placeholder stands in for the chart while the
// card loads. The panel follows the window's header filter switch on every later change, and
// the card's own toggle; the switch is not read when the card is made.
class ReportCard : public QWidget {
    Q_OBJECT
public:
    ReportCard(ReportCardInputs inputs, ReportCardCallbacks callbacks, QWidget* chart, QWidget* parent = nullptr);

    void setInputs(ReportCardInputs inputs);
    const ReportCardInputs& inputs() const { return m_in; }

    bool filtersShown() const { return m_filtersShown; }
    void toggleFilters() { setFiltersShown(!m_filtersShown); }
    // The "User" choice is left out for clients.
    bool userChoiceShown() const;
    AppDropdown* userDropdown() const { return m_user; }
    AppDropdown* periodDropdown() const { return m_period; }
    AppDropdown* topDropdown() const { return m_top; }
    ExchangeChips* chips() const { return m_chips; }
    QWidget* filterPanel() const { return m_panel; }
    QWidget* filterToggle() const { return m_toggle; }
    bool chartShown() const;
    // 0 to 1 as the panel slides in (280 ms), and the hover's strength (250 ms).
    double panelSlide() const;
    double hoverStrength() const;
    // Ends the chart's fade-in, the panel's slide and the hover at once.
    void finishAnimations();
    // What choosing `value` in the "User" dropdown sends.
    static std::pair<std::optional<QString>, std::optional<qint64>>
    clientChoice(const QString& value, const QHash<QString, qint64>& profileIdByUserName);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFiltersShown(bool shown);
    void applyPanelSlide();
    void rebuildDropdowns();
    using ChoiceCallback = ReportCardCallbacks::Choice;
    // A "Show"/"Top" style choice added to the dropdown row, telling `callback` of a non-empty pick.
    AppDropdown* addChoiceDropdown(const QString& label, const char* objectName, const QColor& labelColor,
                                   ChoiceCallback ReportCardCallbacks::*callback);
    QPair<QColor, QColor> accent() const;

    ReportCardInputs m_in;
    ReportCardCallbacks m_callbacks;
    bool m_filtersShown = false;
    bool m_hovered = false;
    QWidget* m_toggle;
    QWidget* m_panel;     // clips the sliding body
    QWidget* m_panelBody; // the dropdowns over the chips
    DashboardTween* m_slide;
    DashboardTween* m_hover;
    QGraphicsOpacityEffect* m_panelFade = nullptr;
    QHBoxLayout* m_dropdownRow;
    QPointer<AppDropdown> m_user;
    QPointer<AppDropdown> m_period;
    QPointer<AppDropdown> m_top;
    ExchangeChips* m_chips;
    QStackedWidget* m_area;
    QWidget* m_loader;
    QWidget* m_chart;
    QVariantAnimation* m_fade;
    QGraphicsOpacityEffect* m_fadeEffect = nullptr;
    QMetaObject::Connection m_switch;
    std::optional<QString> m_dropdownRole;
};

} // namespace brakenvale
