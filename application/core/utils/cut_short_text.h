#pragma once

#include <QString>
#include <QStringView>

namespace brakenvale {

// What a read that stopped at its bound of pages while the server still had more says, one
// wording everywhere: `whole` names what was read ("The list holds", "The exchange has"),
// `read` how many came, `things` what they are ("users", "candles here").
inline QString cutShortText(QStringView whole, qint64 read, QStringView things) {
    return QStringLiteral("%1 more than %2 %3; only those could be read.").arg(whole).arg(read).arg(things);
}

} // namespace brakenvale
