/*
 * Filters what a user types into line edits and checks finished field values. A formatter receives
 * the last accepted value and the proposed one, and returns the proposal, a reworked form of it,
 * or the previous value to refuse the edit. `bindInputFormatters` attaches a list to a field, and
 * `applyFormatters` runs that list in order, each formatter working on the result of the one
 * before. Filters have to let half-typed values through, so separate `isValid` checks judge the
 * whole text.
 */
#include "core/utils/input_formatters.h"

#include "core/utils/decimal_amount.h"
#include "core/utils/number_readers.h"

#include <QLineEdit>
#include <QPointer>

#include <cmath>

namespace brakenvale {

namespace {

// Each part is optional, so the half-typed "5.", ".5" and "." match, as does empty text.
const QRegularExpression& decimalPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^\d*\.?\d*$)"));
    return pattern;
}

bool matches(const QRegularExpression& pattern, const QString& text) {
    return pattern.match(text).hasMatch();
}

// Compares with '0' to '9' directly, so digits of other scripts are dropped along with letters and
// separators.
QString digitsOf(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

// The size is read before the text is moved out; afterwards it could no longer be relied on.
EditValue atEnd(QString text) {
    const int caret = int(text.size());
    return {std::move(text), caret};
}

// Text beyond the range of `qint64` fails to parse like any other unreadable text, so the range
// check below refuses it instead of seeing a wrapped number.
std::optional<qint64> intOf(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool intInRange(const QString& text, qint64 low, qint64 high) {
    const std::optional<qint64> value = intOf(text.trimmed());
    return value && *value >= low && *value <= high;
}

// Keeps (allow) or drops (deny) the matches of a pattern; the caret stays after the same kept
// characters.
class PatternFilter : public InputFormatter {
public:
    PatternFilter(QRegularExpression pattern, bool allow)
        : m_pattern(std::move(pattern)), m_allow(allow) {}

    // Collects the ranges to keep, then joins them; the previous value is not used, so an edit is
    // reduced and never refused. Denying blanks in "ab cd" keeps [0, 2) and [3, 5), giving "abcd".
    // A caret at 4 counts 2 characters from the first piece and 1 from the second, and ends at 3.
    EditValue format(const EditValue&, const EditValue& proposed) const override {
        const QString& text = proposed.text;
        QList<std::pair<qsizetype, qsizetype>> kept; // [begin, end) of kept pieces
        qsizetype position = 0;
        auto it = m_pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // A pattern whose parts are all optional can match nothing at all, and such a match
            // neither keeps nor drops a character.
            if (m.capturedLength() == 0)
                continue;
            if (m_allow)
                kept.append({m.capturedStart(), m.capturedEnd()});
            else if (m.capturedStart() > position)
                kept.append({position, m.capturedStart()});
            // For a deny filter this is where the next kept piece begins, just after the dropped
            // match.
            position = m.capturedEnd();
        }
        // The text after the last denied match belongs to no match, so it is added here. With no
        // match at all, this keeps the whole text.
        if (!m_allow && position < text.size())
            kept.append({position, text.size()});
        EditValue out;
        for (const auto& [begin, end] : kept) {
            out.text += QStringView(text).mid(begin, end - begin);
            if (proposed.caret > begin)
                out.caret += int(std::min(end, qsizetype(proposed.caret)) - begin);
        }
        return out;
    }

private:
    QRegularExpression m_pattern;
    bool m_allow;
};

// Handles over-long text in two ways. In a field that is already full the edit is refused, so a
// character typed in the middle does not push the last one out. In a shorter field the text is
// cut, so a long paste keeps its first `m_max` characters.
class LengthLimit : public InputFormatter {
public:
    explicit LengthLimit(int maxLength) : m_max(maxLength) {}

    EditValue format(const EditValue& previous, const EditValue& proposed) const override {
        if (proposed.text.size() <= m_max)
            return proposed;
        if (previous.text.size() == m_max)
            return previous;
        return {proposed.text.left(m_max), std::min(proposed.caret, m_max)};
    }

private:
    int m_max;
};

// Shared by both clock filters; `firstTwoOk` decides the hour range.
EditValue formatClock(const EditValue& previous, const EditValue& proposed,
                      bool (*firstTwoOk)(int)) {
    // The text is rebuilt from its digits on every edit, so the colon is placed by the filter and
    // need not be typed: "0915" becomes "09:15".
    const QString digits = digitsOf(proposed.text);
    if (digits.isEmpty())
        return {};
    if (digits.size() > 4)
        return previous;
    // A single digit is let through unchecked, since the hour can only be judged once its second
    // digit is there.
    if (digits.size() >= 2 && !firstTwoOk(digits.left(2).toInt()))
        return previous;
    // A minute cannot start with 6 or more, so "096" is refused before its fourth digit.
    if (digits.size() >= 3 && digits[2] > QLatin1Char('5'))
        return previous;
    if (digits.size() == 4 && digits.mid(2, 2).toInt() > 59)
        return previous;
    // No colon follows two digits yet. If one were added here, deleting it with backspace would
    // bring it straight back.
    if (digits.size() <= 2)
        return atEnd(digits);
    return atEnd(digits.left(2) + QLatin1Char(':') + digits.mid(2));
}

// Exactly four digits are needed, so "9:15" fails while "09:15" passes. Other characters are
// ignored, which lets "0915" pass as well.
bool validClock(const QString& text, int lowHour, int highHour) {
    const QString digits = digitsOf(text);
    if (digits.size() != 4)
        return false;
    const int hour = digits.left(2).toInt();
    const int minute = digits.mid(2).toInt();
    return hour >= lowHour && hour <= highHour && minute <= 59;
}

// Keeps the field's last accepted value and filters each user edit against it.
class FormatterBinding : public QObject {
public:
    // The field is the parent of the binding, so the binding is deleted with it and `m_field`
    // needs no ownership of its own.
    FormatterBinding(QLineEdit* field, InputFormatterList formatters)
        : QObject(field), m_field(field), m_formatters(std::move(formatters)),
          m_last{field->text(), field->cursorPosition()} {
        // `textEdited` is sent for the user's edits only, not for `setText`, so text set by code
        // is not filtered.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { onEdited(text); });
        // A user edit announces its text as changed after it was edited: by then the filters may
        // have refused it, and the field holds the kept text. Only a text the field still holds
        // (one set by code) becomes the last value.
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!m_applying && text == m_field->text())
                m_last = {text, m_field->cursorPosition()};
        });
    }

