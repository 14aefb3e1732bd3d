#pragma once

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/screens/report_live_figures.h"
#include "core/widgets/desktop/screens/screen_filters.h"
#include "core/widgets/desktop/table/view_data_table.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brakenvale {

class BookFilterOptions;

// A column of the profit-and-loss tables; a text column is left-aligned.
ViewTableColumn pnlColumn(const char* id, const char* label, double width, bool numeric);

// The colour of a visual role in the theme a table is shown in, for the cells its column
// description builds; none (no colour of its own) off screen.
using PnlTone = std::function<std::optional<QColor>(VisualRole)>;
// The roles' colours in the palette of the view a report's state holds (`view`, a QPointer)
// while both live.
template <class State>
PnlTone pnlToneOfView(std::weak_ptr<State> weak) {
    return [weak](VisualRole role) -> std::optional<QColor> {
        const std::shared_ptr<State> s = weak.lock();
        if (!s || !s->view)
            return std::nullopt;
        return ThemePalette::of(s->view.data()).role(role);
    };
}

// The symbol-wise reports' filters: an exchange (with "All") and a symbol searched by name.
QList<ScreenFilterField> pnlExchangeSymbolFields();

// The profile of the user the shared filter lists under `name`: none for no name, and for a name
// it lists without a profile.
std::optional<qint64> pnlChosenProfile(const BookFilterOptions* options, const QString& name);

// The live figures of the row whose cells are being built (its cells are built one after
// another): valid for one price book and list (the generation) and the row's key, since the
// address alone could be a new list's row at a freed place.
template <class Row, class Figures, class Key = QString>
class PnlRowFigures {
public:
    template <class Compute>
    const Figures& of(const Row& row, quint64 generation, const Key& key, Compute&& compute) {
        if (m_row != &row || m_generation != generation || m_key != key) {
            m_figures = compute();
            m_row = &row;
            m_generation = generation;
            m_key = key;
        }
        return m_figures;
    }

private:
    const Row* m_row = nullptr;
    quint64 m_generation = 0;
    Key m_key{};
    Figures m_figures{};
};

// The live reports (symbol-wise, user-wise, position summary) keep in their state the session's
// `services.common`, whether the layout is a client's (`client`) and spreads apply (`spread`),
// the quote book their figures read (`book`) and the `generation` cached figures are valid for.

// What the session tells a live report once, as it opens, with the quotes of now.
template <class State>
void pnlReadSession(State& state) {
    const QString role = state.services.common.role ? state.services.common.role() : QString();
    state.client = role.toLower() == u"client";
    state.spread = state.services.common.spreadAware && state.services.common.spreadAware();
    if (state.services.common.quotes)
        state.book = state.services.common.quotes();
}

// The quotes taken again, for rows newly shown or prices moved: every figure of the old book is void.
template <class State>
void pnlRetakeQuotes(State& state) {
    ++state.generation;
    if (state.services.common.quotes)
        state.book = state.services.common.quotes();
}

// An export prices its rows at the quotes of its start; without quotes it keeps the book shown.
template <class State>
std::function<void()> pnlRetakeQuotesOnExport(std::weak_ptr<State> weak) {
    return [weak] {
        if (std::shared_ptr<State> s = weak.lock(); s && s->services.common.quotes)
            pnlRetakeQuotes(*s);
    };
}

// A live report's view holds its rows' quotes through live figures of its own, kept in its state
// beside the view: `moved` runs on every change of a quote held.
template <class State, class View, class Moved>
void pnlHoldQuotes(State& state, View* view, ReportLiveQuotes quotes, Moved moved) {
    state.view = view;
    state.live = new ReportLiveFigures(std::move(quotes), view);
    QObject::connect(state.live, &ReportLiveFigures::heldQuotesChanged, view, std::move(moved));
}

} // namespace brakenvale
