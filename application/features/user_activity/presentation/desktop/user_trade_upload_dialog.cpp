/*
 * Lets a user pick a CSV of trades and import it for one viewed user, inside a modeless-agnostic
 * dialog frame built by CommonDialog. The free function at the end gets a positions holder and
 * puts the content widget into the dialog. The content then works in one round: upload() checks
 * the file and sends a single import event, the holder changes state, and react() turns the
 * outcome into labels, a toast and the caller's callback. The sending flag and the fingerprint of
 * the last report tie the two halves together, so upload() has to reset both before it sends.
 */
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"

#include "core/state/state_holder.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/amount_in_words.h"
#include "core/utils/date_formatter.h"
#include "core/utils/input_formatters.h"
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/positions/net_position_footer.h"
#include "features/user_activity/domain/user_rejection_log.h"
#include "features/user_activity/presentation/user_accounting_bloc.h"
#include "features/user_activity/presentation/user_credit_bloc.h"
#include "features/user_activity/presentation/user_pending_order_bloc.h"
#include "features/user_activity/presentation/user_position_bloc.h"
#include "features/user_activity/presentation/user_rejection_log_bloc.h"
#include "features/user_activity/presentation/user_trades_bloc.h"
#include "features/user_activity/user_details_table_export.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace brakenvale {

