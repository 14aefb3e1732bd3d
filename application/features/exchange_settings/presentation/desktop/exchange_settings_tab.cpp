/*
 * Builds the parts that settings tabs have in common: a filter field, a body made of a
 * placeholder, a table and a loading line, and an optional scroll area of cards. A derived tab
 * lays these into its own column and implements render(). Typed text runs from the edit through
 * the debouncer into m_filter, and render() then draws from it. addBody() has to come before
 * addCards() and showPlaceholder(), since both rely on the widgets it put in place.
 */
#include "features/exchange_settings/presentation/desktop/exchange_settings_tab.h"

#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"

#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brakenvale::exchange_settings {

ExchangeSettingsTab::ExchangeSettingsTab(ExchangeSettingsBloc* bloc, QWidget* parent) : QWidget(parent), m_bloc(bloc) {}

ExchangeSettingsTab::~ExchangeSettingsTab() {
    // Ends the debouncer while m_filter and the child widgets still exist. The QPointer in its
    // callback is cleared only by the base destructor, so it would not stop a call made during
    // this one.
    m_localSearch.reset();
}

QLineEdit* ExchangeSettingsTab::addLocalSearch(const QString& name, QLayout* into) {
    QPointer<ExchangeSettingsTab> self(this);
    m_localSearch =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString& q) {
            if (!self)
                return;
            self->m_filter = q.trimmed().toLower();
            self->render();
        });
    m_localSearchEdit = espSearch(name, this, into);
    connect(m_localSearchEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_localSearch->onChanged(text); });
    connect(m_localSearchEdit, &QLineEdit::returnPressed, this,
            [this] { m_localSearch->submit(m_localSearchEdit->text()); });
    return m_localSearchEdit;
}

void ExchangeSettingsTab::clearLocalSearch() {
    m_filter.clear();
    // The arrow calls the debouncer's own reset(), so the object stays for the next search.
    // Clearing the edit does not emit textEdited, so it starts no new search.
    if (m_localSearch)
        m_localSearch->reset();
    if (m_localSearchEdit)
        m_localSearchEdit->clear();
}

void ExchangeSettingsTab::addBody(QVBoxLayout* column) {
    m_placeholder = new QLabel(this);
    m_placeholder->setObjectName(QStringLiteral("exchangeSettingsPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    column->addWidget(m_placeholder, 1);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    options.stretchColumns = true;
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("exchangeSettingsTable"));
    column->addWidget(m_table, 1);
    m_loadingMore = new QLabel(QStringLiteral("Loading..."), this);
    m_loadingMore->setAlignment(Qt::AlignCenter);
    m_loadingMore->setVisible(false);
    column->addWidget(m_loadingMore);
}

// With the three widgets of addBody() in the column, count() - 1 is 2, so the scroll area lands
// between the table and the loading line.
QScrollArea* ExchangeSettingsTab::addCards(QVBoxLayout* column, ExchangeSequenceCards** cards) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("exchangeSequenceScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 8, 0);
    *cards = new ExchangeSequenceCards(holder);
    holderColumn->addWidget(*cards);
    holderColumn->addStretch(1);
    scroll->setWidget(holder);
    scroll->setVisible(false);
    // Before the "Loading..." line, which stays last.
    column->insertWidget(column->count() - 1, scroll, 1);
    return scroll;
}

// Exactly one of placeholder and table is left visible, and since both have stretch 1 the visible
// one takes the room.
bool ExchangeSettingsTab::showPlaceholder(const QString& text) {
    m_placeholder->setText(text);
    m_placeholder->setVisible(!text.isEmpty());
    m_table->setVisible(text.isEmpty());
    return text.isEmpty();
}

} // namespace brakenvale::exchange_settings
