#include "features/positions/presentation/position_action_dialogs.h"

#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/positions/presentation/net_position_book.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace brakenvale {
namespace {

struct PositionChoice {
    QPointer<QCheckBox> box;
    QList<qint64> ids;
};

void positionActionToast(QWidget* context, const QString& message, bool ok) {
    ToastOptions options;
    options.message = message;
    options.tone = ok ? SnackBarTone::success : SnackBarTone::error;
    AppToast::show(context, options);
}

template <class R>
QCoro::Task<> runPositionAction(QPointer<NetPositionBook> book, QPointer<CommonDialog> dialog,
                                std::shared_ptr<bool> busy, QCoro::Task<Result<R>> call) {
    *busy = true;
    Result<R> result = co_await call;
    *busy = false;
    if (!book)
        co_return;
    if (!result) {
        positionActionToast(book, result.failure().message(), false);
        co_return;
    }
    const R& done = result.value();
    const bool failed = done.summary.failed > 0 || !done.failureMessages.isEmpty();
    positionActionToast(book, failed ? done.displayErrorMessage() : done.message, !failed);
    if (dialog)
        CommonDialog::closeDialogs({dialog});
}

CommonDialog* openPositionAction(NetPositionBook* book, bool rollOver) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto choices = std::make_shared<QList<PositionChoice>>();
    for (const NetPosition& row : book->shownPositions()) {
        const QList<qint64> ids = positionIdsOf(row);
        if (ids.isEmpty())
            continue;
        const QString side = row.netQty >= 0 ? QStringLiteral("Buy") : QStringLiteral("Sell");
        auto* box = new QCheckBox(
            QStringLiteral("%1  %2  %3 %4")
                .arg(row.exchange, row.displaySymbol(), side, QString::number(std::abs(row.netQty), 'g', 12)),
            content);
        box->setChecked(true);
        column->addWidget(box);
        choices->append({box, ids});
    }
    if (choices->isEmpty())
        column->addWidget(new QLabel(QStringLiteral("There are no open positions."), content));
    auto busy = std::make_shared<bool>(false);
    auto self = std::make_shared<QPointer<CommonDialog>>();
    QPointer<NetPositionBook> owner(book);
    CommonDialogOptions options;
    options.title = rollOver ? QStringLiteral("Roll Over") : QStringLiteral("Square Off");
    options.content = content;
    options.saveText = rollOver ? QStringLiteral("Roll Over") : QStringLiteral("Square Off");
    options.duplicateKey = rollOver ? QStringLiteral("roll-over-positions") : QStringLiteral("square-off-positions");
    options.preventDuplicate = true;
    options.autoPop = false;
    options.onSave = [owner, self, busy, choices, rollOver] {
        if (!owner || *busy)
            return;
        QList<qint64> ids;
        for (const PositionChoice& choice : *choices) {
            if (choice.box && choice.box->isChecked())
                ids << choice.ids;
        }
        if (rollOver)
            runPositionAction<BulkRolloverPositionsResult>(owner, *self, busy, owner->rollOver(ids));
        else
            runPositionAction<BulkClosePositionsResult>(owner, *self, busy, owner->squareOff(ids));
    };
    *self = CommonDialog::show(book, std::move(options));
    return *self;
}

} // namespace

QList<qint64> positionIdsOf(const NetPosition& row) {
    QList<qint64> ids;
    for (const ProfitAndLossOpenPosition& leg : row.openPositions) {
        if (leg.positionId > 0 && !ids.contains(leg.positionId))
            ids << leg.positionId;
    }
    if (ids.isEmpty()) {
        bool ok = false;
        const qint64 own = row.id.toLongLong(&ok);
        if (ok && own > 0)
            ids << own;
    }
    return ids;
}

CommonDialog* PositionActionDialogs::openSquareOff(NetPositionBook* book) {
    return openPositionAction(book, false);
}
CommonDialog* PositionActionDialogs::openRollOver(NetPositionBook* book) {
    return openPositionAction(book, true);
}

} // namespace brakenvale
