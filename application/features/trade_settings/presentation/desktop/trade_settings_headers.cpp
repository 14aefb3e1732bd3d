/*
 * Builds the entry forms above the trade settings table, one row for each tab, with a shared
 * Update button and the count and search box. All rows are created once in the constructor; the
 * setters store the tab, mode or type label, and one function then works out what is visible. A
 * radio choice is only signalled, and takes effect when the owner calls the matching label setter.
 * Pressing Update takes a snapshot of all entries, asks for confirmation and emits that same
 * snapshot. The widget saves nothing itself; it reports input to its owner.
 */
#include "features/trade_settings/presentation/desktop/trade_settings_headers.h"

#include "core/utils/input_formatters.h"
#include "core/widgets/common/labelled_field.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/trade_settings/domain/trade_settings_header_rules.h"
#include "features/trade_settings/presentation/desktop/count_and_search.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace brakenvale::trade_settings {

namespace {

// Names the field and, with "Edit" added, its inner line edit, so "marginPct" holds
// "marginPctEdit". The hint doubles as the accessible name; a field whose hint is only a pattern,
// such as "HH:mm", has to have that name replaced by the caller afterwards.
CustomInputField* tsField(const QString& name, const QString& hint, InputFormatterList formatters, QWidget* parent,
                          double width = 170) {
    CustomInputField::Options options;
    options.hint = hint;
    options.formatters = std::move(formatters);
    options.width = width;
    auto* field = new CustomInputField(options, parent);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    field->lineEdit()->setAccessibleName(hint);
    return field;
}

InputFormatterList tsWholeNumber() {
    return {digitsOnly(), std::make_shared<NoLeadingZeroTextInputFormatter>(false)};
}

// The label is both the option's value and its text. That is why the chosen value can be turned
// into a string and passed on as the type label without any mapping.
QList<RadioOption> tsOptions(const QStringList& labels) {
    QList<RadioOption> out;
    for (const QString& label : labels)
        out.append(RadioOption{label, label});
    return out;
}

QString tsTrimmed(const CustomInputField* field) {
    return field->lineEdit()->text().trimmed();
}

} // namespace

