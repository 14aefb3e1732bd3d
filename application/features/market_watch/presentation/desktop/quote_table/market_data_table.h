#pragma once

#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_columns.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace brakenvale {

class ArrangeSymbolBloc;
class MarketWatchBloc;
class SymbolFontBloc;
class ViewDataTable;

// The client's open position in one symbol, as the quote table's position marker and its
// "OPEN POSITION" column read it (the page fills these from the session's net positions).
struct QuoteTablePosition {
    QString exchange{};
    QString symbol{};
    QString symbolTitle{};
    QString displaySymbol{};
    std::optional<qint64> symbolId{};
    double netQty = 0;
    bool operator==(const QuoteTablePosition&) const = default;
};

// The page's type-ahead buffer as the table uses it: absorb the character of a key press
// (the query so far, or none when the key is not one), and empty it.
class QuoteTableTypeAhead {
public:
    virtual ~QuoteTableTypeAhead() = default;
    virtual std::optional<QString> absorbCharacter(const QKeyEvent& event) = 0;
    virtual void reset() = 0;
};

struct MarketDataTableOptions {
    // A monotonic clock in milliseconds (double clicks, flashes, throttles); a steady clock
    // when empty. Tests drive it by hand.
    std::function<qint64()> nowMs;
    // Whether the price connection is up: the bid, ask and last price cells flash only then.
    std::function<bool()> priceConnected;
    // Rows built per turn of the event loop when every row is built again (a list no longer
    // than that is built at once); 0: the table's own share.
    int rowsPerShare = 0;
};

// The market watch's live quote table: the shared data table over a keyed live list of the
// selected tab's rows, their spacer rows and, while a row is dragged, the insert gap. It
// follows the market watch state holder by itself: a change of structure (rows, selection,
// spacers, sort, grid) moves, adds or removes rows by key; live quotes repaint only the cells
// whose text changed, once per frame, never with a reset. Columns follow the arrangement
// holder, the font the font holder.
//
// It sends selection, clipboard shortcuts, grid toggle, sort, reorder and spacer moves to the
// state holder itself. Keys it leaves unhandled are ignored, so they reach its parent (the
// page's key handler). What the state holder has no event for is signalled.
class MarketDataTable : public QWidget {
    Q_OBJECT
public:
    MarketDataTable(MarketWatchBloc& marketWatch, ArrangeSymbolBloc& arrangement, SymbolFontBloc& font,
                    MarketDataTableOptions options = {}, QWidget* parent = nullptr);
    ~MarketDataTable() override;

    // The page's type-ahead buffer (not taken over); none: letters are not handled.
    void setTypeAhead(QuoteTableTypeAhead* typeAhead);
    // The client's open positions; `showPositionIndicators` in a client session.
    void setClientPositions(QList<QuoteTablePosition> positions, bool showPositionIndicators);
    // Forces the dark theme or the light one; otherwise the window's theme is followed.
    void setDark(bool dark);

    // A key the page did not handle: the type-ahead jump. False when the table has no columns
    // yet, the key has no type-ahead character or there are no rows.
    bool handleTypeAheadKey(QKeyEvent* event);
    // Scrolls the selected row into view: above the viewport its top is aligned, below it its
    // bottom; a row already in view does not scroll.
    void scrollToSelectedItem();

    // The row ids in display order (the state holder's order or the sort in force).
    QStringList displayOrderIds() const;
    const QList<ColumnItem>& visibleColumns() const;
    QFont cellFont() const;
    double rowHeight() const;
    int selectedSubIndex() const;
    ViewDataTable& table();

Q_SIGNALS:
    // A double click on an instrument row.
    void itemDoubleTapped(const MarketItem& item);
    // A right click on a row, before that row is selected, or the menu key (Shift+F10) on the
    // selected row (`fromKeys`): the page opens its menu there.
    void contextMenuRequested(const QPoint& globalPos, bool fromKeys);
    // Ctrl+V.
    void pasteRequested();
    // The list was scrolled near its end while more pages exist (at most one per 250 ms).
    void loadMoreRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace brakenvale
