#pragma once

#include "core/widgets/desktop/common/picker_clock.h"
#include "core/widgets/desktop/screens/screen_filters.h"

#include <QHash>
#include <QWidget>

#include <optional>

namespace brakenvale {

class AppDropdown;
class DateRangePickerButton;
class ViewResetButtons;

struct ScreenFilterBarOptions {
    // A date range field ("DATE"); no day after today can be chosen and an open range reads
    // as today's.
    bool dateRange = true;
    TodayFn today = localToday;
    QList<ScreenFilterField> fields{};
    // What "Reset" goes back to (open dates: today's range).
    ScreenFilters defaults{};
    double dateWidth = 200;
    QString viewLabel = QStringLiteral("View");
};

// The filter bar of list screens: the date range, the screen's dropdowns, then "Reset" and
// "View". It keeps the edited values; nothing is loaded until "View" (or "Reset") is pressed,
// which the bar only reports. The controls are found by the object names "filter_dates" and
// "filter_<field id>".
class ScreenFilterBar : public QWidget {
    Q_OBJECT

public:
    using Options = ScreenFilterBarOptions;

    explicit ScreenFilterBar(Options options, QWidget* parent = nullptr);

    // The values as edited, with an open date range read as the range it shows.
    ScreenFilters filters() const;
    // Shows `filters` in the controls (and edits from there), reported by `filtersSet` alone.
    void setFilters(const ScreenFilters& filters);
    // Back to the defaults, reported by `filtersSet` alone.
    void resetToDefaults();
    void setItems(const QString& fieldId, QStringList items);
    // Shows `value` in one field (and edits from there), without a report.
    void setValue(const QString& fieldId, const QString& value);
    // A load runs: both buttons are disabled and "View" shows a spinner.
    void setLoading(bool loading);
    // Places `widget` at the right end of the bar, after the buttons (taken over).
    void addTrailing(QWidget* widget);
    // Set by the list screen that holds the bar: a person's edit is only shown until that screen
    // applies the values, which it tells by `applying`.
    void setAppliedByScreen(bool on) { m_appliedByScreen = on; }
    bool appliedByScreen() const { return m_appliedByScreen; }
    // The screen that holds the bar is about to load what the bar shows.
    void announceApplying() { Q_EMIT applying(); }

    AppDropdown* field(const QString& id) const { return m_fields.value(id); }
    DateRangePickerButton* dates() const { return m_dates; }
    ViewResetButtons* buttons() const { return m_buttons; }
    const Options& options() const { return m_options; }

Q_SIGNALS:
    // A person changed a value.
    void edited();
    // The bar was given its values whole (kept filters restored, a preset, the defaults): the
    // lists that follow a choice (the symbols of the exchange, the users of the type) follow
    // these; nothing else reacts as to a person's choice.
    void filtersSet();
    void viewRequested();
    void resetRequested();
    // What the bar shows now is what the screen's next reads are for (`announceApplying`).
    void applying();

private:
    void showValue(const ScreenFilterField& field);

    Options m_options;
    ScreenFilters m_edited;
    DateRangePickerButton* m_dates = nullptr;
    QHash<QString, AppDropdown*> m_fields;
    ViewResetButtons* m_buttons = nullptr;
    bool m_appliedByScreen = false;
};

// What a book's filter bar offers. The lists can change later through the bar's `setItems`.
struct BookFilterChoices {
    QStringList users{};
    QStringList exchanges{};
    QStringList symbols{};
    QStringList orderTypes{QStringLiteral("MARKET"), QStringLiteral("LIMIT"), QStringLiteral("SL"),
                           QStringLiteral("SL-L")};
    bool userFilter = true; // a client's book has none
    bool dateRange = true;  // a book of what is open now has none
    bool orderType = true;  // the "Select Type" dropdown
    // A "User Type" dropdown before "Username" over these types; none: no such field. The bar's
    // feed reloads the user names for the chosen type.
    std::optional<QStringList> userTypes{};
    TodayFn today = localToday;
};

// The filter bar of a book: date range, user type (when offered), user, exchange, symbol, order
// type (each where the choices offer it), "Reset", "View".
ScreenFilterBarOptions bookFilterBarOptions(const BookFilterChoices& choices);

// What a report's filter bar offers: its date range and its own dropdowns.
struct ReportFilterChoices {
    bool dateRange = true;
    QList<ScreenFilterField> fields{};
    QString viewLabel = QStringLiteral("View");
    TodayFn today = localToday;
};

ScreenFilterBarOptions reportFilterBarOptions(const ReportFilterChoices& choices);

} // namespace brakenvale