// The two type labels are set first because the radio groups take them as their starting choice.
// applyVisibility comes last because it uses every row, the entries and the search box, all of
// which must exist by then. Each widget gets a parent, so Qt deletes it with this one.
TradeSettingsHeaders::TradeSettingsHeaders(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tradeSettingsHeaders"));
    m_marginType = TradeMarginTypeLabels::percentageWise();
    m_brokerageType = QStringLiteral("Turnover Wise");
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* forms = new QVBoxLayout;
    forms->setSpacing(10);
    outer->addLayout(forms, 1);

    // Margin: the type, the four values, and in exchange mode the CF executed-at time.
    m_marginRow = new QWidget(this);
    {
        auto* column = new QVBoxLayout(m_marginRow);
        column->setContentsMargins(0, 0, 0, 0);
        auto* typeRow = new QHBoxLayout;
        typeRow->addWidget(new QLabel(QStringLiteral("Margin Type"), m_marginRow));
        m_marginTypes =
            new AppRadioGroup(tsOptions({TradeMarginTypeLabels::percentageWise(), TradeMarginTypeLabels::amountWise(),
                                         TradeMarginTypeLabels::both()}),
                              m_marginType, {}, m_marginRow);
        m_marginTypes->setObjectName(QStringLiteral("marginTypeGroup"));
        typeRow->addWidget(m_marginTypes);
        typeRow->addStretch(1);
        column->addLayout(typeRow);
        auto* values = new QHBoxLayout;
        m_marginPct = tsField(QStringLiteral("marginPct"), QStringLiteral("Margin (%)"),
                              TradeMarginInputFormatters::marginPercentage(), m_marginRow);
        m_cfMarginPct = tsField(QStringLiteral("cfMarginPct"), QStringLiteral("CF Margin (%)"),
                                TradeMarginInputFormatters::marginPercentage(), m_marginRow);
        m_marginAmt = tsField(QStringLiteral("marginAmt"), QStringLiteral("Margin (Amt)"),
                              TradeMarginInputFormatters::marginAmount(), m_marginRow);
        m_cfMarginAmt = tsField(QStringLiteral("cfMarginAmt"), QStringLiteral("CF Margin (Amt)"),
                                TradeMarginInputFormatters::marginAmount(), m_marginRow);
        // The visible label is taken from each field's hint, so changing a hint in tsField's
        // arguments also changes the label and the accessible name. The loop's order is the order
        // on screen.
        for (CustomInputField* field : {m_marginPct, m_cfMarginPct, m_marginAmt, m_cfMarginAmt})
            values->addWidget(makeLabelledField(field->options().hint, field, m_marginRow));
        values->addStretch(1);
        column->addLayout(values);
        // A child of the margin row, so it can appear on the margin tab only, whatever
        // setExchangeMode says.
        m_cfRow = new QWidget(m_marginRow);
        auto* cf = new QHBoxLayout(m_cfRow);
        cf->setContentsMargins(0, 0, 0, 0);
        m_cfExecutedAt = tsField(QStringLiteral("cfExecutedAt"), QStringLiteral("HH:mm"),
                                 ExchangeSettingsInputFormatters::time24(), m_cfRow);
        // Replaces the pattern "HH:mm" that tsField took from the hint, so that a screen reader
        // names the field by its meaning.
        m_cfExecutedAt->lineEdit()->setAccessibleName(QStringLiteral("CF Executed At (IST)"));
        cf->addWidget(makeLabelledField(QStringLiteral("CF Executed At (IST)"), m_cfExecutedAt, m_cfRow));
        m_preview = new QLabel(m_cfRow);
        m_preview->setObjectName(QStringLiteral("cfExecutedAtUtcPreview"));
        cf->addWidget(m_preview, 0, Qt::AlignBottom);
        cf->addStretch(1);
        column->addWidget(m_cfRow);
        // The preview follows each change of the entry and is cleared as soon as the time is no
        // longer valid.
        connect(m_cfExecutedAt, &CustomInputField::changed, this, [this] { refreshPreview(); });
        // m_marginType is not touched here. Until the owner answers with setMarginTypeLabel,
        // input() reports the previous label and the shown entries stay as they were.
        connect(m_marginTypes, &AppRadioGroup::chosen, this,
                [this](const QVariant& value) { Q_EMIT marginTypeChosen(value.toString()); });
    }
    forms->addWidget(m_marginRow);

    m_brokerageRow = new QWidget(this);
    {
        auto* column = new QVBoxLayout(m_brokerageRow);
        column->setContentsMargins(0, 0, 0, 0);
        auto* typeRow = new QHBoxLayout;
        typeRow->addWidget(new QLabel(QStringLiteral("Brokerage Type"), m_brokerageRow));
        // The three labels must match, letter for letter, the ones compared in applyVisibility and
        // the default set at the top of the constructor. A label that differs would hide both
        // brokerage entries.
        m_brokerageTypes = new AppRadioGroup(
            tsOptions({QStringLiteral("Turnover Wise"), QStringLiteral("Lot Wise"), QStringLiteral("Both")}),
            m_brokerageType, {}, m_brokerageRow);
        m_brokerageTypes->setObjectName(QStringLiteral("brokerageTypeGroup"));
        typeRow->addWidget(m_brokerageTypes);
        typeRow->addStretch(1);
        column->addLayout(typeRow);
        auto* values = new QHBoxLayout;
        m_turnover = tsField(QStringLiteral("brokerageTurnover"), QStringLiteral("Brokerage (Turnover 1/Cr.)"),
                             BrokerageSettingsInputFormatters::enteredAmount(), m_brokerageRow, 220);
        m_lot = tsField(QStringLiteral("brokerageLot"), QStringLiteral("Brokerage (lot)"),
                        BrokerageSettingsInputFormatters::enteredAmount(), m_brokerageRow);
        values->addWidget(makeLabelledField(m_turnover->options().hint, m_turnover, m_brokerageRow));
        values->addWidget(makeLabelledField(m_lot->options().hint, m_lot, m_brokerageRow));
        values->addStretch(1);
        column->addLayout(values);
        // As with the margin type, the choice is only reported; setBrokerageTypeLabel makes it
        // count.
        connect(m_brokerageTypes, &AppRadioGroup::chosen, this,
                [this](const QVariant& value) { Q_EMIT brokerageTypeChosen(value.toString()); });
    }
    forms->addWidget(m_brokerageRow);

    m_leverageRow = new QWidget(this);
    {
        auto* row = new QHBoxLayout(m_leverageRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(QStringLiteral("Leverage"), m_leverageRow));
        m_leverage = tsField(QStringLiteral("leverage"), QStringLiteral("00:00"),
                             ExchangeSettingsInputFormatters::leverage(), m_leverageRow);
        // The hint is the pattern "00:00", so the accessible name is set anew here too.
        m_leverage->lineEdit()->setAccessibleName(QStringLiteral("Leverage"));
        row->addWidget(m_leverage);
        row->addStretch(1);
    }
    forms->addWidget(m_leverageRow);

    m_tradeSecondsRow = new QWidget(this);
    {
        auto* row = new QHBoxLayout(m_tradeSecondsRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(QStringLiteral("Trade Seconds"), m_tradeSecondsRow));
        m_tradeSeconds = tsField(QStringLiteral("tradeSeconds"), QStringLiteral("Trade Seconds"), tsWholeNumber(),
                                 m_tradeSecondsRow);
        row->addWidget(m_tradeSeconds);
        row->addStretch(1);
    }
    forms->addWidget(m_tradeSecondsRow);

    // One button serves all four tabs; the snapshot's tabIndex tells the receiver which form was
    // confirmed.
    m_update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 110}, this);
    m_update->setObjectName(QStringLiteral("tradeSettingsUpdate"));
    outer->addWidget(m_update, 0, Qt::AlignBottom);
    connect(m_update, &QAbstractButton::clicked, this, [this] { onUpdatePressed(); });

    m_countAndSearch = new CountAndSearch(QStringLiteral("tradeSettings"), this);
    outer->addWidget(m_countAndSearch, 0, Qt::AlignBottom);
    applyVisibility();
}