private:
    void onEdited(const QString& text) {
        const EditValue proposed{text, m_field->cursorPosition()};
        const EditValue kept = applyFormatters(m_formatters, m_last, proposed);
        // `setText` below sends `textChanged` at once. The flag keeps that handler from recording
        // the text with a caret that is not yet in place.
        m_applying = true;
        // An accepted text is not set again, because `setText` clears the field's undo history.
        if (kept.text != text)
            m_field->setText(kept.text);
        // `setText` leaves the caret at the end of the text, so it is moved only after the text is
        // in place.
        m_field->setCursorPosition(kept.caret);
        m_applying = false;
        m_last = kept;
    }

    QLineEdit* m_field;
    InputFormatterList m_formatters;
    EditValue m_last;
    bool m_applying = false;
};

} // namespace

// `previous` stays the same for the whole list, so any formatter can fall back to the last
// accepted value, while `value` carries the result from one to the next. A fallback in the middle
// of the list still passes through the formatters after it.
EditValue applyFormatters(const InputFormatterList& formatters, const EditValue& previous,
                          const EditValue& proposed) {
    EditValue value = proposed;
    for (const InputFormatterPtr& formatter : formatters)
        value = formatter->format(previous, value);
    // The caret is brought back inside the final text, whatever position the last formatter
    // returned.
    value.caret = std::clamp(value.caret, 0, int(value.text.size()));
    return value;
}

// A null field is ignored. The pointer from `new` is not kept, since the binding belongs to the
// field.
void bindInputFormatters(QLineEdit* field, InputFormatterList formatters) {
    if (field != nullptr)
        new FormatterBinding(field, std::move(formatters));
}

InputFormatterPtr allowPattern(const QRegularExpression& pattern) {
    return std::make_shared<PatternFilter>(pattern, true);
}

