/*
 * Maps an administrator's symbol record to the one trading uses, reducing its free-form status
 * text to OPEN or CLOSED.
 */
#include "features/binary_trading/domain/binary_symbol_setting.h"

namespace brakenvale::binary {

bool isOpenSymbolStatus(const QString& status) {
    const QString key = status.trimmed().toUpper();
    // A blank status counts as open, so a setting without one stays tradable as long as allowTrade
    // is set.
    return key.isEmpty() || key == u"OPEN" || key == u"1" || key == u"TRUE" || key == u"YES";
}

BinarySymbol symbolSettingToBinarySymbol(const BinarySymbolSetting& setting) {
    BinarySymbol out;
    out.id = setting.symbolId;
    out.symbol = setting.symbol.trimmed();
    out.title = setting.title.trimmed().isEmpty() ? out.symbol : setting.title.trimmed();
    out.exchangeId = setting.exchangeId.value_or(0);
    out.exchangeName = setting.exchangeName.trimmed();
    out.allowTrade = setting.allowTrade;
    out.showInWatchlist = setting.showInWatchlist;
    out.imageUrl = setting.imageUrl;
    out.status = isOpenSymbolStatus(setting.status) ? QStringLiteral("OPEN") : QStringLiteral("CLOSED");
    return out;
}

bool isBinaryExchangeName(const QString& name) {
    QString key;
    // Separators inside the text go too: "bi-na_ry" matches, while "Binary FX" becomes "BINARYFX"
    // and does not.
    for (QChar c : name.trimmed().toUpper()) {
        if (c.isSpace() || c == u'-' || c == u'_' || c == u'/')
            continue;
        key.append(c);
    }
    return key == u"BINARY";
}

} // namespace brakenvale::binary
