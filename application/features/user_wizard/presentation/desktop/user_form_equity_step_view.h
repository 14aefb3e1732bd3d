#pragma once

#include "features/user_wizard/presentation/desktop/user_form_table_step_view.h"

#include <QHash>
#include <QStringList>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QStackedWidget;

namespace brakenvale {

class CustomActionButton;
class CustomInputField;
class TableCellEditors;
class ViewDataTable;

// The equity values of a new or edited user per allowed equity exchange and, with an exchange
// open, per symbol: a data table whose tick boxes and four value fields exist only on the rows
// in view, the parent's limits under each exchange, "Applied (tap to remove)" on applied rows,
// and above it the four bulk fields (while rows are ticked), "Apply", the record count and the
// search box. Every value lives in the state holder; the view keeps its search text and bulk
// fields.
class EquitySettingStepView : public UserFormTableStepView {
    Q_OBJECT
public:
    EquitySettingStepView(UserFormBloc& bloc, QWidget* parent);

    QString emptyMessage() const; // the text standing in place of the table, else empty
    bool symbolsLoadingShown() const;
    QString hintText() const; // the one-line hint while nothing is ticked
    bool bulkShown() const;
    CustomInputField* bulkField(const QString& fieldKey) const { return m_bulk.value(fieldKey); }
    CustomInputField* searchField() const { return m_search; }
    CustomActionButton* applyButton() const { return m_apply; }
    QPushButton* detailBack() const { return m_detailBack; }
    QString parentHint(const QString& exchange) const;
    bool appliedShown(const QString& rowKey) const;
    void tapName(const QString& rowKey);
    void tapApplied(const QString& rowKey);
    void tapHeaderTick() override;
    void apply();

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    void redraw(const UserFormState& state);
    QStringList rowsFor(const UserFormState& state) const;
    QString rowTitle(const UserFormState& state, const QString& rowKey) const;
    bool rowSelected(const UserFormState& state, const QString& rowKey) const override;
    QString cellKey(const QString& rowKey, const QString& field) const;
    QWidget* makeTickEditor(const QString& rowKey, QWidget* parent);
    // The field of `UserFormStateEquityGetters::fieldKeys` at `field`: the first two are the
    // brokerages (intraday first) with their floors.
    QWidget* makeFieldEditor(const QString& rowKey, int field, QWidget* parent);
    void refreshField(const UserFormState& state, const QString& rowKey, int field, QWidget* editor) const;

    QPushButton* m_detailBack = nullptr;
    QStackedWidget* m_bulkOrHint = nullptr;
    QWidget* m_bulkHost = nullptr;
    QHash<QString, CustomInputField*> m_bulk;
    CustomActionButton* m_apply = nullptr;
    QLabel* m_hint = nullptr;
    CustomInputField* m_search = nullptr;
    QLabel* m_emptyLabel = nullptr;

    QString m_searchText;
    QString m_openExchange; // the exchange the placed editors belong to ("" for the exchange table)
    mutable QString m_titlesFor;
    mutable QHash<QString, QString> m_titles;
};

} // namespace brakenvale