namespace {

// The content of "Upload Trade" over its own positions state holder.
class UserTradeUploadContent final : public QWidget {
public:
    // Nothing is read from the holder here: the labels start hidden, and react() first runs on the
    // next state change. The picker comes in by reference and is not owned by this widget.
    UserTradeUploadContent(std::shared_ptr<UserPositionBloc> bloc, FilePickerDialog& picker, UserDetailsStreamUser user,
                           bool isClient, QPointer<QWidget> opener, std::function<void()> imported,
                           std::function<void()> close)
        : m_bloc(std::move(bloc)), m_user(std::move(user)), m_client(isClient), m_opener(std::move(opener)),
          m_imported(std::move(imported)), m_close(std::move(close)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* row = new QHBoxLayout;
        AppFilePickerOptions options;
        options.extensions = {QStringLiteral("csv")};
        options.placeholder = QStringLiteral("CHOOSE FILE PATH");
        options.height = 35;
        options.readBytes = true;
        m_picker = new AppFilePicker(picker, options, this);
        m_picker->setObjectName(QStringLiteral("tradeUploadFile"));
        // The handler uses labels that are created further down, which works because it runs only
        // once a file is picked. A pick without a file empties m_file, so the next upload asks for
        // one, and an older outcome is hidden since it belongs to the previous choice.
        connect(m_picker, &AppFilePicker::filePicked, this, [this](const std::optional<PickedFile>& file) {
            m_file = file;
            m_error->hide();
            m_result->hide();
            m_closeButton->hide();
        });
        m_upload = new QPushButton(QStringLiteral("Upload"), this);
        m_upload->setObjectName(QStringLiteral("tradeUploadButton"));
        m_upload->setFixedSize(100, 35);
        connect(m_upload, &QPushButton::clicked, this, [this] { upload(); });
        row->addWidget(m_picker, 1);
        row->addWidget(m_upload);
        column->addLayout(row);
        m_error = new QLabel(this);
        m_error->setObjectName(QStringLiteral("tradeUploadError"));
        // Error and result texts carry words from the import and its rows. Plain text keeps QLabel
        // from reading something like "<b>" in them as markup.
        m_error->setTextFormat(Qt::PlainText);
        m_error->setWordWrap(true);
        m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_error->setProperty(kVisualStateProperty, visualStateName(VisualState::negative));
        m_result = new QLabel(this);
        m_result->setObjectName(QStringLiteral("tradeUploadResult"));
        m_result->setTextFormat(Qt::PlainText);
        m_result->setWordWrap(true);
        m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_closeButton = new QPushButton(QStringLiteral("Close"), this);
        m_closeButton->setObjectName(QStringLiteral("tradeUploadClose"));
        connect(m_closeButton, &QPushButton::clicked, this, [this] {
            if (m_close)
                m_close();
        });
        column->addWidget(m_error);
        column->addWidget(m_result);
        column->addWidget(m_closeButton, 0, Qt::AlignRight);
        m_error->hide();
        m_result->hide();
        m_closeButton->hide();
        // With `this` as context the connection ends with the widget, even if another owner keeps
        // the holder alive.
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { react(); });
    }

private:
    // Shown over the widget that opened the dialog while it still exists, otherwise over this
    // content.
    void toast(const QString& message, SnackBarTone tone) {
        QWidget* at = m_opener ? m_opener.data() : this;
        AppToast::show(at, {.message = message, .tone = tone});
    }
    // An import counts only in a loaded state; the flag is ignored in the others.
    bool importing() const {
        const UserPositionState& state = m_bloc->state();
        return state.status == LoadStatus::loaded && state.isImporting;
    }
    void upload() {
        // Two guards for two moments: m_sending covers a request from this widget until its
        // outcome arrives, importing() covers an import that the holder itself reports as running.
        if (m_sending || importing())
            return;
        if (!m_file) {
            toast(QStringLiteral("Choose a file first."), SnackBarTone::warning);
            return;
        }
        // Only the name is tested, trimmed and in lower case: "Trades.CSV " passes,
        // "trades.csv.txt" does not.
        if (!m_file->name.trimmed().toLower().endsWith(u".csv")) {
            toast(QStringLiteral("Only .csv files are accepted for trade import."), SnackBarTone::warning);
            return;
        }
        // One source is enough: a path that is not blank, or bytes that are not empty. A blank
        // path with zero bytes read is refused; when both exist, both are sent.
        const bool hasBytes = m_file->bytes && !m_file->bytes->isEmpty();
        if (m_file->path.trimmed().isEmpty() && !hasBytes) {
            toast(QStringLiteral("Could not read the selected file."), SnackBarTone::warning);
            return;
        }
        m_error->hide();
        m_result->hide();
        m_closeButton->hide();
        // Forgetting the last report lets a second upload that ends in the very same words be
        // reported again.
        m_fingerprint.clear();
        // Set before the event goes out, so that a state change raised while it is being added
        // already finds the flag in react().
        m_sending = true;
        m_upload->setText(QStringLiteral("Uploading..."));
        m_upload->setEnabled(false);
        ImportUserPositionsParams importParams;
        importParams.fileName = m_file->name;
        if (!m_file->path.trimmed().isEmpty())
            importParams.filePath = m_file->path;
        if (hasBytes)
            importParams.fileBytes = *m_file->bytes;
        importParams.profileId = m_user.userId;
        // Names the viewed user to the import event; this is the one place where the client flag
        // is used.
        GetUserPositionsParams reload{m_user.userId, m_user.userName, m_user.authId, m_client};
        m_bloc->add(ImportUserPositionsEvent{importParams, reload});
    }
    // One toast and one callback per result, however often the state holder says it again.
    void react() {
        // `loaded` refers to the holder's state, so each branch reads what it needs from it before
        // adding the clear event, which can change that state.
        const UserPositionState& loaded = m_bloc->state();
        if (loaded.status != LoadStatus::loaded)
            return;
        // The button comes back only with an outcome. A loaded state with neither error nor
        // success leaves it off, as the import has not been answered yet.
        if (!loaded.isImporting && m_sending && (loaded.actionError || loaded.actionSuccess)) {
            m_sending = false;
            m_upload->setText(QStringLiteral("Upload"));
            m_upload->setEnabled(true);
        }
        const QString error = loaded.actionError.value_or(QString()).trimmed();
        const QString success = loaded.actionSuccess.value_or(QString()).trimmed();
        if (error.isEmpty() && success.isEmpty())
            return;
        // The separator keeps the parts apart: error "ab" with no success differs from error "a"
        // with success "b". An error "Bad file" alone gives "Bad file", two separators and "0".
        const QString fingerprint =
            error + QChar(0x1f) + success + QChar(0x1f) + (loaded.actionSuccessIsWarning ? u'1' : u'0');
        if (fingerprint == m_fingerprint)
            return;
        // Stored before the toast and the clear event, so a further state change that still
        // carries this feedback stops at the test above.
        m_fingerprint = fingerprint;
        // An error wins if both texts are present. The label gets a heading, the toast the bare
        // text, and the import callback is not run.
        if (!error.isEmpty()) {
            m_error->setText(QStringLiteral("Import failed\n") + error);
            m_error->show();
            m_result->hide();
            toast(error, SnackBarTone::error);
            m_bloc->add(ClearUserPositionActionFeedback{});
            return;
        }
        m_error->hide();
        // Without a detailed result, a success is told by the toast alone and the Close button
        // stays hidden.
        if (loaded.importResult) {
            const TradeImportResult& result = *loaded.importResult;
            QStringList lines{result.message, result.summaryLine()};
            for (const TradeImportRowResult& row : result.rows)
                lines << rowLine(row);
            m_result->setText(lines.join(u'\n'));
            // The label's look follows the rows: one failure makes it negative. The toast's tone
            // below follows the holder's warning flag instead, so the two are decided separately.
            m_result->setProperty(kVisualStateProperty, visualStateName(result.hasFailures() ? VisualState::negative
                                                                                             : VisualState::positive));
            m_result->show();
            m_closeButton->show();
        }
        toast(success, loaded.actionSuccessIsWarning ? SnackBarTone::warning : SnackBarTone::success);
        m_bloc->add(ClearUserPositionActionFeedback{});
        // Last, after this widget has finished its own report and asked for the feedback to be
        // cleared.
        if (m_imported)
            m_imported();
    }
    // Joins the parts with two spaces and leaves out blank ones: status " OK ", row 3, symbol
    // "ABC" and no error give "OK  Row 3  ABC", while a blank status in row 7 gives "UNKNOWN  Row
    // 7".
    static QString rowLine(const TradeImportRowResult& row) {
        QString status = row.status.trimmed();
        if (status.isEmpty())
            status = QStringLiteral("UNKNOWN");
        QString line = status + QStringLiteral("  Row ") + QString::number(row.rowNumber);
        if (!row.symbol.trimmed().isEmpty())
            line += QStringLiteral("  ") + row.symbol.trimmed();
        if (!row.error.trimmed().isEmpty())
            line += QStringLiteral("  ") + row.error.trimmed();
        return line;
    }

