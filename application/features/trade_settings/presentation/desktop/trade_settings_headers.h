#pragma once

#include "features/trade_settings/domain/trade_settings_payloads.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace brakenvale {
class AppRadioGroup;
class CustomActionButton;
class CustomInputField;
} // namespace brakenvale

namespace brakenvale::trade_settings {

class CountAndSearch;

// The bulk editor above the trade settings table: the form of the chosen tab (margins with the
// CF executed-at time and its UTC preview, brokerage, leverage, trade seconds), the record count
// and the page's search box. Its nine entries keep their text while it is on screen. "Update"
// asks "Confirm Update" and, on "Yes", reports what was entered; the page runs the checks.
class TradeSettingsHeaders : public QWidget {
    Q_OBJECT
public:
    explicit TradeSettingsHeaders(QWidget* parent = nullptr);

    void setTab(int tab);
    void setMarginTypeLabel(const QString& label);
    void setBrokerageTypeLabel(const QString& label);
    void setRecordCount(int count);
    void setUpdating(bool updating);
    void setExchangeMode(bool exchangeMode);

    // What "Update" reports, from the entries as they are now.
    TradeSettingsHeaderUpdateInput input() const;
    // The text beside the executed-at entry: "UTC: 03:45:00" for a valid time, else empty.
    QString utcPreview() const;

    QLineEdit* searchBox() const;
    CustomActionButton* updateButton() const { return m_update; }

Q_SIGNALS:
    void marginTypeChosen(const QString& label);
    void brokerageTypeChosen(const QString& label);
    void updateConfirmed(const trade_settings::TradeSettingsHeaderUpdateInput& input);

private:
    void applyVisibility();
    void refreshPreview();
    void onUpdatePressed();

    int m_tab = 0;
    QString m_marginType;
    QString m_brokerageType;
    bool m_exchangeMode = true;
    bool m_updating = false;

    QWidget* m_marginRow = nullptr;
    QWidget* m_brokerageRow = nullptr;
    QWidget* m_leverageRow = nullptr;
    QWidget* m_tradeSecondsRow = nullptr;
    QWidget* m_cfRow = nullptr;
    CountAndSearch* m_countAndSearch = nullptr;
    AppRadioGroup* m_marginTypes = nullptr;
    AppRadioGroup* m_brokerageTypes = nullptr;
    CustomInputField* m_marginPct = nullptr;
    CustomInputField* m_marginAmt = nullptr;
    CustomInputField* m_cfMarginPct = nullptr;
    CustomInputField* m_cfMarginAmt = nullptr;
    CustomInputField* m_cfExecutedAt = nullptr;
    CustomInputField* m_turnover = nullptr;
    CustomInputField* m_lot = nullptr;
    CustomInputField* m_leverage = nullptr;
    CustomInputField* m_tradeSeconds = nullptr;
    QLabel* m_preview = nullptr;
    CustomActionButton* m_update = nullptr;
};

} // namespace brakenvale::trade_settings
