#pragma once

#include "features/user_wizard/presentation/desktop/user_form_table_step_view.h"

#include <QList>
#include <QStringList>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace brakenvale {

class AppDropdown;
class AppSwitch;
class CustomActionButton;
class CustomInputField;
class TableCellEditors;
class ViewDataTable;

// The broker of a new or edited client and the broker's fees per exchange with brokerage and,
// with an exchange open, per symbol. Creating, the section is optional behind a switch. The
// tables are the kit's data table with fee fields only on the rows in view; the view keeps its
// bulk text, bulk mode and switch choice.
class ClientBrokerSettingStepView : public UserFormTableStepView {
    Q_OBJECT
public:
    ClientBrokerSettingStepView(UserFormBloc& bloc, QWidget* parent);

    AppSwitch* enabledSwitch() const { return m_switch; }
    QString titleText() const;
    bool sectionShown() const;
    QString noExchangeText() const; // the text in place of the table when nothing is offered
    AppDropdown* brokerChoice() const { return m_broker; }
    bool brokersLoadingShown() const;
    bool symbolListShown() const;
    bool symbolsLoadingShown() const;
    QPushButton* backLink() const { return m_back; }
    // A row's fee field (the lot's with `lot`) now in view; the tick box is `cellEditor`'s.
    CustomInputField* feeField(const QString& rowKey, bool lot) const;
    // "-" when the row shows no fee field; else empty.
    QString feeCellText(const QString& rowKey) const;
    bool appliedShown(const QString& rowKey) const;
    QString shownName(const QString& rowKey) const;
    bool bulkShown() const;
    QPushButton* modeButton(const QString& mode) const;
    CustomInputField* bulkFee() const { return m_bulkFee; }
    CustomActionButton* bulkApply() const { return m_bulkApply; }
    QString bulkMode() const { return m_bulkMode; }
    void tapName(const QString& rowKey);
    void tapApplied(const QString& rowKey);
    void tapHeaderTick() override;
    // The broker id of a chosen label: the first id with that label, else the text when it is
    // an id, else none.
    static std::optional<QString> brokerIdForLabel(const UserFormState& state, const QString& label);

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    bool isEnabled(const UserFormState& state) const;
    void redraw(const UserFormState& state);
    QStringList rowsFor(const UserFormState& state) const;
    bool rowSelected(const UserFormState& state, const QString& rowKey) const override;
    bool showsTurnover(const UserFormState& state, const QString& rowKey) const;
    bool showsLot(const UserFormState& state, const QString& rowKey) const;
    QString feeText(const UserFormState& state, const QString& rowKey, bool lot) const;
    QString cellKey(const QString& rowKey, bool lot) const;
    QWidget* makeTickEditor(const QString& rowKey, QWidget* parent);
    QWidget* makeFeeEditor(const QString& rowKey, QWidget* parent);
    void refreshFees(const UserFormState& state, const QString& rowKey, QWidget* editor) const;
    void clearShownError();
    void fillBulk();
    void setBulkMode(const QString& mode);

    QLabel* m_title = nullptr;
    AppSwitch* m_switch = nullptr;
    QWidget* m_section = nullptr;
    QLabel* m_brokersLoading = nullptr;
    AppDropdown* m_broker = nullptr;
    QWidget* m_bulkHost = nullptr;
    QList<QPushButton*> m_modeButtons;
    CustomInputField* m_bulkFee = nullptr;
    CustomActionButton* m_bulkApply = nullptr;
    QLabel* m_noExchange = nullptr;
    QWidget* m_tableArea = nullptr;
    QPushButton* m_back = nullptr;

    std::optional<bool> m_choice;
    QString m_bulkMode = QStringLiteral("Turnover Wise");
    QString m_open;
    QStringList m_brokerLabels;
};

} // namespace brakenvale
