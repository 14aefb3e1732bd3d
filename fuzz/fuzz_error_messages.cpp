// The splitter that turns a server's or a data source's error text into the lines shown, and the
// message of a refused export download read from its body.
#include "core/errors/api_error_message.h"
#include "core/export/admin_trading_export_service.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    const QString fallback = data.ConsumeBool() ? QString() : fuzzText(data, 16);
    const QString message = QString::fromUtf8(QByteArray::fromStdString(data.ConsumeRemainingBytesAsString()));
    const QStringList lines = ApiErrorMessage::splitLines(message, fallback);
    BV_FUZZ_CHECK(!lines.isEmpty());
    const bool fellBack = lines.size() == 1 &&
                          lines.front() == (fallback.isNull() ? QStringLiteral("Something went wrong.") : fallback);
    for (const QString& line : lines) {
        if (fellBack)
            break;
        BV_FUZZ_CHECK(!line.isEmpty() && line == line.trimmed() && !line.contains(u'\n') && !line.contains(u';'));
    }
    BV_FUZZ_CHECK(ApiErrorMessage::userFacing(message, fallback) == lines.join(u'\n'));
    // A refused download's body as bytes: its message, or the status's words; never blank.
    BV_FUZZ_CHECK(!AdminTradingExportService::errorMessage(404, message.toUtf8()).trimmed().isEmpty());
}
