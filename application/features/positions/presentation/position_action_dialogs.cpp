#include "features/positions/presentation/position_action_dialogs.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/positions/data/positions_remote_data_source.h"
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

void fillPositionChoices(QWidget* content, const QList<NetPosition>& rows, QList<PositionChoice>& choices) {
    auto* column = qobject_cast<QVBoxLayout*>(content->layout());
    for (const NetPosition& row : rows) {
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
        choices.append({box, ids});
    }
    if (choices.isEmpty())
        column->addWidget(new QLabel(QStringLiteral("There are no open positions."), content));
}

QLabel* positionActionNote(QWidget* content, const QString& text) {
    auto* label = new QLabel(text, content);
    label->setObjectName(QStringLiteral("positionActionNote"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    qobject_cast<QVBoxLayout*>(content->layout())->addWidget(label);
    return label;
}

// A user's open positions into the dialog once read; nothing when the dialog went meanwhile.
QCoro::Task<> loadPositionChoices(PositionsRemoteDataSourceImpl* positions, qint64 profileId, QPointer<QWidget> content,
                                  QPointer<QLabel> note, std::shared_ptr<QList<PositionChoice>> choices,
                                  std::shared_ptr<bool> loading) {
    auto reading = positions->fetchClientPositions(profileId);
    Result<QList<NetPosition>> rows = co_await reading;
    if (!content)
        co_return;
    *loading = false;
    if (!rows) {
        if (note)
            note->setText(QStringLiteral("Failed to load positions."));
        co_return;
    }
    delete note.data();
    fillPositionChoices(content, rows.value(), *choices);
}

CommonDialog* openPositionAction(NetPositionBook* book, bool rollOver, std::optional<qint64> profileId) {
    auto* content = new QWidget;
    new QVBoxLayout(content);
    auto choices = std::make_shared<QList<PositionChoice>>();
    auto loading = std::make_shared<bool>(false);
    QLabel* note = nullptr;
    PositionsRemoteDataSourceImpl* positions = book->context().positions;
    if (profileId && positions) {
        *loading = true;
        note = positionActionNote(content, QStringLiteral("Loading..."));
    } else {
        fillPositionChoices(content, book->shownPositions(), *choices);
    }
    auto busy = std::make_shared<bool>(false);
    auto self = std::make_shared<QPointer<CommonDialog>>();
    QPointer<NetPositionBook> owner(book);
    CommonDialogOptions options;
    options.title = rollOver ? QStringLiteral("Roll Over") : QStringLiteral("Square Off");
    options.content = content;
    options.saveText = rollOver ? QStringLiteral("Roll Over") : QStringLiteral("Square Off");
    options.duplicateKey =
        rollOver ? QStringLiteral("position_action_rollover") : QStringLiteral("position_action_squareOff");
    options.preventDuplicate = true;
    options.autoPop = false;
    options.onSave = [owner, self, busy, choices, rollOver, loading] {
        if (!owner || *busy || *loading)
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
    const QList<CommonDialog*> before = CommonDialog::openDialogs(book);
    *self = CommonDialog::show(book, std::move(options));
    // A second opening brings the open dialog forward and keeps its content: no second read.
    if (note && *self && !before.contains(self->data())) [[maybe_unused]]
        auto reading = loadPositionChoices(positions, *profileId, QPointer<QWidget>(content), QPointer<QLabel>(note),
                                           choices, loading);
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

CommonDialog* PositionActionDialogs::openSquareOff(NetPositionBook* book, std::optional<qint64> profileId) {
    return openPositionAction(book, false, profileId);
}
CommonDialog* PositionActionDialogs::openRollOver(NetPositionBook* book, std::optional<qint64> profileId) {
    return openPositionAction(book, true, profileId);
}

CommonDialog* PositionActionDialogs::openSelectUser(NetPositionBook* book, bool rollOver) {
    QList<BookFilterUser> users;
    if (BookFilterOptions* options = book->context().filterOptions)
        users = options->users();
    QStringList names;
    for (const BookFilterUser& user : users)
        names << user.name;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    AppDropdownOptions pick;
    pick.type = AppDropdownType::search;
    pick.hint = QStringLiteral("Select User");
    pick.items = names;
    auto* dropdown = new AppDropdown(pick, content);
    dropdown->setObjectName(QStringLiteral("selectUserDropdown"));
    column->addWidget(dropdown);
    auto self = std::make_shared<QPointer<CommonDialog>>();
    QPointer<NetPositionBook> owner(book);
    QObject::connect(dropdown, &AppDropdown::changed, content, [owner, self, users, rollOver](const QString& name) {
        std::optional<qint64> profile;
        for (const BookFilterUser& user : users)
            if (user.name == name)
                profile = user.profileId;
        if (!profile)
            return;
        if (*self)
            CommonDialog::closeDialogs({*self});
        if (!owner)
            return;
        if (rollOver)
            PositionActionDialogs::openRollOver(owner, profile);
        else
            PositionActionDialogs::openSquareOff(owner, profile);
    });
    CommonDialogOptions options;
    options.title = QStringLiteral("Select User");
    options.content = content;
    options.width = 400;
    options.showButtons = false;
    options.duplicateKey =
        QStringLiteral("select_user_") + (rollOver ? QStringLiteral("RollOver") : QStringLiteral("SquareOff"));
    options.preventDuplicate = true;
    *self = CommonDialog::show(book, std::move(options));
    return *self;
}

} // namespace brakenvale
