#pragma once

#include "core/state/bloc.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_columns.h"

#include <QList>

namespace brakenvale {

// The quote table's working column arrangement. `resetCount` grows with every reset of the
// columns or of their sizes; the table drops widths the user dragged whenever it changes.
struct ArrangeSymbolState {
    QList<ColumnItem> columns{}; // empty: the default set
    bool isSaved = false;
    int resetCount = 0;
    bool operator==(const ArrangeSymbolState&) const = default;
};

struct LoadColumnsEvent {
    bool operator==(const LoadColumnsEvent&) const = default;
};
struct ToggleColumnEvent {
    QString columnId{};
    bool operator==(const ToggleColumnEvent&) const = default;
};
// `to` counts places in the list before the removal: moving down names the place after the target.
struct ReorderColumnEvent {
    int from = 0;
    int to = 0;
    bool operator==(const ReorderColumnEvent&) const = default;
};
struct SaveColumnsEvent {
    bool operator==(const SaveColumnsEvent&) const = default;
};
struct ResetColumnsEvent {
    bool operator==(const ResetColumnsEvent&) const = default;
};
struct ResetColumnSizesEvent {
    bool operator==(const ResetColumnSizesEvent&) const = default;
};

using ArrangeSymbolBlocBase = Bloc<ArrangeSymbolState, LoadColumnsEvent, ToggleColumnEvent, ReorderColumnEvent,
                                   SaveColumnsEvent, ResetColumnsEvent, ResetColumnSizesEvent>;

// One per engine (a lazy singleton of the registry). Besides its state it keeps the saved
// arrangement, in memory only: every run starts from the default columns, and the saved one
// survives signing out and in. Events are handled one at a time, in the order sent, so the
// header's reorder-then-save pair saves the moved arrangement.
class ArrangeSymbolBloc final : public ArrangeSymbolBlocBase {
public:
    explicit ArrangeSymbolBloc(QObject* parent = nullptr);

    const QList<ColumnItem>& savedColumns() const { return m_saved; }

private:
    QList<ColumnItem> m_saved;
};

} // namespace brakenvale