InputFormatterPtr denyPattern(const QRegularExpression& pattern) {
    return std::make_shared<PatternFilter>(pattern, false);
}

// The filter holds no state that changes, so one instance can serve every field that asks for it.
InputFormatterPtr digitsOnly() {
    static const InputFormatterPtr filter = allowPattern(QRegularExpression(QStringLiteral("[0-9]")));
    return filter;
}

InputFormatterPtr lengthLimit(int maxLength) { return std::make_shared<LengthLimit>(maxLength); }

// Empty text passes without asking `accepts`, so a field can be cleared even where the pattern
// demands a digit. `refused` runs before the previous value is returned.
EditValue AcceptingInputFormatter::format(const EditValue& previous, const EditValue& proposed) const {
    if (proposed.text.isEmpty() || accepts(proposed.text))
        return proposed;
    refused();
    return previous;
}

bool DecimalTextInputFormatter::accepts(const QString& text) const {
    return matches(decimalPattern(), text);
}

// A single "0" passes in both modes and "05" in neither. With decimals allowed, "0.5" passes
// because only a digit straight after the leading zero is refused.
bool NoLeadingZeroTextInputFormatter::accepts(const QString& text) const {
    if (m_allowDecimal) {
        static const QRegularExpression zeroDigit(QStringLiteral(R"(^0\d)"));
        return matches(decimalPattern(), text) && !matches(zeroDigit, text);
    }
    static const QRegularExpression digits(QStringLiteral(R"(^\d+$)"));
    return matches(digits, text) && !(text.size() > 1 && text.startsWith(QLatin1Char('0')));
}

bool MaxDecimalInputFormatter::accepts(const QString& text) const {
    // A lone point is the start of ".5" and is let through before the text is read as a number.
    if (text == QLatin1String("."))
        return true;
    const std::optional<double> value = realFromText(text);
    return value && *value <= m_max;
}

// The pattern bounds the length and the comparison bounds the value: "100" passes, "101" and
// "0100" do not.
bool SharePercentageInputFormatter::accepts(const QString& text) const {
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{1,3}$)"));
    return matches(pattern, text) && text.toInt() <= 100;
}

bool ExchangeNameInputFormatter::accepts(const QString& text) const {
    // The hyphen stands last in the class, where PCRE2 reads it as a character.
    static const QRegularExpression allowed(QStringLiteral(R"(^[a-zA-Z\s_./&+()'-]*$)"));
    static const QRegularExpression digit(QStringLiteral(R"(\d)"));
    return matches(allowed, text) && !matches(digit, text);
}

// The pattern refuses a leading zero, so neither "0" nor "07" passes; the range then stops at 100.
bool ExchangeSequenceInputFormatter::accepts(const QString& text) const {
    static const QRegularExpression pattern(QStringLiteral(R"(^[1-9]\d*$)"));
    return matches(pattern, text) && intInRange(text, 1, 100);
}

bool ExchangeSettingMinutesRangeInputFormatter::accepts(const QString& text) const {
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{1,2}$)"));
    return matches(pattern, text) && text.toInt() <= 60;
}

// The callback is optional, so an empty one is skipped. It runs once for each refused edit.
void ExchangeSettingMinutesRangeInputFormatter::refused() const {
    if (m_onInvalid)
        m_onInvalid();
}

// An edit that goes over the limit is refused whole, a paste included, instead of being cut to the
// words that fit.
EditValue WordLimitingTextInputFormatter::format(const EditValue& previous,
                                                 const EditValue& proposed) const {
    return wordCount(proposed.text) <= m_maxWords ? proposed : previous;
}

// Runs of blanks count as one separator. The Unicode option makes `\s` match blanks such as the
// no-break space too, so words joined by one are counted apart.
int WordLimitingTextInputFormatter::wordCount(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return int(trimmed.split(blanks, Qt::SkipEmptyParts).size());
}

