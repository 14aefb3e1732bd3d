#pragma once

#include "core/themes/box_shadow.h"
#include "core/themes/theme_palette.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace brakenvale {

enum class CardLoaderStyle { card, table };

struct CardLoaderOptions {
    int itemCount = 5;                     // rows or cards; below 1 counts as 1
    std::optional<QMarginsF> padding = std::nullopt; // table: none by default; cards: 8 all round
    CardLoaderStyle style = CardLoaderStyle::card;
    bool forceDark = false;                // else the window's theme decides
    bool fitToHeight = false;              // cards only: as many cards as the height takes
};

// The colours of the skeleton in one theme.
struct LoaderColors {
    QColor surface{};
    QColor headerFill{};
    QColor border{};
    QColor rowBar{};
    QColor headerBar{};
    Shadow shadow{};

    static LoaderColors forTheme(bool dark);
    static LoaderColors forTheme(const ThemePalette& palette);
    bool operator==(const LoaderColors&) const = default;
};

// One rounded bar of the skeleton.
struct LoaderBar {
    QRectF rect{};
    double radius = 5;
    QColor color{};
};

// One row of the table skeleton: its box inside the card, whether a border runs under it, and
// its bars in the row's own coordinates.
struct LoaderRow {
    QRectF box{};
    bool bottomBorder = true;
    QList<LoaderBar> bars{};
};

// The skeleton shown while a list or table loads: grey bars in the shape of a table (a header
// and rows) or of a list of cards, pulsing as one layer from 0.55 to full opacity and back.
class CardLoaderList : public QWidget {
    Q_OBJECT

public:
    explicit CardLoaderList(const CardLoaderOptions& options = {}, QWidget* parent = nullptr);

    // Cards that fit `available` (none: unbounded), between 1 and `itemCount`. `hf` is the
    // window's height factor.
    static int itemCountForHeight(std::optional<double> available, int itemCount, double hf = 1);

    // The layouts, in the coordinates of a header, row or card slot `width` wide.
    static QList<LoaderBar> headerBars(double width, const LoaderColors& colors, double hf = 1);
    static QList<LoaderBar> rowBars(int index, double width, const LoaderColors& colors, double hf = 1);
    static QList<LoaderRow> tableRows(int count, double width, const LoaderColors& colors, double hf = 1);
    static QRectF cardTile(double width, double hf = 1);
    static QList<LoaderBar> cardBars(double width, const LoaderColors& colors, double hf = 1);

    // The theme the skeleton is drawn in: dark when forced, else the window's.
    ThemePalette themePalette() const;
    int itemCount() const { return m_options.itemCount; }
    const CardLoaderOptions& options() const { return m_options; }
    // The cards drawn now (the item count, or what the height takes when fitting).
    int cardCount() const;
    double pulseOpacity() const { return m_opacity; }
    const QVariantAnimation* pulse() const { return m_pulse; }
    // How many times the skeleton was drawn afresh (once per size and theme, not per pulse frame).
    int layerDraws() const;

    // The window's height factor (1 in windows at least 700 high).
    double heightFactor() const;
    QMarginsF effectivePadding() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CardLoaderOptions m_options;
    QWidget* m_canvas = nullptr;
    QVariantAnimation* m_pulse = nullptr;
    double m_opacity = 0.55;
};

} // namespace brakenvale
