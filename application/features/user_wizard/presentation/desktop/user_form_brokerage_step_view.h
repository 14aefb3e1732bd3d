#pragma once

#include "features/user_wizard/presentation/desktop/user_form_table_step_view.h"

#include <QHash>
#include <QStringList>

#include <optional>

class QLabel;
class QHBoxLayout;
class QPushButton;
class QStackedLayout;

namespace brakenvale {

class AppCheckbox;
class CustomActionButton;
class CustomInputField;
class TableCellEditors;
class ViewDataTable;

// The brokerage of a new or edited Master, Client or Master's Client per exchange and, with an
// exchange open, per symbol: a data table whose tick boxes and amount fields exist only on the
// rows in view, a status chip per row, the parent's floors as hints with a red border under
// them, and above it the view-mode switch, the record count, the search box and the bulk bar.
// Every value lives in the state holder; the view keeps only its search text, its bulk fields
// and the mode the single bulk field serves.
class BrokerageSettingStepView : public UserFormTableStepView {
    Q_OBJECT
public:
    BrokerageSettingStepView(UserFormBloc& bloc, QWidget* parent);

    int placedEditorCount() const;
    QStringList shownColumns() const;
    bool symbolsLoadingShown() const; // "Loading..." in the table's place
    bool emptyShown() const;          // "Nothing to show yet"
    QString statusText(const QString& rowKey) const;
    QString typeText(const QString& rowKey) const;
    QString parentHint(const QString& rowKey) const;
    QStringList offeredModes() const { return m_offered; }
    QString shownMode() const { return m_shownMode; }
    QPushButton* modeButton(const QString& mode) const;
    CustomInputField* searchField() const { return m_search; }
    CustomInputField* bulkAmount() const { return m_bulkAmount; }
    CustomInputField* bulkLot() const { return m_bulkLot; }
    CustomActionButton* applyButton() const { return m_apply; }
    QPushButton* detailBack() const { return m_detailBack; }
    // The taps a person makes on the painted parts of a row: its name link and its chip.
    void tapName(const QString& rowKey);
    void tapStatus(const QString& rowKey);
    void tapHeaderTick() override;
    void apply();

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    struct RowFacts;
    void redraw(const UserFormState& state);
    void rebuildModeSwitch(const QStringList& modes);
    void modePressed(const QString& mode);
    void moveBulkText(const QString& from, const QString& to);
    void applyMasterBoth(const UserFormState& state);
    bool selectionMatches(const UserFormState& state, const QString& mode) const;
    void scheduleCellRefresh();
    void refreshAmount(const UserFormState& state, const QString& rowKey, bool lot, QWidget* editor) const;
    QWidget* makeTickEditor(const QString& rowKey, QWidget* parent);
    QWidget* makeAmountEditor(const QString& rowKey, bool lot, QWidget* parent);
    QStringList rowsFor(const UserFormState& state) const;
    bool showsTurnover(const UserFormState& state, const QString& exchange) const;
    bool showsLot(const UserFormState& state, const QString& exchange) const;
    QString rowExchange(const QString& rowKey) const;
    QString amountText(const UserFormState& state, const QString& rowKey, bool lot) const;
    QString cellKey(const QString& rowKey, bool lot) const;
    std::optional<QString> statusFor(const UserFormState& state, const QString& rowKey) const;
    QString rowTitle(const UserFormState& state, const QString& rowKey) const;
    bool rowSelected(const UserFormState& state, const QString& rowKey) const override;
    void showError(const QString& message);

    QPushButton* m_detailBack = nullptr;
    QHBoxLayout* m_modeRow = nullptr;
    QList<QPushButton*> m_modeButtons;
    CustomInputField* m_search = nullptr;
    CustomInputField* m_bulkAmount = nullptr;
    CustomInputField* m_bulkLot = nullptr;
    CustomActionButton* m_apply = nullptr;

    QString m_searchText;
    QString m_bulkMode = QStringLiteral("Turnover Wise");
    QString m_shownMode;
    QStringList m_offered;
    struct ShownAmounts {
        QString exchange{};
        QString mode{};
        const TradeSetting* settings = nullptr; // the trade settings list it was asked of
        bool turnover = false;
        bool lot = false;
    };
    std::optional<ShownAmounts> m_shownCache;
    mutable QString m_titlesFor;
    mutable QList<BrokerageSymbolOption> m_titleOptions;
    mutable QHash<QString, QString> m_titles;
    bool m_modeFixSent = false;
    bool m_refreshScheduled = false;
};

} // namespace brakenvale
