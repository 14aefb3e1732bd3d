#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace brakenvale {
class SearchInputDebouncer;
class ViewDataTable;
} // namespace brakenvale

namespace brakenvale::exchange_settings {

class ExchangeSequenceCards;
class ExchangeSettingsBloc;
struct ExchangeSettingsState;

// The order of dragged cards and, while the save of a drop runs, the order before it.
struct DroppedOrder {
    QList<qint64> order{};
    std::optional<QList<qint64>> saved{};
    bool waiting = false;

    void sent(QList<qint64> before) {
        saved = std::move(before);
        waiting = true;
    }
    // The save's success: the order is rebuilt from the reloaded sequences. False when none ran.
    bool takeSuccess() {
        if (!waiting)
            return false;
        *this = {};
        return true;
    }
    // A failed save puts the cards back.
    void failed() {
        if (saved)
            *this = {*saved, std::nullopt, false};
    }
};

// One tab of the exchange settings page: its bar and what it lists, over the page's state holder,
// through which it reads and writes everything (no tab calls the network). The page shows each
// message once and hands it to every tab; it redraws the tab shown on every state.
class ExchangeSettingsTab : public QWidget {
    Q_OBJECT
public:
    ExchangeSettingsTab(ExchangeSettingsBloc* bloc, QWidget* parent);
    ~ExchangeSettingsTab() override;

    // The tab was chosen: it reads what it lists, with nothing ticked or typed.
    virtual void enter() {}
    // The tab was left: nothing ticked, typed or held on it travels with a later save.
    virtual void leave() {}
    virtual void render() = 0;
    // A new success message that this tab answers itself, without a toast (the save of a drop).
    virtual bool takesSuccessQuietly() { return false; }
    // A new success (toasted) or failure message; `shown` tells whether this tab is the one shown.
    virtual void succeeded(const ExchangeSettingsState&, bool) {}
    virtual void failed(bool) {}

    // The table the tab shows now (none when it shows cards only).
    virtual ViewDataTable* table() const { return m_table; }

protected:
    // The placeholder, the table and the "Loading..." line under it, added to `column`.
    void addBody(QVBoxLayout* column);
    // The cards of an ordered list in a scroll area, hidden, added to `column`.
    QScrollArea* addCards(QVBoxLayout* column, ExchangeSequenceCards** cards);
    // A search filtered here, added to `into`: after a pause its lower-case text is `m_filter` and
    // the tab is drawn again.
    QLineEdit* addLocalSearch(const QString& name, QLayout* into);
    // The local search emptied, without drawing.
    void clearLocalSearch();
    // Shows `text` in place of the table, or the table when `text` is empty; true for the table.
    bool showPlaceholder(const QString& text);

    QPointer<ExchangeSettingsBloc> m_bloc;
    QLabel* m_placeholder = nullptr;
    ViewDataTable* m_table = nullptr;
    QLabel* m_loadingMore = nullptr;
    quint64 m_generation = 0;
    QString m_filter; // the local search, lower case

private:
    std::unique_ptr<SearchInputDebouncer> m_localSearch;
    QLineEdit* m_localSearchEdit = nullptr;
};

} // namespace brakenvale::exchange_settings
