#pragma once

#include "core/widgets/desktop/table/view_data_table.h"

#include <QString>

#include <optional>

namespace brakenvale {

class BookFilterOptions;

// A column of the profit-and-loss tables; a text column is left-aligned.
ViewTableColumn pnlColumn(const char* id, const char* label, double width, bool numeric);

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

} // namespace brakenvale
