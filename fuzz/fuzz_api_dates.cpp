// The readers of every time and date the server sends: epoch counts, the pipe form, ISO texts,
// day/month/year texts and symbol calendar records.
#include "core/utils/date_formatter.h"
#include "fuzz/fuzz_support.h"

#include <QVariantMap>

using namespace brakenvale;
using namespace brakenvale::fuzz;

// Builds one QVariant from the fuzz bytes, its form picked by the first draw, and hands that same
// value to the readers in turn. The epoch reader and the date-time reader must both accept it or
// both refuse it, and must name the same instant. Dates from the other readers need only be valid.
BV_FUZZ_TARGET(data) {
    QVariant value;
    switch (data.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        value = data.ConsumeIntegral<qint64>();
        break;
    case 1:
        value = data.ConsumeFloatingPoint<double>();
        break;
    case 2: {
        QVariantMap record;
        if (data.ConsumeBool())
            record.insert(QStringLiteral("Valid"), data.ConsumeBool());
        record.insert(data.ConsumeBool() ? QStringLiteral("Time") : QStringLiteral("date"), fuzzText(data, 40));
        value = record;
        break;
    }
    default:
        value = QString::fromUtf8(QByteArray::fromStdString(data.ConsumeRemainingBytesAsString()));
    }

    const auto micros = DateFormatter::parseApiEpochMicros(value);
    const auto dateTime = DateFormatter::parseApiDateTime(value);
    BV_FUZZ_CHECK(micros.has_value() == dateTime.has_value());
    if (dateTime) {
        BV_FUZZ_CHECK(dateTime->isValid() && dateTime->timeSpec() == Qt::LocalTime);
        // Integer division rounds towards zero, so a negative count with a remainder needs one
        // more taken off to reach the floor. For -1500 the quotient is -1 and the result -2; for
        // -2000 nothing remains and it stays -2.
        const qint64 floorMillis = *micros / 1000 - (*micros < 0 && *micros % 1000 != 0 ? 1 : 0);
        BV_FUZZ_CHECK(dateTime->toMSecsSinceEpoch() == floorMillis);
        (void)DateFormatter::formatToPipeDateTime(*dateTime);
        (void)DateFormatter::formatUpdatedAtForTable(dateTime);
    }
    if (const auto date = DateFormatter::parseApiDate(value))
        BV_FUZZ_CHECK(date->isValid());
    if (const auto calendar = DateFormatter::parseSymbolCalendarDate(value))
        BV_FUZZ_CHECK(calendar->isValid());
    // The type is tested first because toString() would also turn a number into text.
    if (value.typeId() == QMetaType::QString) {
        if (const auto full = DateFormatter::parseFullDate(value.toString()))
            BV_FUZZ_CHECK(full->isValid());
        if (const auto twoDigit = DateFormatter::parseShortDate(value.toString()))
            BV_FUZZ_CHECK(twoDigit->isValid());
    }
}
