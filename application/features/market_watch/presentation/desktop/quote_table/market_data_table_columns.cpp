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
    // The fitted columns by their ids alone, in any order: a column moved keeps every width.
    size_t columns = 0;
    for (const ShownColumn& c : shownColumns)
        if (c.description && c.description->fitsToContent)
            columns += qHash(c.id, 0x9e3779b9);
    return qHashMulti(h, columns);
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
    if (fitHolds(state.filteredItems))
        return;
    FitProgress fit = fitStart();
    fitRows(fit, state.filteredItems, 0, state.filteredItems.size());
    fitEnd(fit, state.filteredItems);
}

void MarketDataTable::Impl::refitColumns() {
    if (fitHolds(state.filteredItems)) {
        pendingFit.reset();
        return;
    }
    if (state.filteredItems.size() <= rowsPerShare()) {
        pendingFit.reset();
        computeFitWidths();
        return;
    }
    const size_t key = fitKey();
    if (pending && pending->fit && pending->fit->key == key && pending->items.isSharedWith(state.filteredItems))
        return; // the build under way measures these rows with this font, columns and titles
    if (pendingFit && pendingFit->fit.key == key && pendingFit->items.isSharedWith(state.filteredItems))
        return;
    PendingFit& f = pendingFit.emplace();
    f.generation = ++fitGeneration;
    f.fit = fitStart();
    f.items = state.filteredItems;
    fitOnNextTurn();
}

void MarketDataTable::Impl::fitOnNextTurn() {
    onNextTurn(&Impl::pendingFit, &Impl::continueFit);
}

void MarketDataTable::Impl::continueFit() {
    PendingFit& f = *pendingFit;
    if (fitHolds(f.items)) {
        pendingFit.reset(); // a build fitted them meanwhile
        return;
    }
    // As a share of the build: so many rows, and no more than its time.
    QElapsedTimer clock;
    clock.start();
    const qsizetype end = std::min(f.items.size(), f.next + rowsPerShare());
    while (f.next < end && clock.nsecsElapsed() <= kShareBudgetNs) {
        const qsizetype to = std::min(end, f.next + 64);
        fitRows(f.fit, f.items, f.next, to);
        f.next = to;
    }
    if (f.next < f.items.size())
        return fitOnNextTurn();
    PendingFit done = std::move(f);
    pendingFit.reset();
    letGoOffThreadIfLong(done.fit.seen, std::size_t(done.items.size()));
    if (done.fit.key != fitKey() || !done.items.isSharedWith(state.filteredItems)) {
        refitColumns(); // the font, columns, titles or rows changed meanwhile
        return;
    }
    const auto was = fitWidths;
    fitEnd(done.fit, done.items);
    if (was != fitWidths)
        table->setColumns(tableColumns());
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
    refitColumns();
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
    // The header gives every row the new default height, the folded one too; the dragged row
    // folds again alone, with no row visited.
    table->view().verticalHeader()->setDefaultSectionSize(int(std::lround(rowHeight)));
    foldedAt = -1;
    foldedKey.clear();
    rowsFolded = true;
    applyRowHeights();
    fitHash.reset();
    applyColumns(true);
    table->view().viewport()->update();
}

void MarketDataTable::Impl::applyRowHeights() {
    // Without a drag every row has the default height: no row is visited.
    const bool folding = drag.active() && drag.draggingSlot() == 0;
    if (!folding && !rowsFolded)
        return;
    rowsFolded = folding;
    auto* header = table->view().verticalHeader();
    const int h = int(std::lround(rowHeight));
    // The dragged row folds away (it keeps its place and key). The row folded before is unfolded
    // where it stands now and at the place it had, whether or not the header moved its height
    // with it as rows came, went or moved; no other row is visited.
    const QString foldKey = folding ? QuoteRow::instrumentKey(drag.draggingId()) : QString();
    const int fold = folding ? table->model().displayRowOfKey(foldKey) : -1;
    const auto unfold = [&](int r) {
        if (r >= 0 && r < header->count() && r != fold && header->sectionSize(r) != h)
            header->resizeSection(r, h);
    };
    unfold(foldedAt);
    if (!foldedKey.isEmpty())
        unfold(table->model().displayRowOfKey(foldedKey));
    if (fold >= 0 && header->sectionSize(fold) != 1)
        header->resizeSection(fold, 1);
    foldedAt = fold;
    foldedKey = foldKey;
}

} // namespace brakenvale
