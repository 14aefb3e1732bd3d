/*
 * Lists the servers with a search field, a record count and a form dialog for adding and editing.
 * Clicks, search text and confirmed forms become events on the bloc; each state it reports is kept
 * in m_last and drawn by render(), which rebuilds the rows through renderRows() when the list
 * differs. The dialog's form checks name and logo, asks for a confirmation, has the logo written
 * to a file and hands name and path to a submit callback. That callback passes them to the bloc,
 * or discards the file if the bloc is gone by then.
 */
#include "features/operations/presentation/desktop/server_page.h"

#include "core/themes/theme_palette.h"
#include "core/utils/while_alive.h"
#include "core/widgets/common/network_image_cache.h"
#include "core/widgets/common/server_logo_avatar.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/operations/presentation/desktop/operations_label.h"
#include "features/operations/presentation/desktop/server_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace brakenvale::operations {

namespace {

void spToast(QWidget* context, const QString& message, SnackBarTone tone) {
    AppToast::show(context, {.message = message, .tone = tone});
}

} // namespace

// --- the add and edit form ---

AddEditServerContent::AddEditServerContent(QString buttonLabel, QString initialName, Submit submit,
                                           std::function<void()> close, FilePickerDialog* picker, QWidget* parent)
    : QWidget(parent), m_label(std::move(buttonLabel)), m_submit(std::move(submit)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("addEditServer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(operationsLabel(QStringLiteral("Server Name"), VisualRole::text, this));
    auto* name = new CustomInputField({}, this);
    m_name = name->lineEdit();
    m_name->setObjectName(QStringLiteral("serverNameField"));
    m_name->setText(initialName);
    column->addWidget(name);
    column->addWidget(operationsLabel(QStringLiteral("Server logo (PNG/JPEG, max 1 MB)"), VisualRole::text, this));
    // Without a picker the form has no logo field and the name alone can be submitted; press() and
    // confirmed() test m_logo for that reason.
    if (picker) {
        AppFilePickerOptions options;
        options.extensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")};
        options.readBytes = true;
        options.lockWindow = true;
        m_logo = new AppFilePicker(*picker, options, this);
        m_logo->setObjectName(QStringLiteral("serverLogoPicker"));
        column->addWidget(m_logo);
        connect(m_logo, &AppFilePicker::filePicked, this, [this](const std::optional<PickedFile>& file) {
            if (!file)
                return;
            // A refused file is dropped at once. If clear() reports an empty pick, the handler
            // returns above and does not loop.
            const std::optional<QString> problem =
                validateServerLogoPlatformFile({file->path, file->name, file->bytes, file->size});
            if (problem) {
                spToast(this, *problem, SnackBarTone::error);
                m_logo->clear();
            }
        });
        // m_button is created further down; the handler can refer to it because it runs when a
        // picking starts or ends, after the constructor.
        connect(m_logo, &AppFilePicker::pickingChanged, this, [this](bool picking) { m_button->setLoading(picking); });
    }
    column->addWidget(
        operationsLabel(QStringLiteral("Only PNG or JPEG images up to 1 MB. Optional if you have no logo yet."),
                        VisualRole::mutedText, this));
    m_button = new CustomActionButton({.text = m_label, .width = 140}, this);
    m_button->setObjectName(QStringLiteral("serverSubmit"));
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    connect(m_button, &QAbstractButton::clicked, this, &AddEditServerContent::press);
}

// Nothing is sent here: press() checks the form and asks, and confirmed() does the sending.
// Presses are ignored once the form has been sent or while a file is being picked.
void AddEditServerContent::press() {
    if (m_confirmed || (m_logo && m_logo->isPicking()))
        return;
    if (m_name->text().trimmed().isEmpty()) {
        spToast(this, QStringLiteral("Enter a server name."), SnackBarTone::error);
        return;
    }
    // The logo is optional, but a picked one is validated again here, so no confirmation is asked
    // for a file that would be refused.
    if (m_logo && m_logo->pickedFile()) {
        const PickedFile& file = *m_logo->pickedFile();
        if (std::optional<QString> problem =
                validateServerLogoPlatformFile({file.path, file.name, file.bytes, file.size})) {
            spToast(this, *problem, SnackBarTone::error);
            return;
        }
    }
    const auto onYes = whileAlive(this, &AddEditServerContent::confirmed);
    // The button's label picks the question: "Add" contains add and asks about adding, "Updated"
    // does not and asks about an update. A new wording for the button can therefore change the
    // question.
    if (m_label.toLower().contains(QLatin1String("add")))
        ConfirmActionDialog::confirmAdd(this, onYes);
    else
        ConfirmActionDialog::confirmUpdate(this, onYes);
}

void AddEditServerContent::confirmed() {
    // One submit per dialog: a second confirmation of the same form does nothing.
    if (m_confirmed)
        return;
    const QString name = m_name->text().trimmed();
    QString logoPath;
    if (m_logo && m_logo->pickedFile()) {
        const PickedFile& file = *m_logo->pickedFile();
        const std::optional<QString> onDisk =
            materializeLogoFileForUpload({file.path, file.name, file.bytes, file.size});
        // Returning before m_confirmed is set leaves the form open for another try.
        if (!onDisk) {
            spToast(this, QStringLiteral("Could not read the logo file."), SnackBarTone::error);
            return;
        }
        logoPath = *onDisk;
    }
    // Set before the callbacks, so a second confirmation arriving during them is already refused.
    // Closing comes last because it may destroy this form, and no member is touched after it.
    m_confirmed = true;
    m_submit(name, logoPath);
    if (m_close)
        m_close();
}

void AddEditServerDialog::show(QWidget* context, const QString& title, const QString& buttonLabel,
                               const QString& initialName, AddEditServerContent::Submit submit,
                               FilePickerDialog* picker) {
    CommonDialogOptions dialog;
    dialog.title = title;
    dialog.width = 480;
    dialog.showButtons = false;
    dialog.contentPadding = QMargins(15, 15, 15, 15);
    // The builder keeps the plain picker pointer, so the picker must outlive the dialog's use of
    // it; the texts and the callback are held by value.
    dialog.contentBuilder = [buttonLabel, initialName, submit = std::move(submit),
                             picker](std::function<void()> close) -> QWidget* {
        return new AddEditServerContent(buttonLabel, initialName, submit, std::move(close), picker);
    };
    CommonDialog::show(context, std::move(dialog));
}

// --- the page ---

ServerPage::ServerPage(std::shared_ptr<ServerBloc> bloc, FilePickerDialog* picker, NetworkImageCache* imageCache,
                       QString apiOrigin, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_picker(picker), m_images(imageCache),
      m_apiOrigin(std::move(apiOrigin)) {
    setObjectName(QStringLiteral("serverPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    auto* add = new CustomActionButton({.text = QStringLiteral("Add New Server"), .width = 160}, this);
    add->setObjectName(QStringLiteral("addServerButton"));
    top->addWidget(add);
    top->addStretch(1);
    CustomInputFieldOptions search;
    search.hint = QStringLiteral("Search");
    auto* searchField = new CustomInputField(search, this);
    searchField->setFixedWidth(200);
    m_search = searchField->lineEdit();
    m_search->setObjectName(QStringLiteral("serverSearch"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    top->addWidget(searchField);
    m_count =
        operationsLabel(QStringLiteral("RECORD : 0"), VisualRole::text, this, QStringLiteral("serverRecordCount"));
    m_count->setWordWrap(false);
    top->addWidget(m_count);
    column->addLayout(top);

    // The two labels and the table share the same space with equal stretch, and render() shows one
    // of them at a time.
    m_loading =
        operationsLabel(QStringLiteral("Loading..."), VisualRole::mutedText, this, QStringLiteral("serverLoading"));
    m_loading->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loading, 1);
    m_empty =
        operationsLabel(QStringLiteral("No servers found"), VisualRole::mutedText, this, QStringLiteral("serverEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);

    ViewDataTableOptions options;
    // Called without hooks, for the headings; renderRows() builds the same columns again with
    // working hooks for the cells.
    options.columns = serverColumns().columns();
    options.emptyMessage = QStringLiteral("No data found");
    options.stretchColumns = false;
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("serverTable"));
    column->addWidget(m_table, 1);

    QPointer<ServerPage> self(this);
    connect(add, &QAbstractButton::clicked, this, [this] {
        // The dialog holds the bloc weakly and does not keep it alive. If it has gone, nobody is
        // left to take over the logo file, so the callback discards it.
        std::weak_ptr<ServerBloc> weak = m_bloc;
        AddEditServerDialog::show(
            this, QStringLiteral("Add Server"), QStringLiteral("Add"), QString(),
            [weak](const QString& name, const QString& logo) {
                if (auto bloc = weak.lock())
                    bloc->add(AddServerEvent{name, logo});
                else
                    discardMaterializedLogo(logo);
            },
            m_picker);
    });
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_bloc->add(SearchServerEvent{text}); });
    connect(m_bloc.get(), &ServerBloc::stateChanged, this, [this] {
        // The old state is copied before m_last is replaced, because render() compares the two to
        // find what is new.
        const ServerState previous = m_last;
        m_last = m_bloc->state();
        render(previous);
    });
    // A logo that arrived, or failed, is drawn again from the cache.
    if (m_images) {
        connect(m_images, &NetworkImageCache::imageReady, this, [this] { renderRows(false); });
        connect(m_images, &NetworkImageCache::imageFailed, this, [this] { renderRows(false); });
    }
    // Old and new state are the same object here, so no message counts as new and no toast
    // appears. The load is requested last, when the signal is already connected.
    render(m_last);
    m_bloc->add(LoadServersEvent{});
}

void ServerPage::render(const ServerState& previous) {
    const ServerState& state = m_last;
    const bool loading = state.status == LoadStatus::loading;
    m_count->setText(QStringLiteral("RECORD : ") + QString::number(state.filteredServers.size()));
    // While loading, the loading label shows even if servers are held; afterwards it is the empty
    // label or the table. The count ignores the loading, so 5 servers held during a reload read
    // "RECORD : 5" above the loading label.
    m_loading->setVisible(loading);
    m_empty->setVisible(!loading && state.filteredServers.isEmpty());
    m_table->setVisible(!loading && !state.filteredServers.isEmpty());
    // A message is shown when it differs from the one before, so later states that still carry it
    // do not repeat the toast.
    if (state.successMessage && !state.successMessage->isEmpty() && state.successMessage != previous.successMessage)
        spToast(this, *state.successMessage, SnackBarTone::success);
    if (state.errorMessage && !state.errorMessage->isEmpty() && state.errorMessage != previous.errorMessage)
        spToast(this, *state.errorMessage, SnackBarTone::error);
    // The initial state is tested as well, because the first list after it may be empty and so
    // equal to the one before.
    if (state.filteredServers != previous.filteredServers || previous.status == LoadStatus::initial)
        renderRows();
}

void ServerPage::renderRows(bool /*newList*/) {
    QPointer<ServerPage> self(this);
    TableRows<ServerEntity>::Functions f;
    f.rowKey = [](const ServerEntity& s) { return s.id; };
    ServerColumnHooks hooks;
    hooks.openEdit = [self](const ServerEntity& server) {
        if (!self)
            return;
        std::weak_ptr<ServerBloc> weak = self->m_bloc;
        AddEditServerDialog::show(
            self, QStringLiteral("Edit Server"), QStringLiteral("Updated"), server.serverName,
            [weak, id = server.id](const QString& name, const QString& logo) {
                if (auto bloc = weak.lock())
                    bloc->add(EditServerEvent{id, name, logo});
                else
                    discardMaterializedLogo(logo);
            },
            self->m_picker);
    };
    hooks.setStatus = [self](const ServerEntity& server, bool active) {
        if (self)
            self->m_bloc->add(UpdateServerStatusEvent{server.id, active});
    };
    hooks.themeOf = this;
    hooks.images = m_images;
    hooks.apiOrigin = m_apiOrigin;
    const TableColumnDescriptions<ServerEntity> columns = serverColumns(std::move(hooks));
    // Each function captures its own copy of the columns, because the rows that use them outlive
    // this call.
    f.cellBuilder = [columns](const ServerEntity& s, const ViewTableColumn& c) { return columns.cell(s, c); };
    f.sortValue = [columns](const ServerEntity& s, const QString& id) { return columns.sortKey(s, id); };
    const QList<ServerEntity>& rows = m_last.filteredServers;
    // The table gets its own copy of the servers, so a later m_last does not change the rows under
    // it. The number rises on each call, so a rebuild for an arrived logo is marked as new too.
    m_table->setRows(
        std::make_shared<TableRows<ServerEntity>>(std::vector<ServerEntity>(rows.begin(), rows.end()), std::move(f)),
        ++m_generation);
}

} // namespace brakenvale::operations
