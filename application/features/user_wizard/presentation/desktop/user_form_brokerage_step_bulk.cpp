// The brokerage step's bulk bar: the view-mode switch, the bulk amounts and Apply.
#include "features/user_wizard/presentation/desktop/user_form_brokerage_step_view.h"

#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_cell_editors.h"
#include "features/user_wizard/presentation/desktop/user_form_step_texts.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace brakenvale {

namespace {

using BrkViewGetters = UserFormStateBrokerageGetters;
using namespace user_form_step_texts;

} // namespace

QPushButton* BrokerageSettingStepView::modeButton(const QString& mode) const {
    for (QPushButton* button : m_modeButtons)
        if (button->text() == mode)
            return button;
    return nullptr;
}

void BrokerageSettingStepView::rebuildModeSwitch(const QStringList& modes) {
    qDeleteAll(m_modeButtons);
    m_modeButtons.clear();
    for (const QString& mode : modes) {
        auto* button = new QPushButton(mode, this);
        button->setObjectName(QStringLiteral("brokerageMode"));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, mode] { modePressed(mode); });
        m_modeRow->addWidget(button);
        m_modeButtons.append(button);
    }
}

void BrokerageSettingStepView::modePressed(const QString& mode) {
    const UserFormState& state = lastState();
    if (BrkViewGetters::isClientBrokerageFlow(state)) {
        m_bulkMode = mode;
        if (mode != state.brokerageViewMode)
            send(UpdateBrokerageViewModeEvent{mode});
        else
            redraw(state);
        return;
    }
    if (mode == state.brokerageViewMode) {
        redraw(state);
        return;
    }
    moveBulkText(state.brokerageViewMode, mode);
    if (mode != kBrkStepBoth)
        m_bulkMode = mode;
    scheduleCellRefresh();
    send(UpdateBrokerageViewModeEvent{mode});
}

void BrokerageSettingStepView::moveBulkText(const QString& from, const QString& to) {
    QLineEdit* single = m_bulkAmount->lineEdit();
    QLineEdit* lot = m_bulkLot->lineEdit();
    if (from == kBrkStepLot && to == kBrkStepBoth) {
        if (lot->text().isEmpty())
            lot->setText(single->text());
        single->clear();
    } else if (from == kBrkStepBoth && to == kBrkStepLot) {
        single->setText(lot->text());
        lot->clear();
    } else if (to != kBrkStepBoth) {
        lot->clear();
    }
}

void BrokerageSettingStepView::scheduleCellRefresh() {
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshScheduled = false;
        m_editors->clear();
        redraw(lastState());
    });
}

bool BrokerageSettingStepView::selectionMatches(const UserFormState& state, const QString& mode) const {
    const auto fits = [&](const QString& exchange) {
        return mode == kBrkStepLot ? BrkViewGetters::exchangeShowsLot(state, exchange)
                                   : BrkViewGetters::exchangeShowsTurnover(state, exchange);
    };
    if (state.selectedBrokerageExchange)
        return fits(*state.selectedBrokerageExchange);
    for (const QString& exchange : state.selectedBrokerageExchanges)
        if (fits(exchange))
            return true;
    return false;
}

void BrokerageSettingStepView::showError(const QString& message) {
    send(ShowUserFormErrorEvent{message});
}

void BrokerageSettingStepView::apply() {
    const UserFormState& state = lastState();
    const bool anySelected = state.selectedBrokerageExchange ? !state.selectedBrokerageSymbols.isEmpty()
                                                             : !state.selectedBrokerageExchanges.isEmpty();
    if (!anySelected) {
        showError(kBrkNoRow);
        return;
    }
    const bool client = BrkViewGetters::isClientBrokerageFlow(state);
    if (!client && state.brokerageViewMode == kBrkStepBoth) {
        applyMasterBoth(state);
        return;
    }
    const QString mode =
        client ? (state.brokerageViewMode == kBrkStepLot ? kBrkStepLot : kBrkStepTurnover) : m_bulkMode;
    const QString amount = m_bulkAmount->lineEdit()->text().trimmed();
    if ((client || !amount.isEmpty()) && !selectionMatches(state, mode)) {
        showError(mode == kBrkStepLot ? kBrkNoLotRows : kBrkNoTurnoverRows);
        return;
    }
    ApplyBrokerageTableEvent event;
    if (!amount.isEmpty()) {
        (mode == kBrkStepLot ? event.lot : event.turnover) = amount;
    }
    if (client || !amount.isEmpty())
        event.viewMode = mode;
    send(event);
    if (!amount.isEmpty()) {
        m_bulkAmount->lineEdit()->clear();
        scheduleCellRefresh();
    }
}

void BrokerageSettingStepView::applyMasterBoth(const UserFormState& state) {
    const QString turnover = m_bulkAmount->lineEdit()->text().trimmed();
    const QString lot = m_bulkLot->lineEdit()->text().trimmed();
    if ((!turnover.isEmpty() && !BrokerageTradeSettingsUtil::isValidEnteredAmount(turnover)) ||
        (!lot.isEmpty() && !BrokerageTradeSettingsUtil::isValidEnteredAmount(lot))) {
        showError(kBrkInvalidAmount);
        return;
    }
    if (!turnover.isEmpty() && !selectionMatches(state, kBrkStepTurnover)) {
        showError(kBrkNoTurnoverRows);
        return;
    }
    if (!lot.isEmpty() && !selectionMatches(state, kBrkStepLot)) {
        showError(kBrkNoLotRows);
        return;
    }
    ApplyBrokerageTableEvent event;
    event.turnover = turnover;
    event.lot = lot;
    send(event);
    if (turnover.isEmpty() && lot.isEmpty())
        return;
    if (!turnover.isEmpty())
        m_bulkAmount->lineEdit()->clear();
    if (!lot.isEmpty())
        m_bulkLot->lineEdit()->clear();
    scheduleCellRefresh();
}

} // namespace brakenvale