// The first two digits go before the colon and up to four after it, so "01500" becomes "01:500". A
// seventh digit is refused.
EditValue LeverageColonInputFormatter::format(const EditValue& previous,
                                              const EditValue& proposed) const {
    const QString digits = digitsOf(proposed.text);
    if (digits.isEmpty())
        return {};
    if (digits.size() > 6)
        return previous;
    if (digits.size() > 2) {
        // The right side is bounded by its value as well as its length: "011000" becomes
        // "01:1000", while "011001" is refused.
        if (digits.mid(2).toInt() > 1000)
            return previous;
        return atEnd(digits.left(2) + QLatin1Char(':') + digits.mid(2));
    }
    return atEnd(digits);
}

// Stricter than the filter: the colon and both sides must be there and neither side may be zero,
// so "01:500" passes while "01", "00:500" and "01:0" fail.
bool LeverageColonInputFormatter::isValid(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{2}:\d{1,4}$)"));
    const QString trimmed = text.trimmed();
    if (!matches(pattern, trimmed))
        return false;
    const QStringList parts = trimmed.split(QLatin1Char(':'));
    return parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() >= 1 &&
           parts[1].toInt() <= 1000;
}

// Completes or bounds a value instead of refusing it: "5" becomes "05", and "011500" becomes
// "01:1000". Digits after the sixth are dropped, and two digits alone get no colon.
QString LeverageColonInputFormatter::normalize(const QString& text) {
    const QString digits = digitsOf(text);
    if (digits.isEmpty())
        return {};
    if (digits.size() == 1)
        return QLatin1Char('0') + digits;
    if (digits.size() == 2)
        return digits;
    QString rest = digits.mid(2, 4);
    if (rest.toInt() > 1000)
        rest = QStringLiteral("1000");
    return digits.left(2) + QLatin1Char(':') + rest;
}

EditValue TimeColonInputFormatter::format(const EditValue& previous, const EditValue& proposed) const {
    return formatClock(previous, proposed, [](int hour) { return hour <= 23; });
}

bool TimeColonInputFormatter::isValid24HourTime(const QString& text) { return validClock(text, 0, 23); }

// With the hour held to 1 to 12, both "00" and "13" are refused at the second digit. One o'clock
// is typed as "01".
EditValue TimeColon12HourInputFormatter::format(const EditValue& previous,
                                                const EditValue& proposed) const {
    return formatClock(previous, proposed, [](int hour) { return hour >= 1 && hour <= 12; });
}

bool TimeColon12HourInputFormatter::isValid12HourTime(const QString& text) {
    return validClock(text, 1, 12);
}

// Three forms are allowed: 100 with zeros only after the point, 1 to 99 with up to two decimals,
// and 0 with up to two decimals. "100.5" and "05" fail, while the unfinished "7." passes.
bool InterestPercentFormatter::accepts(const QString& text) const {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:100(?:\.0{0,2})?|[1-9]\d?(?:\.\d{0,2})?|0(?:\.\d{0,2})?)$)"));
    return matches(pattern, text);
}

bool BrokerageEnteredAmountFormatter::accepts(const QString& text) const {
    static const QRegularExpression pattern(QStringLiteral(R"(^\d+$)"));
    return matches(pattern, text);
}

// ---- lists of the screens ----

InputFormatterList BrokerageSettingsInputFormatters::enteredAmount() {
    return {std::make_shared<BrokerageEnteredAmountFormatter>(),
            std::make_shared<NoLeadingZeroTextInputFormatter>(false),
            std::make_shared<MinBrokerageValueFormatter>()};
}

InputFormatterList BrokerageSettingsInputFormatters::decimal() {
    // The pattern is tied to the start but not to the end, so the filter keeps the leading number
    // and drops what follows: "12.5kg" becomes "12.5" and "1.2.3" becomes "1.2".
    static const InputFormatterPtr leadingDecimal =
        allowPattern(QRegularExpression(QStringLiteral(R"(^\d*\.?\d*)")));
    return {leadingDecimal, std::make_shared<NoLeadingZeroTextInputFormatter>(true),
            std::make_shared<MinBrokerageValueFormatter>()};
}

// A key that is not named here gets the filters for whole amounts.
InputFormatterList BrokerageSettingsInputFormatters::equityFieldFormatters(const QString& fieldKey) {
    if (fieldKey == QLatin1String("interest_start_day"))
        return {digitsOnly()};
    if (fieldKey == QLatin1String("interest_pct_per_annum"))
        return {std::make_shared<InterestPercentFormatter>()};
    return enteredAmount();
}

