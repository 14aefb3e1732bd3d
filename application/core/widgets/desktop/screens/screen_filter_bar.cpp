/*
 * Lays out the date picker, dropdowns and buttons, and keeps what they show in one set of edited
 * values. A person's change is stored there first, then shown again, then announced by `edited`;
 * values set from code are stored first as well and then pushed into the controls. `filters()`
 * reads the stored values and resolves open dates at that moment. The functions at the end turn a
 * book's or a report's choices into the options such a bar is built from.
 */
#include "core/widgets/desktop/screens/screen_filter_bar.h"

#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>

namespace brakenvale {

// `m_edited` copies from `m_options`, not from the moved `options`, and so relies on `m_options`
// being declared before it.
ScreenFilterBar::ScreenFilterBar(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_edited(m_options.defaults) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    // The filters scroll sideways when the window is narrower than they are; the buttons stay.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("filter_scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->viewport()->setAutoFillBackground(false);
    auto* group = new QWidget(scroller);
    group->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->setSizeConstraint(QLayout::SetMinimumSize);
    // Without a date range `m_dates` stays null, and `setFilters` tests for that.
    if (m_options.dateRange) {
        DateRangePickerButton::Options dates;
        dates.width = m_options.dateWidth;
        dates.defaultToToday = true;
        dates.lastDate = m_options.today();
        dates.today = m_options.today;
        // One set end is enough to show a resolved range, but `m_edited` keeps the other end open.
        // With both ends open no range is passed.
        if (m_edited.from || m_edited.to) {
            const DateRange shown =
                DateFilterDefaults::resolveOrderListRange(m_edited.from, m_edited.to, m_options.today());
            dates.selectedRange = shown;
        }
        m_dates = new DateRangePickerButton(dates, group);
        m_dates->setObjectName(QStringLiteral("filter_dates"));
        // The dates are stored before `edited` goes out, so a slot that calls `filters()` already
        // reads the new range.
        connect(m_dates, &DateRangePickerButton::rangeSelected, this, [this](DateRange range) {
            m_edited.from = range.start;
            m_edited.to = range.end;
            m_dates->setSelectedRange(range);
            Q_EMIT edited();
        });
        row->addWidget(m_dates);
    }
    for (const ScreenFilterField& f : m_options.fields) {
        AppDropdown::Options o;
        o.type = f.type;
        o.hint = f.hint;
        o.items = f.items;
        o.width = f.width;
        o.showAllOption = f.allOption;
        o.searchHint = f.searchHint;
        auto* dropdown = new AppDropdown(o, group);
        dropdown->setObjectName(QStringLiteral("filter_") + f.id);
        // Registered before `showValue(f)` below, which finds the dropdown through this map and
        // would otherwise return without showing the default.
        m_fields.insert(f.id, dropdown);
        const QString id = f.id;
        // The value is shown again from the store because storing can change it: " abc " becomes
        // "abc", and "All" is stored as no choice, which `showValue` turns back into the "All" row
        // or the hint.
        connect(dropdown, &AppDropdown::changed, this, [this, id](const QString& value) {
            m_edited.set(id, value);
            for (const auto& field : m_options.fields) {
                if (field.id == id)
                    showValue(field);
            }
            Q_EMIT edited();
        });
        row->addWidget(dropdown);
        showValue(f);
    }
    row->addStretch(1);
    scroller->setWidget(group);
    // Taking the group turned its background filling back on, in the style sheet's light palette
    // whatever the theme: the bar shows the screen behind it.
    group->setAutoFillBackground(false);
    // Measured only after every control is in the row, since the height is fixed from here on: a
    // row 40 high gives a scroller 50 high.
    scroller->setFixedHeight(group->sizeHint().height() + 10); // room for the thin scroll bar
    scroller->setStyleSheet(widget_tokens::thinScrollBarStyle(false));
    new ThemeFollower(scroller, [scroller] {
        scroller->setStyleSheet(widget_tokens::thinScrollBarStyle(ThemePalette::of(scroller)));
    });
    outer->addWidget(scroller, 1);
    ViewResetButtons::Options buttons;
    buttons.viewLabel = m_options.viewLabel;
    buttons.onReset = [this] { Q_EMIT resetRequested(); };
    buttons.onView = [this] { Q_EMIT viewRequested(); };
    m_buttons = new ViewResetButtons(buttons, this);
    outer->addWidget(m_buttons, 0, Qt::AlignTop);
}

// Three cases: a choice shows its text; no choice shows "All" where the field has that row, and
// otherwise clears the dropdown. A stored "all" counts as no choice, because `value` returns it as
// empty.
void ScreenFilterBar::showValue(const ScreenFilterField& field) {
    auto* dropdown = m_fields.value(field.id);
    if (!dropdown)
        return;
    const QString v = m_edited.value(field.id);
    if (!v.isEmpty())
        dropdown->setValue(v);
    else if (field.allOption)
        dropdown->setValue(QStringLiteral("All"));
    else
        dropdown->setValue(std::nullopt);
}

// Only the returned copy gets resolved dates. `m_edited` keeps its open ends, so each call
// resolves them against `today()` again. Without a date range the stored dates pass through
// unchanged.
ScreenFilters ScreenFilterBar::filters() const {
    ScreenFilters out = m_edited;
    if (m_options.dateRange) {
        const DateRange range = DateFilterDefaults::resolveOrderListRange(out.from, out.to, m_options.today());
        out.from = range.start;
        out.to = range.end;
    }
    return out;
}

// Replaces the edited values whole, so fields missing from `filters` are cleared. The store is
// written before `showValue` reads it, and `filtersSet` comes last so that listeners find both the
// store and the controls up to date.
void ScreenFilterBar::setFilters(const ScreenFilters& filters) {
    m_edited = filters;
    if (m_dates) {
        if (filters.from || filters.to)
            m_dates->setSelectedRange(
                DateFilterDefaults::resolveOrderListRange(filters.from, filters.to, m_options.today()));
        else
            m_dates->setSelectedRange(std::nullopt);
    }
    for (const auto& f : m_options.fields)
        showValue(f);
    Q_EMIT filtersSet();
}

void ScreenFilterBar::resetToDefaults() {
    setFilters(m_options.defaults);
}

// Changes the offered list only; the stored choice is not checked against the new items here. An
// id without a dropdown is ignored.
void ScreenFilterBar::setItems(const QString& fieldId, QStringList items) {
    if (auto* dropdown = m_fields.value(fieldId))
        dropdown->setItems(std::move(items));
}

// The value is stored even when no field has this id, and `filters()` then carries it without any
// control showing it.
void ScreenFilterBar::setValue(const QString& fieldId, const QString& value) {
    m_edited.set(fieldId, value);
    for (const auto& field : m_options.fields)
        if (field.id == fieldId)
            showValue(field);
}

void ScreenFilterBar::setLoading(bool loading) {
    m_buttons->setLoading(loading);
}

// The cast depends on the constructor having installed a `QHBoxLayout` as the bar's own layout.
void ScreenFilterBar::addTrailing(QWidget* widget) {
    widget->setParent(this);
    static_cast<QHBoxLayout*>(layout())->addWidget(widget, 0, Qt::AlignVCenter | Qt::AlignRight);
}

// Fields are taken out by position, so this depends on the order `bookFilterFields` returns: user
// first, order type last. The user type must be prepended after the removals: with `userFilter`
// off and `userTypes` given, the user goes first and the result is user type, exchange, symbol,
// order type. Prepending earlier would make `removeFirst` drop the user type instead.
ScreenFilterBarOptions bookFilterBarOptions(const BookFilterChoices& choices) {
    ScreenFilterBarOptions o;
    o.today = choices.today;
    o.fields = bookFilterFields(choices.users, choices.exchanges, choices.symbols, choices.orderTypes);
    o.dateRange = choices.dateRange;
    if (!choices.orderType)
        o.fields.removeLast();
    if (!choices.userFilter)
        o.fields.removeFirst();
    if (choices.userTypes)
        o.fields.prepend(
            {.id = book_filter::kUserType, .hint = QStringLiteral("User Type"), .items = *choices.userTypes});
    return o;
}

// Defaults are not part of the choices, so unless the caller sets them, a reset returns to open
// dates and no chosen values.
ScreenFilterBarOptions reportFilterBarOptions(const ReportFilterChoices& choices) {
    ScreenFilterBarOptions o;
    o.dateRange = choices.dateRange;
    o.today = choices.today;
    o.fields = choices.fields;
    o.viewLabel = choices.viewLabel;
    return o;
}

} // namespace brakenvale
