/*
 * Holds the quote table's font choice as events change it. Each handler copies the current state,
 * changes its own fields and emits the copy, so fields it leaves alone carry over. The saved
 * selection lives beside the state in m_saved: saving writes it, loading reads it back, and
 * resetting returns it to the defaults.
 */
#include "features/market_watch/presentation/desktop/quote_table/symbol_font_bloc.h"

namespace brakenvale {

const QStringList& SymbolFontBloc::offeredFamilies() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid for callers.
    static const QStringList families{"Airal",      "Gilroy",      "Inter",     "Lato",    "Monrope",
                                      "Montserrat", "Nunito Sans", "Open Sans", "Poppins", "Roboto"};
    return families;
}

const QStringList& SymbolFontBloc::offeredStyles() {
    static const QStringList styles{"Thin",     "Thin Italic",     "Regular", "Regular Italic",
                                    "Semibold", "Semibold Italic", "Bold",    "Bold Italic"};
    return styles;
}

const QList<int>& SymbolFontBloc::offeredSizes() {
    static const QList<int> sizes{10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32};
    return sizes;
}

SymbolFontBloc::SymbolFontBloc(QObject* parent) : SymbolFontBlocBase(SymbolFontState{}, parent) {
    on<LoadFontSettingsEvent>(
        [this](LoadFontSettingsEvent, Emitter<SymbolFontState> emit) {
            auto next = state();
            next.fontFamilies = offeredFamilies();
            next.fontStyles = offeredStyles();
            next.fontSizes = offeredSizes();
            // Loading drops a selection that was not saved: with 16 saved and 20 merely selected,
            // the size goes back to 16.
            next.selectedFontFamily = m_saved.family;
            next.selectedFontStyle = m_saved.style;
            next.selectedFontSize = m_saved.size;
            // Cleared even though the selection now equals the saved one; only a save or a reset
            // sets this flag.
            next.isSaved = false;
            emit(next);
        },
        EventRule::sequential);
    on<SelectFontFamilyEvent>(
        [this](SelectFontFamilyEvent e, Emitter<SymbolFontState> emit) {
            auto next = state();
            next.selectedFontFamily = e.family;
            next.isSaved = false;
            emit(next);
        },
        EventRule::sequential);
    on<SelectFontStyleEvent>(
        [this](SelectFontStyleEvent e, Emitter<SymbolFontState> emit) {
            auto next = state();
            next.selectedFontStyle = e.style;
            next.isSaved = false;
            emit(next);
        },
        EventRule::sequential);
    on<SelectFontSizeEvent>(
        [this](SelectFontSizeEvent e, Emitter<SymbolFontState> emit) {
            auto next = state();
            next.selectedFontSize = e.size;
            next.isSaved = false;
            emit(next);
        },
        EventRule::sequential);
    on<SaveFontSettingsEvent>(
        [this](SaveFontSettingsEvent, Emitter<SymbolFontState> emit) {
            // Taken from the state, since the event carries no values; a later load restores this
            // selection.
            m_saved = {state().selectedFontFamily, state().selectedFontStyle, state().selectedFontSize};
            auto next = state();
            next.isSaved = true;
            emit(next);
        },
        EventRule::sequential);
    on<ResetFontSettingsEvent>(
        [this](ResetFontSettingsEvent, Emitter<SymbolFontState> emit) {
            // The saved selection is reset too, not just the shown one, so a later load cannot
            // bring the old font back. The offered lists stay as they are, empty if nothing was
            // loaded yet.
            m_saved = Selection{};
            auto next = state();
            next.selectedFontFamily = m_saved.family;
            next.selectedFontStyle = m_saved.style;
            next.selectedFontSize = m_saved.size;
            next.isSaved = true;
            emit(next);
        },
        EventRule::sequential);
}

} // namespace brakenvale