QLineEdit* TradeSettingsHeaders::searchBox() const {
    return m_countAndSearch->searchBox();
}

// Only visibility changes. Text typed on another tab stays in its fields and is there again when
// the user comes back.
void TradeSettingsHeaders::setTab(int tab) {
    m_tab = tab;
    applyVisibility();
}

// Completes a margin type choice: it stores the label for input(), moves the radio group to it and
// shows the entries that belong to it. All three steps are needed to keep the form and the
// reported label in agreement.
void TradeSettingsHeaders::setMarginTypeLabel(const QString& label) {
    m_marginType = label;
    m_marginTypes->setGroupValue(label);
    applyVisibility();
}

void TradeSettingsHeaders::setBrokerageTypeLabel(const QString& label) {
    m_brokerageType = label;
    m_brokerageTypes->setGroupValue(label);
    applyVisibility();
}

void TradeSettingsHeaders::setRecordCount(int count) {
    m_countAndSearch->setCount(count);
}

// The flag makes onUpdatePressed ignore presses while a change runs; the button's loading state is
// the part the user sees.
void TradeSettingsHeaders::setUpdating(bool updating) {
    m_updating = updating;
    m_update->setLoading(updating);
}

// Affects both the CF executed-at row and the wording of the confirm question, which is given the
// opposite of this flag.
void TradeSettingsHeaders::setExchangeMode(bool exchangeMode) {
    m_exchangeMode = exchangeMode;
    applyVisibility();
}

