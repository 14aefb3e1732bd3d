#pragma once

#include "features/positions/presentation/net_position_footer_figures.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace brakenvale {

// One statistic of the margin footer.
struct NetPositionMarginStat {
    QString label{};
    QString value{};
    bool clickable = false;
    bool operator==(const NetPositionMarginStat&) const = default;
};

// The account statistics under the net positions table: for a client fixed-width boxes (label
// over value) in the order Equity, Credit, Used Margin, Financed, CF Margin, Free Margin, Margin
// (each optional one only when given), else one inline line of Equity, Credit, Used Margin and
// Financed. Painted at its own size: where the footer is narrower, the boxes go on to a second row
// (the bar grows in height), so the text never shrinks below the theme's size.
// A click on a clickable used margin reports `usedMarginClicked`; so does Space or Enter while
// the bar holds the keyboard, which Tab brings to it only while the used margin is clickable
// (it wears the focus ring round that box).
class NetPositionMarginFooterBar final : public QWidget {
    Q_OBJECT
public:
    explicit NetPositionMarginFooterBar(QWidget* parent = nullptr);

    void setFigures(bool clientLayout, const NetPositionMarginFigures& figures);
    bool clientLayout() const { return m_client; }
    const QList<NetPositionMarginStat>& stats() const { return m_stats; }
    // Where statistic `index` is drawn, in this widget's coordinates.
    QRectF statRect(int index) const;

    static int clientStatWidth() { return 120; }
    static int clientFooterWidth(bool cfMargin, bool financed, bool margin, bool freeMargin);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void usedMarginClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QList<QRectF> naturalRects() const;
    // The boxes laid out in rows of at most `width`, each row right-aligned.
    QList<QRectF> laidRects(int width) const;
    QSize naturalSize() const;
    int clickableAt(const QPointF& point) const;

    bool m_client = false;
    QList<NetPositionMarginStat> m_stats;
};

// The page's footer: the bulk action buttons at their full size on the left and, right-aligned,
// the margin statistics, in more rows when they do not fit beside the buttons, so that no button
// is ever squeezed or cut and no figure shrinks at the narrowest window the shell allows.
class NetPositionFooterBar final : public QWidget {
public:
    explicit NetPositionFooterBar(QWidget* parent = nullptr);
    void addButton(QWidget* button);
    NetPositionMarginFooterBar* stats() const { return m_stats; }

private:
    QHBoxLayout* m_buttonRow = nullptr;
    NetPositionMarginFooterBar* m_stats = nullptr;
};

} // namespace brakenvale