// Trailing zeros are cut, then the bare point: "12.50" becomes "12.5" and "10.00" becomes "10".
QString BrokerageSettingsInputFormatters::formatInterestPercent(double value) {
    QString text = realToFixed(value, 2);
    // Without a point the zeros belong to the number itself, and cutting them would turn "100"
    // into "1".
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Other characters are dropped while the rest of the edit stays, so a pasted "Diwali 2024" leaves
// the word and its space.
InputFormatterList ExchangeSettingsInputFormatters::holidayName() {
    static const InputFormatterPtr lettersOnly =
        allowPattern(QRegularExpression(QStringLiteral("[a-zA-Z ]")));
    return {lettersOnly};
}

// `digitsOnly` comes first, so a letter typed after "45" is dropped without a call to `onInvalid`,
// while "61" reaches the range filter and triggers it.
InputFormatterList ExchangeSettingsInputFormatters::minutesRange(std::function<void()> onInvalid) {
    return {digitsOnly(), std::make_shared<ExchangeSettingMinutesRangeInputFormatter>(std::move(onInvalid))};
}

InputFormatterList ExchangeSettingsInputFormatters::exchangeSequence() {
    return {digitsOnly(), std::make_shared<ExchangeSequenceInputFormatter>()};
}

InputFormatterList ExchangeSettingsInputFormatters::exchangeName() {
    return {std::make_shared<ExchangeNameInputFormatter>()};
}

InputFormatterList ExchangeSettingsInputFormatters::time24() {
    return {std::make_shared<TimeColonInputFormatter>()};
}

InputFormatterList ExchangeSettingsInputFormatters::time12() {
    return {std::make_shared<TimeColon12HourInputFormatter>()};
}

InputFormatterList ExchangeSettingsInputFormatters::leverage() {
    return {std::make_shared<LeverageColonInputFormatter>()};
}

// Empty text fails here because it does not parse as a number, although the filter lets the field
// be cleared.
bool ExchangeSettingsInputFormatters::isValidMinutesRange(const QString& text) {
    return intInRange(text, 0, 60);
}

bool ExchangeSettingsInputFormatters::isValidExchangeSequence(const QString& text) {
    return intInRange(text, 1, 100);
}

// The first character must be a letter. The typing filter does not ask for that, so "&Co" can be
// typed but is not valid.
bool ExchangeSettingsInputFormatters::isValidExchangeName(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^[a-zA-Z][a-zA-Z\s_./&+()'-]*$)"));
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && matches(pattern, trimmed);
}

bool ExchangeSettingsInputFormatters::isValidHolidayName(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z ]+$"));
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && matches(pattern, trimmed);
}

namespace {

// With the Unicode option, blanks such as the no-break space, which can arrive with a paste, are
// dropped as well.
InputFormatterPtr denyWhitespace() {
    static const InputFormatterPtr filter = denyPattern(QRegularExpression(
        QStringLiteral(R"(\s)"), QRegularExpression::UseUnicodePropertiesOption));
    return filter;
}

} // namespace

InputFormatterList PersonalDetailsInputFormatters::loginCredentialField() { return {denyWhitespace()}; }
// Filtering comes before the limit, so "12345 67890" pasted into an empty field keeps all ten
// digits. The other way round, the blank would use up a place and the last digit would be lost.
InputFormatterList PersonalDetailsInputFormatters::mobile() { return {digitsOnly(), lengthLimit(10)}; }
InputFormatterList PersonalDetailsInputFormatters::changePasswordCurrentField() {
    return {denyWhitespace(), lengthLimit(20)};
}
InputFormatterList PersonalDetailsInputFormatters::changePasswordNewField() {
    return {denyWhitespace(), lengthLimit(10)};
}
InputFormatterList PersonalDetailsInputFormatters::allowedDevice() {
    return {digitsOnly(), lengthLimit(20)};
}
InputFormatterList PersonalDetailsInputFormatters::userCreationPassword() {
    return {denyWhitespace(), lengthLimit(20)};
}
InputFormatterList PersonalDetailsInputFormatters::freeTextName() { return {lengthLimit(20)}; }
// A remark is words: letters, digits and the spaces between them (a space dropped as typed would
// run the words together unseen).
InputFormatterList PersonalDetailsInputFormatters::remark() {
    static const InputFormatterPtr words = allowPattern(QRegularExpression(QStringLiteral("[a-zA-Z0-9 ]")));
    return {words, lengthLimit(20)};
}
// The first filter checks the shape and the second the value, so "100" passes and "100.5" does
// not. The lower bound is left to `isValidCutOffPercent`, since "75" has to pass through "7" while
// it is typed.
InputFormatterList PersonalDetailsInputFormatters::cutOffPercent() {
    return {std::make_shared<DecimalTextInputFormatter>(),
            std::make_shared<MaxDecimalInputFormatter>(100)};
}
InputFormatterList PersonalDetailsInputFormatters::walletCreditTransactionAmount() {
    return {digitsOnly()};
}

// Empty text is valid, so the field may be left blank; otherwise both 50 and 100 are inside the
// range.
bool PersonalDetailsInputFormatters::isValidCutOffPercent(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    const std::optional<double> value = realFromText(trimmed);
    return value && *value >= 50 && *value <= 100;
}

// Only the pattern judges the text. No number is made from it, since twenty digits can exceed the
// range of `qint64`.
bool PersonalDetailsInputFormatters::isValidCreditAmount(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{1,20}$)"));
    return matches(pattern, text.trimmed());
}

