#pragma once
// Shared by the pending orders' dialogs (one file each): their labels, buttons and toasts, the
// quotes a dialog holds while it is shown, the live bid and ask boxes, and the way each dialog
// is shown over its book.
#include "features/order_books/domain/order_book_rows.h"
#include "features/order_books/presentation/pending_order_dialogs.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace brakenvale {

class AnimatedPriceBox;
class CommonDialog;
struct CommonDialogOptions;
struct OrderBooksContext;
struct PositionQuoteBook;

QLabel* pendingDialogLabel(const QString& text, QWidget* parent, const QString& name = {});

void pendingDialogToast(QWidget* context, const QString& message, bool ok);

// How a button of these dialogs looks: filled in a role's colour, or outlined.
enum class PendingButtonLook { buy, sell, outlined };

QPushButton* pendingDialogButton(const QString& text, PendingButtonLook look, QWidget* parent,
                                 const QString& name = {});

// The order's user in a framed box, as staff see it above an order.
QLabel* pendingUserBox(const PendingOrder& order, QWidget* parent, const QString& name);

// A label in the buy or sell colour of the theme.
void pendingSideLabel(QLabel* label, bool buy);

// `value` with six decimals at most and no trailing zeros (nor a trailing point).
QString pendingTrimmedNumber(double value);

// Shows `options` (their content made with `self`) over `book` without the dialog's own buttons,
// scrolling its body only when `scrollable`; `self` then points at the dialog. A question names
// its `answer` ("Yes"): the keyboard starts there, so that Enter answers it.
CommonDialog* showPendingDialog(PendingOrderActionHost* book, CommonDialogOptions options,
                                const std::shared_ptr<QPointer<CommonDialog>>& self, bool scrollable = false,
                                QWidget* answer = nullptr);

// The quotes of an order's symbols, held while a dialog shows them.
class PendingQuoteHold {
public:
    PendingQuoteHold(const OrderBooksContext& context, const PendingOrder& order);
    ~PendingQuoteHold();
    PendingQuoteHold(const PendingQuoteHold&) = delete;
    PendingQuoteHold& operator=(const PendingQuoteHold&) = delete;

private:
    QStringList m_symbols;
    std::function<void(const QStringList&)> m_release;
};

// "Bid" and "Ask" over their live prices; without a side's price its box shows the trigger
// price made absolute, without decimals.
class PendingBidAskBoxes : public QWidget {
public:
    PendingBidAskBoxes(const PendingOrder& order, QWidget* parent);
    void reprice(const PositionQuoteBook& book, bool spreadAware);

private:
    static AnimatedPriceBox* addBox(QHBoxLayout* row, const QString& caption, const QString& name);
    void show(AnimatedPriceBox* box, std::optional<double> price);

    PendingOrder m_order;
    AnimatedPriceBox* m_bid = nullptr;
    AnimatedPriceBox* m_ask = nullptr;
};

} // namespace brakenvale
