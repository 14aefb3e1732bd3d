#pragma once

#include "features/user_wizard/presentation/desktop/user_form_step_widgets.h"

#include <QHash>
#include <QSet>

class QGridLayout;
class QLabel;
class QStackedLayout;

namespace brakenvale {

class AppCheckbox;
class AppDropdown;
class AppRadioButton;
class CustomActionButton;
class CustomInputField;

// The exchanges the parent may hand down, four cards a row: a tick per exchange and its group
// choice (one group for a client, several for a master, whose default groups cannot be
// unticked). The options are asked once when none are loaded.
class ExchangeAllowStepView : public UserFormStepView {
    Q_OBJECT
public:
    ExchangeAllowStepView(UserFormBloc& bloc, QWidget* parent);
    AppCheckbox* allowAll() const { return m_allowAll; }
    AppCheckbox* checkboxFor(const QString& exchangeId) const { return m_checks.value(exchangeId); }
    AppDropdown* groupsFor(const QString& exchangeId) const { return m_groups.value(exchangeId); }
    // "Loading...", "No exchanges available." or empty while the cards show.
    QString shownMessage() const;
    // The chosen groups of an item: the first non-empty list stored under its id, its name or a
    // selection entry naming it.
    static QStringList chosenGroups(const UserFormState& state, const ExchangeAllowItem& item);

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    void rebuild(const UserFormState& state);
    void refresh(const UserFormState& state);

    QStackedLayout* m_stack = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_content = nullptr;
    AppCheckbox* m_allowAll = nullptr;
    QGridLayout* m_grid = nullptr;
    QStringList m_cardKeys; // id and group count of each card, to know when to build afresh
    QHash<QString, QWidget*> m_cards;
    QHash<QString, AppCheckbox*> m_checks;
    QHash<QString, AppDropdown*> m_groups;
};

// The two minute limits of each exchange of a new master, with the parent's settings under each
// field and a bulk bar that writes one value into the ticked rows. Every row starts ticked each
// time the page opens; an out-of-range keystroke is refused with the field's message.
class ExchangeSettingTableStepView : public UserFormStepView {
    Q_OBJECT
public:
    enum class BulkTarget { profitSquareOff, timeRestriction, both };

    ExchangeSettingTableStepView(UserFormBloc& bloc, QWidget* parent);
    CustomInputField* profitField(const QString& exchange) const { return m_profit.value(exchange); }
    CustomInputField* timeField(const QString& exchange) const { return m_time.value(exchange); }
    AppCheckbox* rowCheckbox(const QString& exchange) const { return m_rowChecks.value(exchange); }
    AppCheckbox* headerCheckbox() const { return m_headerCheck; }
    CustomInputField* bulkProfit() const { return m_bulkProfit; }
    CustomInputField* bulkTime() const { return m_bulkTime; }
    AppRadioButton* targetRadio(BulkTarget target) const { return m_radios.value(int(target)); }
    CustomActionButton* applyButton() const { return m_apply; }
    QString bulkTitle() const;
    QString shownMessage() const;
    QStringList rowNames() const { return m_rowNames; }
    bool profitMarked(const QString& exchange) const { return m_profitMarks.contains(exchange); }
    bool timeMarked(const QString& exchange) const { return m_timeMarks.contains(exchange); }
    BulkTarget bulkTarget() const { return m_target; }
    void apply();

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    void rebuildTable(const UserFormState& state);
    void refreshTable(const UserFormState& state);
    void copyValues(const UserFormState& state);
    void requestDefaultSelection(const UserFormState& state);
    void rowEdited(const QString& exchange, const QString& field, const QString& text);
    void setTarget(BulkTarget target);
    void refreshMarks();

    QStackedLayout* m_stack = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_bulkTitle = nullptr;
    QLabel* m_parentNote = nullptr;
    QHash<int, AppRadioButton*> m_radios;
    CustomInputField* m_bulkProfit = nullptr;
    CustomInputField* m_bulkTime = nullptr;
    CustomActionButton* m_apply = nullptr;
    QWidget* m_table = nullptr;
    QGridLayout* m_tableGrid = nullptr;
    AppCheckbox* m_headerCheck = nullptr;
    QStringList m_rowNames;
    QHash<QString, CustomInputField*> m_profit;
    QHash<QString, CustomInputField*> m_time;
    QHash<QString, AppCheckbox*> m_rowChecks;
    QHash<QString, QLabel*> m_profitHints;
    QHash<QString, QLabel*> m_timeHints;
    QSet<QString> m_profitMarks;
    QSet<QString> m_timeMarks;
    BulkTarget m_target = BulkTarget::both;
    bool m_defaultSelectionRequested = false;
};

// The high-low trade limit of each allowed exchange: "Select All" and six ticks a row.
class HighLowLimitStepView : public UserFormStepView {
    Q_OBJECT
public:
    HighLowLimitStepView(UserFormBloc& bloc, QWidget* parent);
    AppCheckbox* selectAll() const { return m_selectAll; }
    AppCheckbox* checkboxFor(const QString& exchangeId) const { return m_checks.value(exchangeId); }
    QString shownMessage() const;

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    QStackedLayout* m_stack = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_content = nullptr;
    AppCheckbox* m_selectAll = nullptr;
    QGridLayout* m_grid = nullptr;
    QStringList m_ids;
    QHash<QString, AppCheckbox*> m_checks;
};

} // namespace brakenvale
