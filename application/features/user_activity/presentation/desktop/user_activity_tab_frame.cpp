/*
 * Implements the helpers the activity tabs share: columns, export button, entry field, the holding
 * of live quotes and the filter bar. The filter bar keeps the filters it last reported as a
 * baseline; a user's edit is told as the difference from it, and values pushed in by a state
 * holder move it.
 */
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"

#include "core/utils/json_readers.h"

#include <QLineEdit>
#include <QPointer>

#include <utility>

namespace brakenvale {

// Id and label are read as Latin-1, so characters beyond that set would come out wrong.
ViewTableColumn activityColumn(const char* id, const char* label, double width, bool numeric) {
    ViewTableColumn column;
    column.id = QString::fromLatin1(id);
    column.label = QString::fromLatin1(label);
    column.width = width;
    column.numeric = numeric;
    return column;
}

AnimatedExportButton* activityExportButton(QWidget* tab, std::shared_ptr<TableExportService> exporter,
                                           const QString& name, std::function<std::optional<ExportTable>()> table) {
    // The tab is held weakly because an export may be started or still be running when the tab
    // goes.
    QPointer<QWidget> context = tab;
    const auto action = [context, exporter, table](TableExportService::Format format) {
        return [context, exporter, table, format]() -> QCoro::Task<void> {
            // Asked for at the tap, not when the button is made, so the export has the rows of
            // that moment. With none, a task that finishes at once is returned, so the button
            // still has something to await.
            std::optional<ExportTable> rows = table();
            if (!rows)
                return []() -> QCoro::Task<void> { co_return; }();
            return UserDetailsTableExport::run(context, exporter, std::move(*rows), format);
        };
    };
    auto* button = new AnimatedExportButton(action(TableExportService::Format::pdf),
                                            action(TableExportService::Format::xlsx), tab);
    button->setObjectName(name);
    return button;
}

QString activityPriceText(double value) {
    return numberCellText(value, std::nullopt);
}

ActivityQuoteHolds::~ActivityQuoteHolds() {
    if (m_release && !m_held.isEmpty())
        m_release(m_held);
}

// Sorting and removing duplicates make equal sets compare equal: B, A, B while A, B is held makes
// no call. Going from A, B to B, C holds B, C first and then releases A, B, so B is not let go in
// between. An empty list only releases.
void ActivityQuoteHolds::hold(QStringList symbols) {
    symbols.removeDuplicates();
    symbols.sort();
    if (symbols == m_held)
        return;
    if (m_hold && !symbols.isEmpty())
        m_hold(symbols);
    if (m_release && !m_held.isEmpty())
        m_release(m_held);
    m_held = std::move(symbols);
}

QLineEdit* accountingField(const char* name, const char* hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(QString::fromLatin1(hint));
    field->setFixedHeight(35);
    return field;
}

ActivityFilterBar::ActivityFilterBar(ScreenFilterBarOptions options, QWidget* parent,
                                     std::function<void(const QString&, const ScreenFilters&)> onChange)
    : ScreenFilterBar(std::move(options), parent), m_onChange(std::move(onChange)), m_reported(filters()) {
    setObjectName(QStringLiteral("activityFilterBar"));
    connect(this, &ScreenFilterBar::edited, this, [this] { report(); });
}

QString ActivityFilterBar::stored(const ScreenFilters& filters, const QString& id) {
    const QString value = filters.value(id);
    return value.isEmpty() ? QStringLiteral("All") : value;
}

bool ActivityFilterBar::takeExchangeOrSymbol(const QString& changed, const ScreenFilters& now,
                                             const std::optional<QString>& shownExchange,
                                             std::optional<QString>& exchange, std::optional<QString>& symbol,
                                             bool& clearSymbol) {
    // The symbol branch leaves `exchange` and `clearSymbol` as they came in, so the caller must
    // give them starting values.
    if (changed == u"exchange") {
        exchange = stored(now, changed);
        symbol.reset();
        clearSymbol = storeFilterSelection(exchange) != storeFilterSelection(shownExchange);
        return true;
    }
    if (changed == u"symbol") {
        symbol = stored(now, changed);
        return true;
    }
    return false;
}

void ActivityFilterBar::report() {
    const ScreenFilters now = filters();
    // The baseline moves before any callback runs, so a callback that pushes values back into the
    // bar works on the new one. The comparisons below use the two local copies and are not
    // disturbed by it.
    const ScreenFilters before = std::exchange(m_reported, now);
    if (!m_onChange)
        return;
    if (now.from != before.from || now.to != before.to)
        m_onChange(QString::fromLatin1(kDates), now);
    for (const ScreenFilterField& field : options().fields)
        if (now.value(field.id) != before.value(field.id))
            m_onChange(field.id, now);
}

void ActivityFilterBar::showChoices(const QString& id, const QStringList& items, const std::optional<QString>& value) {
    if (!m_items.contains(id) || m_items.value(id) != items) {
        m_items.insert(id, items);
        setItems(id, items);
    }
    // "All" in any letter case, blank text and no value are shown as an empty choice.
    const QString shown =
        value && value->trimmed().compare(u"all", Qt::CaseInsensitive) != 0 ? value->trimmed() : QString();
    if (filters().value(id) != shown) {
        setValue(id, shown);
        // Without this, a symbol set by the holder would be reported as the user's change at the
        // next edit of, say, the dates.
        m_reported = filters();
    }
}

void ActivityFilterBar::showRange(const DateRange& range) {
    // Starts from a copy of the present filters so that setting the range keeps the other fields'
    // choices.
    ScreenFilters shown = filters();
    if (shown.from == range.start && shown.to == range.end)
        return;
    shown.from = range.start;
    shown.to = range.end;
    setFilters(shown);
    m_reported = filters();
}

void ActivityFilterBar::resetShown() {
    resetToDefaults();
    m_reported = filters();
}

ScreenFilterField activityFilterField(const char* id, const char* hint, QStringList items, AppDropdownType type) {
    ScreenFilterField field;
    field.id = QString::fromLatin1(id);
    field.hint = QString::fromLatin1(hint);
    field.type = type;
    field.items = std::move(items);
    field.allOption = true;
    field.width = 160;
    return field;
}

} // namespace brakenvale
