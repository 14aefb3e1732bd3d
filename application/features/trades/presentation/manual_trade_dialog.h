#pragma once

#include "features/trades/presentation/manual_trade_bloc.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace brakenvale {

class AppDatePicker;
class AppDropdown;
class AppSwitch;
class CommonDialog;
class CustomActionButton;
class CustomInputField;

// What a placed manual trade shows in its success card.
struct ManualTradeSuccess {
    QString clientName{};
    QString exchange{};
    bool isBuy = true;
    std::optional<double> price{};
    std::optional<qint64> quantity{};
    QString symbol{};
    bool earlier = false; // placed by an earlier press of the form, its answer given again
};

// What the dialog is opened with: a new state holder's collaborators per opening, and the
// sounds and result cards of the order entry.
struct ManualTradeDialogServices {
    std::function<ManualTradeBloc::Deps()> deps{};
    std::function<void(QWidget* context, QString clientName, QString message)> showError{};
    std::function<void(QWidget* context, ManualTradeSuccess success)> showSuccess{};
    std::function<void()> playFail{};
    std::function<void()> playSuccess{};
};

// The administrator's form for a trade entered by hand for a client, titled "Manual Trade".
// It owns a fresh ManualTradeBloc for as long as it is open; opening it again replaces it.
class ManualTradeDialog : public QWidget {
    Q_OBJECT
public:
    static CommonDialog* show(QWidget* context, ManualTradeDialogServices services);

    ManualTradeDialog(QWidget* launcher, ManualTradeDialogServices services, QWidget* parent = nullptr);
    ~ManualTradeDialog() override;

    ManualTradeBloc* bloc() const { return m_bloc; }
    AppDropdown* userField() const { return m_user; }
    AppDropdown* exchangeField() const { return m_exchange; }
    AppDropdown* symbolField() const { return m_symbol; }
    AppDropdown* displayForField() const { return m_displayFor; }
    QLineEdit* qtyEdit() const;
    QLineEdit* lotEdit() const { return m_lot; }
    QLineEdit* priceEdit() const;
    AppSwitch* sameTimeSwitch() const { return m_sameTime; }
    CustomActionButton* buyButton() const { return m_buy; }
    CustomActionButton* sellButton() const { return m_sell; }

private:
    void render(const ManualTradeState& state);
    void react(const ManualTradeState& previous, const ManualTradeState& state);
    void update(const QString& field, const QVariant& value);
    void pickTime(const QString& field);

    QPointer<QWidget> m_launcher;
    ManualTradeDialogServices m_services;
    ManualTradeBloc* m_bloc = nullptr;
    ManualTradeState m_last;
    QWidget* m_loader = nullptr;
    QWidget* m_form = nullptr;
    AppDropdown* m_user = nullptr;
    AppDropdown* m_exchange = nullptr;
    AppDropdown* m_symbol = nullptr;
    AppDropdown* m_displayFor = nullptr;
    CustomInputField* m_qty = nullptr;
    QLineEdit* m_lot = nullptr;
    CustomInputField* m_price = nullptr;
    AppSwitch* m_brk = nullptr;
    AppSwitch* m_sameTime = nullptr;
    CustomInputField* m_orderTime = nullptr;
    AppDatePicker* m_orderDate = nullptr;
    QWidget* m_executionRow = nullptr;
    CustomInputField* m_executionTime = nullptr;
    AppDatePicker* m_executionDate = nullptr;
    CustomInputField* m_device = nullptr;
    CustomInputField* m_ip = nullptr;
    CustomInputField* m_deviceId = nullptr;
    QLabel* m_timeCaption = nullptr;
    QLabel* m_dateCaption = nullptr;
    CustomActionButton* m_buy = nullptr;
    CustomActionButton* m_sell = nullptr;
};

// The last look before a manual trade is sent: every value of the form at the moment Buy or
// Sell was accepted, "No" and "Yes". "Yes" sends the confirmation unless a placement runs.
class ManualTradeConfirmDialog {
public:
    static CommonDialog* show(QWidget* context, ManualTradeBloc* bloc, const ManualTradeState& state, bool buy);
    // The rows of the summary, label and value, in order.
    static QList<QPair<QString, QString>> rows(const ManualTradeState& state, bool buy);
};

} // namespace brakenvale
