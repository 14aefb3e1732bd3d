/*
 * Edits a working column list held in the state and keeps a separate saved list beside it.
 * Toggling and reordering touch only the working list and clear isSaved; loading copies the saved
 * list over it, saving copies it back, and a reset replaces both. The state starts with an empty
 * list, so toggles and reorders are refused until a load, save or reset fills it.
 */
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"

namespace brakenvale {

ArrangeSymbolBloc::ArrangeSymbolBloc(QObject* parent)
    : ArrangeSymbolBlocBase(ArrangeSymbolState{}, parent), m_saved(TableColumnHelper::defaultColumns()) {
    using H = TableColumnHelper;
    on<LoadColumnsEvent>(
        [this](LoadColumnsEvent, Emitter<ArrangeSymbolState> emit) {
            // The repaired list is stored as well as shown; working changes not yet saved are
            // dropped here.
            m_saved = H::ensureRequiredColumnsVisible(H::ensureNetQtyColumn(m_saved));
            auto next = state();
            next.columns = m_saved;
            next.isSaved = false;
            emit(next);
        },
        EventRule::sequential);
    on<ToggleColumnEvent>(
        [this](ToggleColumnEvent e, Emitter<ArrangeSymbolState> emit) {
            const auto& columns = state().columns;
            const auto found =
                std::find_if(columns.begin(), columns.end(), [&](const ColumnItem& c) { return c.id == e.columnId; });
            // An unknown id is ignored, and the current visibility is passed so the helper can
            // tell hiding from showing.
            if (found == columns.end() || H::shouldBlockHide(found->id, found->isVisible))
                return;
            QList<ColumnItem> toggled;
            int visible = 0;
            for (const auto& c : columns) {
                toggled.push_back(c.id == e.columnId ? c.copyWith(std::nullopt, !c.isVisible) : c);
                visible += toggled.back().isVisible ? 1 : 0;
            }
            // Counted on the toggled copy, so a refusal leaves the state untouched.
            if (visible < H::requiredColumnCount())
                return;
            auto next = state();
            next.columns = toggled;
            next.isSaved = false;
            emit(next);
        },
        EventRule::sequential);
    on<ReorderColumnEvent>(
        [this](ReorderColumnEvent e, Emitter<ArrangeSymbolState> emit) {
            auto columns = state().columns;
            const int n = int(columns.size());
            // `to` may equal n, which means after the last column; `from` must name an existing
            // one.
            if (e.from < 0 || e.from >= n || e.to < 0 || e.to > n)
                return; // refused: the state stays as it was
            const ColumnItem moved = columns.takeAt(e.from);
            // Removal shifts later places down by one. In A, B, C, moving 0 to 2 inserts A at 1
            // and gives B, A, C; moving 2 to 0 needs no shift and gives C, A, B.
            columns.insert(e.from < e.to ? e.to - 1 : e.to, moved);
            auto next = state();
            next.columns = columns;
            next.isSaved = false;
            emit(next);
        },
        EventRule::sequential);
    on<SaveColumnsEvent>(
        [this](SaveColumnsEvent, Emitter<ArrangeSymbolState> emit) {
            // The repaired list also goes back into the state, so the table shows exactly what was
            // saved.
            m_saved = H::ensureRequiredColumnsVisible(state().columns);
            auto next = state();
            next.columns = m_saved;
            next.isSaved = true;
            emit(next);
        },
        EventRule::sequential);
    on<ResetColumnsEvent>(
        [this](ResetColumnsEvent, Emitter<ArrangeSymbolState> emit) {
            m_saved = H::defaultColumns();
            auto next = state();
            next.columns = m_saved;
            next.isSaved = true;
            // Grows even when the columns were already the defaults, so the new state still
            // differs and dragged widths are dropped.
            next.resetCount += 1;
            emit(next);
        },
        EventRule::sequential);
    // Only the counter moves: the columns, isSaved and the saved list stay as they are.
    on<ResetColumnSizesEvent>(
        [this](ResetColumnSizesEvent, Emitter<ArrangeSymbolState> emit) {
            auto next = state();
            next.resetCount += 1;
            emit(next);
        },
        EventRule::sequential);
}

} // namespace brakenvale
