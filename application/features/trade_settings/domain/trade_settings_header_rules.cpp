/*
 * Checks the bulk header editor's entries and turns them into an update for the selected exchanges
 * or symbols. The tab index picks which group of the payload is filled, and the first check that
 * fails returns its warning at once, so a partly filled update does not leave the method. The ids
 * of the selected rows are attached by one shared step, run before the entry checks on the
 * Leverage tab and after them on the others. The confirmation text uses the same time conversion
 * as the update, so the UTC time the user reads is the one placed in the payload.
 */
#include "features/trade_settings/domain/trade_settings_header_rules.h"

#include "core/utils/input_formatters.h"
#include "core/utils/number_readers.h"

#include <cmath>

namespace brakenvale::trade_settings {

namespace {

// The text is decoded as UTF-8 because one of the warnings holds a non-ASCII dash.
ValidationFailure headerWarning(const char* message) {
    return ValidationFailure(QString::fromUtf8(message));
}

// A whole number in [0, max] (no upper bound when max < 0): the value, the "not a number"
// warning or the "not whole / out of range" warning.
Result<double> headerWhole(const QString& text, double max, const char* notNumber, const char* notWhole) {
    const std::optional<double> read = realFromText(text);
    if (!read)
        return headerWarning(notNumber);
    const double value = *read;
    // With a maximum of 100, the value 100 passes while 100.5, 101 and -1 do not. A NaN is refused
    // too, since it is unequal to its own floor.
    if (value != std::floor(value) || value < 0 || (max >= 0 && value > max))
        return headerWarning(notWhole);
    return value;
}

bool headerDigitsOnly(const QString& text) {
    // Without this test an empty text would pass, because the loop below would find nothing to
    // refuse.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

QString TradeSettingsHeaderRules::confirmMessage(const TradeSettingsHeaderUpdateInput& input, bool symbolMode) {
    const QString question = QStringLiteral("Are you sure you want to update?");
    if (input.tabIndex != 0 || symbolMode || input.cfExecutedAtIstText.isEmpty())
        return question;
    // A time that does not convert leaves the plain question here; updateFor gives the warning for
    // it.
    const std::optional<QString> utc = CfExecutedAtUtil::istToUtcHms(input.cfExecutedAtIstText);
    if (!utc)
        return question;
    return QStringLiteral("CF executed at ") + input.cfExecutedAtIstText + QStringLiteral(" IST will be saved as ") +
           *utc + QStringLiteral(" UTC.\n") + question;
}

Result<UpdateTradeSettingsParams> TradeSettingsHeaderRules::updateFor(const TradeSettingsHeaderUpdateInput& input,
                                                                      const Selection& selection) {
    // Every later choice uses this local flag and not selection.symbolMode, which may still be set
    // on the Leverage tab.
    const bool symbolMode = selection.symbolMode && input.tabIndex != 2;
    if (selection.selectedRows <= 0)
        return headerWarning(symbolMode ? "Please select at least one symbol."
                                        : "Please select at least one exchange.");
    UpdateTradeSettingsParams out;
    // The chosen rows as ids of the mode, once the entries passed.
    const auto resolved = [&]() -> std::optional<Failure> {
        // Fills one of the two id lists in the captured result and leaves the other empty. Rows
        // can be selected and still have no resolved ids, which is why this is checked apart from
        // the row count.
        if (symbolMode) {
            if (selection.symbolIds.isEmpty())
                return headerWarning("Could not resolve symbol ids for the selected rows.");
            out.symbolIds = selection.symbolIds;
        } else {
            if (selection.exchangeIds.isEmpty())
                return headerWarning("Could not resolve exchange ids for the selected rows.");
            out.exchangeIds = selection.exchangeIds;
        }
        return std::nullopt;
    };
    TradeSettingsUpdatePayload& p = out.payload;
    switch (input.tabIndex) {
    case 0: {
        // An unknown label stops here, so the two uses... tests below see one of the three full
        // labels, and at least one of them is true.
        const std::optional<QString> type = TradeMarginTypeLabels::toApi(input.marginTypeLabel);
        if (!type)
            return headerWarning("Invalid margin type.");
        p.marginType = type;
        const bool pct = TradeMarginTypeLabels::usesPercentage(input.marginTypeLabel);
        const bool amt = TradeMarginTypeLabels::usesAmount(input.marginTypeLabel);
        const char* pctWhole = "Margin percentage must be a whole number from 0 to 100 (no decimals).";
        const char* amtWhole = "Margin amount must be a whole number (no decimals).";
        // The checks run in the order percentage, amount, CF percentage, CF amount, and the first
        // bad entry decides the warning. "Both" requires all four entries.
        if (pct) {
            const Result<double> v = headerWhole(input.marginPctText, 100, "Enter valid margin percentage.", pctWhole);
            if (v.isFailure())
                return v.failure();
            p.marginPct = v.value();
        }
        if (amt) {
            // The -1 switches off the upper bound, so an amount may be as large as the number
            // reader accepts.
            const Result<double> v = headerWhole(input.marginAmtText, -1, "Enter valid margin amount.", amtWhole);
            if (v.isFailure())
                return v.failure();
            p.marginAmt = v.value();
        }
        if (pct) {
            const Result<double> v =
                headerWhole(input.cfMarginPctText, 100, "Enter valid CF margin percentage.", pctWhole);
            if (v.isFailure())
                return v.failure();
            p.cfMarginPct = v.value();
        }
        if (amt) {
            const Result<double> v = headerWhole(input.cfMarginAmtText, -1, "Enter valid CF margin amount.", amtWhole);
            if (v.isFailure())
                return v.failure();
            p.cfMarginAmt = v.value();
        }
        // A blank time is no error: cfExecutedAt stays unset and the key is left out of the
        // request.
        if (!symbolMode && !input.cfExecutedAtIstText.isEmpty()) {
            if (!TimeColonInputFormatter::isValid24HourTime(input.cfExecutedAtIstText))
                return headerWarning("Enter a valid CF executed at time (HH:mm, 00:00–23:59 IST).");
            // The payload holds the converted clock, not the entry: 09:15 becomes 03:45:00.
            const std::optional<QString> utc = CfExecutedAtUtil::istToUtcHms(input.cfExecutedAtIstText);
            if (!utc)
                return headerWarning("Could not convert CF executed at time to UTC.");
            p.cfExecutedAt = utc;
        }
        break;
    }
    case 1: {
        const QString label = input.brokerageTypeLabel.trimmed();
        const bool turnover = label == u"Turnover Wise" || label == u"Both";
        const bool lot = label == u"Lot Wise" || label == u"Both";
        if (!turnover && !lot)
            return headerWarning("Invalid brokerage type.");
        // "Both" is tested first because it also sets the turnover flag and would otherwise be
        // sent as "TURNOVER".
        p.brokerageType = label == u"Both" ? QStringLiteral("BOTH")
                          : turnover       ? QStringLiteral("TURNOVER")
                                           : QStringLiteral("LOT");
        const char* bad = "Enter a valid brokerage amount. Only numbers 0 or greater are allowed.";
        if (turnover) {
            // Signs, decimal points and blanks are refused, so "12" passes while "12.5" and "-3"
            // do not.
            if (!headerDigitsOnly(input.turnoverBrokerageText))
                return headerWarning(bad);
            p.brokerageTurnover = input.turnoverBrokerageText.toDouble();
        }
        if (lot) {
            if (!headerDigitsOnly(input.lotBrokerageText))
                return headerWarning(bad);
            p.brokerageLot = input.lotBrokerageText.toDouble();
        }
        break;
    }
    case 2: {
        // This tab reports unresolved ids before looking at the entry and returns by itself,
        // without reaching the shared check after the switch.
        if (const std::optional<Failure> unresolved = resolved())
            return *unresolved;
        if (input.leverageText.isEmpty())
            return headerWarning("Please enter leverage.");
        if (!LeverageColonInputFormatter::isValid(input.leverageText))
            return headerWarning("Enter leverage as 01:10 (max 01:1000).");
        p.leverage = input.leverageText.trimmed();
        return out;
    }
    case 3: {
        bool ok = false;
        // The flag tells a typed 0, which is accepted, from a text that is no whole number, for
        // which toInt also returns 0.
        const int seconds = input.tradeSecondsText.trimmed().toInt(&ok);
        if (!ok || seconds < 0)
            return headerWarning("Enter a valid trade seconds value.");
        p.tradeSeconds = seconds;
        break;
    }
    default:
        return headerWarning("Invalid margin type.");
    }
    // The Margin, Brokerage and Trade Seconds tabs come here with valid entries, so a wrong entry
    // is reported before unresolved ids.
    if (const std::optional<Failure> unresolved = resolved())
        return *unresolved;
    return out;
}

} // namespace brakenvale::trade_settings