// Works out everything from the stored tab, mode and labels, so it can be called after any change
// and in any order. The search box is hidden on tab 2, leverage. Entries inside a hidden row are
// still updated, which makes them right when their tab is shown.
void TradeSettingsHeaders::applyVisibility() {
    m_marginRow->setVisible(m_tab == 0);
    m_brokerageRow->setVisible(m_tab == 1);
    m_leverageRow->setVisible(m_tab == 2);
    m_tradeSecondsRow->setVisible(m_tab == 3);
    m_countAndSearch->setVisible(m_tab != 2);
    m_cfRow->setVisible(m_exchangeMode);
    const bool pct = TradeMarginTypeLabels::usesPercentage(m_marginType);
    const bool amt = TradeMarginTypeLabels::usesAmount(m_marginType);
    // Each entry sits in a box with its label.
    m_marginPct->parentWidget()->setVisible(pct);
    // Hiding the parent box takes the label away with the entry; hiding the field alone would
    // leave its label behind.
    m_cfMarginPct->parentWidget()->setVisible(pct);
    m_marginAmt->parentWidget()->setVisible(amt);
    m_cfMarginAmt->parentWidget()->setVisible(amt);
    // "Both" shows the two entries, either other label shows one, and an unknown label shows none.
    const bool both = m_brokerageType == u"Both";
    m_turnover->parentWidget()->setVisible(both || m_brokerageType == u"Turnover Wise");
    m_lot->parentWidget()->setVisible(both || m_brokerageType == u"Lot Wise");
}

// Gives empty text for an incomplete or invalid time and when the conversion yields nothing, which
// blanks the preview label. IST is five and a half hours ahead of UTC, so an entry of 09:15 is
// previewed as 03:45, and 02:00 as 20:30, which falls on the day before.
QString TradeSettingsHeaders::utcPreview() const {
    const QString text = m_cfExecutedAt->lineEdit()->text();
    if (!TimeColonInputFormatter::isValid24HourTime(text))
        return {};
    const std::optional<QString> utc = CfExecutedAtUtil::istToUtcHms(text);
    return utc ? QStringLiteral("UTC: ") + *utc : QString();
}

void TradeSettingsHeaders::refreshPreview() {
    m_preview->setText(utcPreview());
}

// Reads every form, not just the visible one, so hidden entries may carry text left from earlier.
// The receiver has to go by tabIndex and the type labels to know which values count.
TradeSettingsHeaderUpdateInput TradeSettingsHeaders::input() const {
    TradeSettingsHeaderUpdateInput in;
    in.tabIndex = m_tab;
    // The leverage text goes through the formatter's normalize, where the other entries are only
    // trimmed.
    in.leverageText = LeverageColonInputFormatter::normalize(m_leverage->lineEdit()->text());
    in.tradeSecondsText = tsTrimmed(m_tradeSeconds);
    in.marginTypeLabel = m_marginType;
    in.marginPctText = tsTrimmed(m_marginPct);
    in.marginAmtText = tsTrimmed(m_marginAmt);
    in.cfMarginPctText = tsTrimmed(m_cfMarginPct);
    in.cfMarginAmtText = tsTrimmed(m_cfMarginAmt);
    in.cfExecutedAtIstText = tsTrimmed(m_cfExecutedAt);
    in.brokerageTypeLabel = m_brokerageType;
    in.turnoverBrokerageText = tsTrimmed(m_turnover);
    in.lotBrokerageText = tsTrimmed(m_lot);
    return in;
}

// The question text and the later signal are both built from one snapshot, so what the user agrees
// to is what is reported, even if a field or the tab changes while the dialog is open.
void TradeSettingsHeaders::onUpdatePressed() {
    if (m_updating)
        return;
    // The entries as they were when the question was asked are what "Yes" reports.
    const TradeSettingsHeaderUpdateInput in = input();
    // The answer comes through a callback, and this widget may have been deleted by then. QPointer
    // turns null in that case and the signal is skipped; a captured `this` would dangle.
    QPointer<TradeSettingsHeaders> self(this);
    ConfirmActionDialog::show(
        this, TradeSettingsHeaderRules::confirmMessage(in, !m_exchangeMode),
        [self, in] {
            if (self)
                Q_EMIT self->updateConfirmed(in);
        },
        QStringLiteral("Confirm Update"));
}

} // namespace brakenvale::trade_settings