    std::shared_ptr<UserPositionBloc> m_bloc;
    UserDetailsStreamUser m_user;
    bool m_client = false;
    // Turns null when the opener is destroyed, which toast() relies on for its fallback.
    QPointer<QWidget> m_opener;
    std::function<void()> m_imported;
    std::function<void()> m_close;
    AppFilePicker* m_picker = nullptr;
    QPushButton* m_upload = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_result = nullptr;
    QPushButton* m_closeButton = nullptr;
    std::optional<PickedFile> m_file;
    // What react() reported last; empty before the first report and again from the start of each
    // upload.
    QString m_fingerprint;
    bool m_sending = false;
};

} // namespace

// Returns null when the positions factory or the file picker is absent, or when no dialog could be
// shown. `imported` runs after each import that ends in success, possibly several times while the
// dialog stays open.
CommonDialog* showUserTradeUploadDialog(QWidget* context, const UserDetailsStreamUser& user, bool isClient,
                                        const UserActivityTabServices& services, std::function<void()> imported) {
    if (!services.positions || !services.filePicker)
        return nullptr;
    const QString title = QStringLiteral("Upload Trade");
    // Earlier upload dialogs are known by the property set at the end, not by their title, and are
    // closed before the new one appears.
    for (CommonDialog* open : CommonDialog::openDialogs(context))
        if (open->property("tradeUpload").toBool())
            CommonDialog::closeDialogs({QPointer<CommonDialog>(open)});
    std::shared_ptr<UserPositionBloc> bloc = services.positions();
    FilePickerDialog* picker = services.filePicker;
    QPointer<QWidget> opener(context);
    CommonDialogOptions options;
    options.title = title;
    options.width = 620;
    options.showButtons = false;
    options.contentPadding = QMargins(20, 20, 20, 20);
    // Holds copies, since the builder is handed over with the options. The picker is only a raw
    // pointer, so its owner must keep it alive for the dialog.
    options.contentBuilder = [bloc, picker, user, isClient, opener, imported](std::function<void()> close) -> QWidget* {
        return new UserTradeUploadContent(bloc, *picker, user, isClient, opener, imported, std::move(close));
    };
    CommonDialog* dialog = CommonDialog::show(context, std::move(options));
    if (dialog)
        dialog->setProperty("tradeUpload", true);
    return dialog;
}

} // namespace brakenvale
