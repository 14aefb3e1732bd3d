#include "features/market_watch/presentation/desktop/quote_table/market_data_table_impl.h"

namespace brakenvale {

// ----- columns and row heights ------------------------------------------------------------------

QList<ViewTableColumn> MarketDataTable::Impl::tableColumns() const {
    QList<ViewTableColumn> out;
    for (const ShownColumn& c : shownColumns) {
        const QuoteColumnDescription* d = c.description;
        ViewTableColumn v;
        v.id = c.id;
        v.label = d ? QString(d->label) : QString();
        v.numeric = d && d->numeric;
        v.noCellPadding = true;
        if (const auto fit = fitWidths.constFind(c.id); fit != fitWidths.constEnd())
            v.width = *fit;
        else
            v.width = d ? std::max(d->minWidth, d->width * fontSize / 13.0) : 60;
        out.push_back(v);
    }
    return out;
}

size_t MarketDataTable::Impl::fitKey() const {
    const bool indicators = showPositionIndicators && !positions.isEmpty();
    size_t h = qHashMulti(0, look->cellFont.families().value(0), fontSize, look->cellFont.weight(), indicators,
                          order.symbolTitlesId());
    for (const ShownColumn& c : shownColumns)
        if (c.description && c.description->fitsToContent)
            h = qHashMulti(h, c.id);
    return h;
}

MarketDataTable::Impl::FitProgress MarketDataTable::Impl::fitStart() const {
    FitProgress fit;
    fit.key = fitKey();
    const QFont header = TableTextStyleHelper::getTextStyle(look->cellFont.families().value(0), 500, 11);
    for (const ShownColumn& c : shownColumns) {
        if (!c.description || !c.description->fitsToContent)
            continue;
        const bool isExchange = c.description->kind == QuoteCellKind::exchange;
        fit.columns.push_back(c);
        fit.widths.push_back(TableColumnContentFit::measureTextWidth(QString(c.description->label).toUpper(), header) +
                             4 + 12 + (isExchange ? 8 : 10) + 8);
        fit.seen.emplace_back().reserve(state.filteredItems.size()); // grown once, not in a share
    }
    return fit;
}

void MarketDataTable::Impl::fitRows(FitProgress& fit, const QList<MarketItem>& items, qsizetype from,
                                    qsizetype to) const {
    const bool indicators = showPositionIndicators && !positions.isEmpty();
    for (std::size_t i = 0; i < fit.columns.size(); ++i) {
        const bool isExchange = fit.columns[i].description->kind == QuoteCellKind::exchange;
        const double extra =
            isExchange ? 8 + 1.1 * fontSize + 3 + 2 + 8 : 10 + (indicators ? 4 + 1.1 * fontSize : 0) + 2 + 8;
        QSet<QString>& seen = fit.seen[i];
        double& width = fit.widths[i];
        for (qsizetype r = from; r < to; ++r) {
            const MarketItem& item = items[r];
            const QString text = isExchange ? item.exchange : order.displaySymbol(item);
            const qsizetype before = seen.size();
            seen.insert(text);
            if (seen.size() != before)
                width = std::max(width, TableColumnContentFit::measureTextWidth(text, look->cellFont) + extra);
        }
    }
}

void MarketDataTable::Impl::fitEnd(const FitProgress& fit, const QList<MarketItem>& items) {
    QHash<QString, double> out;
    for (std::size_t i = 0; i < fit.columns.size(); ++i)
        out.insert(fit.columns[i].id, std::max(fit.widths[i], fontSize / 13.0 * fit.columns[i].description->width));
    fitWidths = out;
    fitHash = fit.key;
    letGoOffThreadIfLong(fittedRows, std::size_t(fittedRows.size()));
    fittedRows = items;
}

void MarketDataTable::Impl::computeFitWidths() {
    // The same rows fitted with the same font, columns and titles keep their widths.
    if (fitHash && *fitHash == fitKey() && fittedRows.isSharedWith(state.filteredItems))
        return;
    FitProgress fit = fitStart();
    fitRows(fit, state.filteredItems, 0, state.filteredItems.size());
    fitEnd(fit, state.filteredItems);
}

void MarketDataTable::Impl::applyColumns(bool force) {
    const auto& arranged = arrangement.state().columns;
    const QList<ColumnItem>& columns = arranged.isEmpty() ? TableColumnHelper::defaultColumns() : arranged;
    QList<ColumnItem> next = TableColumnHelper::resolveVisibleColumns(columns, showPositionIndicators);
    if (next.isEmpty())
        next = TableColumnHelper::resolveVisibleColumns(TableColumnHelper::defaultColumns(), showPositionIndicators);
    QStringList ids;
    for (const auto& c : next)
        ids << c.id;
    const QString key = ids.join(QLatin1Char('-')) + QLatin1Char('-') + QString::number(arrangement.state().resetCount);
    QStringList before;
    for (const auto& c : std::as_const(visible))
        before << c.id;
    QStringList sortedBefore = before, sortedNow = ids;
    sortedBefore.sort();
    sortedNow.sort();
    const bool sameSet = sortedBefore == sortedNow;
    const bool reset = arrangement.state().resetCount != resetCount;
    if (!force && key == columnsKey)
        return;
    visible = next;
    columnsKey = key;
    resetCount = arrangement.state().resetCount;
    look->lastColumn = int(visible.size()) - 1;
    flashColumns = quoteFlashColumns(visible);
    columnIndex.clear();
    shownColumns.clear();
    for (int i = 0; i < visible.size(); ++i) {
        columnIndex.insert(visible[i].id, i);
        shownColumns.push_back({visible[i].id, findQuoteColumn(visible[i].id)});
    }
    computeFitWidths();
    table->setColumns(tableColumns());
    // Widths the user dragged go with a new set of columns or a reset of the sizes; a move of
    // a column keeps them.
    if (!sameSet || reset)
        table->resetColumnWidths();
}

void MarketDataTable::Impl::onFont() {
    const auto& f = fontBloc.state();
    const QString family = f.selectedFontFamily.isEmpty() ? QStringLiteral("Airal") : f.selectedFontFamily;
    fontSize = f.selectedFontSize >= 1 ? f.selectedFontSize : 16;
    const int weight = TableTextStyleHelper::getFontWeight(f.selectedFontStyle);
    look->cellFont = TableTextStyleHelper::getTextStyle(family, weight, fontSize);
    look->markerFont = TableTextStyleHelper::getTextStyle(family, 900, 1.1 * fontSize);
    look->fontSize = fontSize;
    rowHeight = std::clamp(fontSize * 2, 32.0, 48.0);
    table->view().verticalHeader()->setDefaultSectionSize(int(std::lround(rowHeight)));
    applyRowHeights(true);
    fitHash.reset();
    applyColumns(true);
    table->view().viewport()->update();
}

void MarketDataTable::Impl::applyRowHeights(bool all) {
    // Without a drag every row has the default height: no row is visited.
    const bool folding = drag.active() && drag.draggingSlot() == 0;
    if (!all && !folding && !rowsFolded)
        return;
    rowsFolded = folding;
    auto* header = table->view().verticalHeader();
    const int h = int(std::lround(rowHeight));
    for (int r = 0; r < table->model().rowCount(); ++r) {
        const QuoteRow& row = rows->row(table->model().sourceRow(r));
        int want = h;
        if (row.kind == QuoteRowKind::gap)
            want = h;
        else if (drag.active() && drag.draggingSlot() == 0 && row.kind == QuoteRowKind::instrument &&
                 row.owner == drag.draggingId())
            want = 1; // the dragged row folds away; it keeps its place and key
        if (header->sectionSize(r) != want)
            header->resizeSection(r, want);
    }
}

} // namespace brakenvale