// The field's filter takes up to twenty digits, but only 1 to 10 pass here. A number too long for
// `qint64` fails to parse and is refused too.
bool PersonalDetailsInputFormatters::isValidAllowedDevice(const QString& text) {
    return intInRange(text, 1, 10);
}

bool PersonalDetailsInputFormatters::isValidWalletCreditTransactionAmount(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\d+$)"));
    const QString trimmed = text.trimmed();
    if (!matches(pattern, trimmed))
        return false;
    // Any digit other than 0 makes the value positive, however long the text.
    return std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c != QLatin1Char('0'); });
}

InputFormatterList ProfitLossSharingInputFormatters::sharePercentage() {
    return {std::make_shared<SharePercentageInputFormatter>()};
}

bool ProfitLossSharingInputFormatters::isValidSharePercentage(const QString& text) {
    return intInRange(text, 0, 100);
}

// What remains of 100 after both shares: an upline share of 30 and the text "50" leave 20.
// Unreadable or empty text counts as 0, so callers that need a real entry must check the text
// first.
double ProfitLossSharingInputFormatters::downlineSharePct(const QString& text, double uplineShare) {
    return 100 - uplineShare - realFromText(text.trimmed()).value_or(0);
}

// The text is checked first, so an unreadable one is not taken as 0. A remainder of exactly 0
// passes: with an upline share of 30, "70" is accepted and "71" is not.
bool ProfitLossSharingInputFormatters::hasPositiveDownlineShare(const QString& text,
                                                                double uplineShare) {
    return isValidSharePercentage(text) && downlineSharePct(text, uplineShare) >= 0;
}

InputFormatterList TradeMarginInputFormatters::marginAmount() {
    return {digitsOnly(), std::make_shared<NoLeadingZeroTextInputFormatter>(false)};
}

// Dropping other characters first means the zero and maximum checks see digits only: "5%" is kept
// as "5", while "05" and "101" are refused.
InputFormatterList TradeMarginInputFormatters::marginPercentage() {
    return {digitsOnly(), std::make_shared<NoLeadingZeroTextInputFormatter>(false),
            std::make_shared<MaxDecimalInputFormatter>(100)};
}

// The finite check is needed because infinity equals its own rounded value and would pass the
// other two tests.
bool TradeMarginInputFormatters::isValidMarginAmountValue(double value) {
    return std::isfinite(value) && value >= 0 && value == std::round(value);
}

// Only whole percentages pass, 0 and 100 included: 12.5 rounds to 13 and so fails the comparison.
bool TradeMarginInputFormatters::isValidMarginPercentageValue(double value) {
    return std::isfinite(value) && value == std::round(value) && value >= 0 && value <= 100;
}

} // namespace brakenvale
