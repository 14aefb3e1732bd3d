#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"

#include "core/widgets/desktop/table/view_data_table.h"
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"
#include "features/market_watch/presentation/desktop/quote_table/symbol_font_bloc.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace brakenvale {

struct MarketDataTable::Impl {
    MarketWatchBloc& bloc;
    ArrangeSymbolBloc& arrangement;
    SymbolFontBloc& font;
    MarketDataTableOptions options;
    ViewDataTable* table = nullptr;
    QList<ColumnItem> visible;
};

MarketDataTable::MarketDataTable(MarketWatchBloc& marketWatch, ArrangeSymbolBloc& arrangement, SymbolFontBloc& font,
                                 MarketDataTableOptions options, QWidget* parent)
    : QWidget(parent), d(new Impl{marketWatch, arrangement, font, std::move(options)}) {
    d->table = new ViewDataTable(ViewDataTableOptions{}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->table);
}

MarketDataTable::~MarketDataTable() = default;

void MarketDataTable::setTypeAhead(QuoteTableTypeAhead*) {}
void MarketDataTable::setClientPositions(QList<QuoteTablePosition>, bool) {}
void MarketDataTable::setDark(bool dark) {
    d->table->setDark(dark);
}
bool MarketDataTable::handleTypeAheadKey(QKeyEvent*) {
    return false;
}
void MarketDataTable::scrollToSelectedItem() {}
QStringList MarketDataTable::displayOrderIds() const {
    return {};
}
const QList<ColumnItem>& MarketDataTable::visibleColumns() const {
    return d->visible;
}
QFont MarketDataTable::cellFont() const {
    return font();
}
double MarketDataTable::rowHeight() const {
    return 32;
}
int MarketDataTable::selectedSubIndex() const {
    return 0;
}
ViewDataTable& MarketDataTable::table() {
    return *d->table;
}
void MarketDataTable::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
}
bool MarketDataTable::eventFilter(QObject* watched, QEvent* event) {
    return QWidget::eventFilter(watched, event);
}

} // namespace brakenvale
