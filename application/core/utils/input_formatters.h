#pragma once

#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QLineEdit;

namespace brakenvale {

// The value of a text field: its text and the caret position (UTF-16 code units).
struct EditValue {
    QString text{};
    int caret = 0;

    bool operator==(const EditValue&) const = default;
};

// An edit filter: given the field's previous value and the value an edit proposes, returns the
// value the field keeps. Returning `previous` refuses the edit; a rewriting filter returns its
// new text with the caret at the end. Filters are immutable and may be shared.
class InputFormatter {
public:
    virtual ~InputFormatter() = default;
    virtual EditValue format(const EditValue& previous, const EditValue& proposed) const = 0;
};

using InputFormatterPtr = std::shared_ptr<const InputFormatter>;
using InputFormatterList = QList<InputFormatterPtr>;

// Runs the filters in order, each on the result of the one before.
EditValue applyFormatters(const InputFormatterList& formatters, const EditValue& previous,
                          const EditValue& proposed);

// Hooks `formatters` to the field's user edits (`QLineEdit::textEdited`): every edit is passed
// through them with the value the field held before it. Texts set by code are taken as they are.
// The binding is a child of the field and lives as long as it.
void bindInputFormatters(QLineEdit* field, InputFormatterList formatters);

// The toolkit-style filters. An allow filter keeps only the parts that match; a deny filter
// removes every match; both keep the caret after the same kept characters.
InputFormatterPtr allowPattern(const QRegularExpression& pattern);
InputFormatterPtr denyPattern(const QRegularExpression& pattern);
InputFormatterPtr digitsOnly();
// Cuts the text to `maxLength` characters; an edit that would grow a full field is refused.
InputFormatterPtr lengthLimit(int maxLength);

// A filter that keeps the proposed value when it is empty or `accepts` it, else the previous.
class AcceptingInputFormatter : public InputFormatter {
public:
    EditValue format(const EditValue& previous, const EditValue& proposed) const override;

protected:
    virtual bool accepts(const QString& text) const = 0;
    virtual void refused() const {}
};

// Digits with at most one point.
class DecimalTextInputFormatter : public AcceptingInputFormatter {
protected:
    bool accepts(const QString& text) const override;
};

class NoLeadingZeroTextInputFormatter : public AcceptingInputFormatter {
public:
    explicit NoLeadingZeroTextInputFormatter(bool allowDecimal) : m_allowDecimal(allowDecimal) {}

protected:
    bool accepts(const QString& text) const override;

private:
    bool m_allowDecimal;
};

// A lone point or a number not above `max`.
class MaxDecimalInputFormatter : public AcceptingInputFormatter {
public:
    explicit MaxDecimalInputFormatter(double max = 100) : m_max(max) {}

protected:
    bool accepts(const QString& text) const override;

private:
    double m_max;
};

class SharePercentageInputFormatter : public AcceptingInputFormatter {
protected:
    bool accepts(const QString& text) const override;
};

class ExchangeNameInputFormatter : public AcceptingInputFormatter {
protected:
    bool accepts(const QString& text) const override;
};

class ExchangeSequenceInputFormatter : public AcceptingInputFormatter {
protected:
    bool accepts(const QString& text) const override;
};

// 0 to 60; every refusal calls `onInvalid` first.
class ExchangeSettingMinutesRangeInputFormatter : public AcceptingInputFormatter {
public:
    explicit ExchangeSettingMinutesRangeInputFormatter(std::function<void()> onInvalid = {})
        : m_onInvalid(std::move(onInvalid)) {}

protected:
    bool accepts(const QString& text) const override;
    void refused() const override;

private:
    std::function<void()> m_onInvalid;
};

class WordLimitingTextInputFormatter : public InputFormatter {
public:
    explicit WordLimitingTextInputFormatter(int maxWords) : m_maxWords(maxWords) {}
    EditValue format(const EditValue& previous, const EditValue& proposed) const override;
    static int wordCount(const QString& text);

private:
    int m_maxWords;
};

// "12:1000": two digits, a colon and up to four digits not above 1000.
class LeverageColonInputFormatter : public InputFormatter {
public:
    EditValue format(const EditValue& previous, const EditValue& proposed) const override;
    static bool isValid(const QString& text);
    static QString normalize(const QString& text);
};

// "23:59" typed as digits, the colon inserted.
class TimeColonInputFormatter : public InputFormatter {
public:
    EditValue format(const EditValue& previous, const EditValue& proposed) const override;
    static bool isValid24HourTime(const QString& text);
};

// "12:59" with the hour 01 to 12.
class TimeColon12HourInputFormatter : public InputFormatter {
public:
    EditValue format(const EditValue& previous, const EditValue& proposed) const override;
    static bool isValid12HourTime(const QString& text);
};

// An interest percent: 0 to 100 with up to two decimals.
class InterestPercentFormatter : public AcceptingInputFormatter {
protected:
    bool accepts(const QString& text) const override;
};

class BrokerageEnteredAmountFormatter : public AcceptingInputFormatter {
protected:
    bool accepts(const QString& text) const override;
};

// The place of a minimum-brokerage rule; every edit is accepted (no minimum is enforced while
// typing, the screens check on save).
class MinBrokerageValueFormatter : public InputFormatter {
public:
    EditValue format(const EditValue&, const EditValue& proposed) const override { return proposed; }
};

// The filter lists and checks the screens use, one holder per family of screens.
struct BrokerageSettingsInputFormatters {
    static InputFormatterList enteredAmount();
    static InputFormatterList decimal();
    static InputFormatterList equityFieldFormatters(const QString& fieldKey);
    static QString formatInterestPercent(double value);
};

struct ExchangeSettingsInputFormatters {
    static InputFormatterList holidayName();
    static InputFormatterList minutesRange(std::function<void()> onInvalid);
    static InputFormatterList exchangeSequence();
    static InputFormatterList exchangeName();
    static InputFormatterList time24();
    static InputFormatterList time12();
    static InputFormatterList leverage();
    static bool isValidMinutesRange(const QString& text);
    static bool isValidExchangeSequence(const QString& text);
    static bool isValidExchangeName(const QString& text);
    static bool isValidHolidayName(const QString& text);
};

struct PersonalDetailsInputFormatters {
    static InputFormatterList loginCredentialField();
    static InputFormatterList mobile();
    // The current password of a change takes what user creation allows (20 characters); the
    // new password and its confirmation stay at 10.
    static InputFormatterList changePasswordCurrentField();
    static InputFormatterList changePasswordNewField();
    static InputFormatterList allowedDevice();
    static InputFormatterList userCreationPassword();
    static InputFormatterList freeTextName();
    static InputFormatterList remark();
    static InputFormatterList cutOffPercent();
    static InputFormatterList walletCreditTransactionAmount();
    static bool isValidCutOffPercent(const QString& text);
    static bool isValidCreditAmount(const QString& text);
    static bool isValidAllowedDevice(const QString& text);
    static bool isValidWalletCreditTransactionAmount(const QString& text);
};

struct ProfitLossSharingInputFormatters {
    static InputFormatterList sharePercentage();
    static bool isValidSharePercentage(const QString& text);
    static double downlineSharePct(const QString& text, double uplineShare);
    static bool hasPositiveDownlineShare(const QString& text, double uplineShare);
};

struct TradeMarginInputFormatters {
    static InputFormatterList marginAmount();
    static InputFormatterList marginPercentage();
    static bool isValidMarginAmountValue(double value);
    static bool isValidMarginPercentageValue(double value);
};

} // namespace brakenvale
