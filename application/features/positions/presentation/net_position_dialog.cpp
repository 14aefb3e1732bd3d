/*
 * Opens the net position book in a pop-up: it adjusts the caller's context, builds the book widget
 * from it and hands that widget to CommonDialog as its content.
 */
#include "features/positions/presentation/net_position_dialog.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/screens/screen_filters.h"

namespace brakenvale {

CommonDialog* NetPositionDialog::show(QWidget* context, NetPositionBookContext book, const QString& exchange,
                                      std::optional<qint64> exchangeId, const std::optional<QString>& symbol,
                                      std::optional<qint64> symbolId) {
    // Checked before the book is created, so a call without a context builds nothing.
    if (!context)
        return nullptr;
    // The rows are matched by the exchange's and the symbol's names; the ids only say that the
    // caller knew them (below 1: unknown).
    (void)exchangeId, (void)symbolId;
    book.withFooter = false;
    // Blank names set no preset, and the rest are trimmed: " ABC " filters by "ABC". Both presets
    // must be set before the context is moved into the book below.
    if (!exchange.trimmed().isEmpty())
        book.preset.set(QString::fromLatin1(book_filter::kExchange), exchange.trimmed());
    if (symbol && !symbol->trimmed().isEmpty())
        book.preset.set(QString::fromLatin1(book_filter::kSymbol), symbol->trimmed());
    auto* content = new NetPositionBook(std::move(book));
    content->setObjectName(QStringLiteral("netPositionDialogBook"));
    content->setMinimumHeight(600);

    CommonDialogOptions options;
    options.title = QStringLiteral("M2M");
    options.content = content;
    options.width = 1400;
    options.height = 700;
    // The dialog's own buttons and scrolling are switched off; the book fills the pop-up.
    options.showButtons = false;
    options.scrollable = false;
    return CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
