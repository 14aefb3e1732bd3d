/*
 * Lets the user pick one Excel workbook, by dropping it or by browsing, and sends it to the symbol
 * source for an exchange. Both ways end in the same shared SidChoice, which the Import button
 * checks and sends; its busy flag holds off drops, browsing, clearing and a second import while
 * one is running. Dropped folders are searched for the first workbook within fixed limits. The
 * waits run in coroutines that check, before touching a widget, that the dialog still exists. A
 * successful import closes the dialog first and then tells the caller.
 */
#include "features/symbol_settings/presentation/desktop/symbol_import_dialog.h"

#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "features/symbol_settings/domain/symbol_master_source.h"

#include "core/themes/theme_palette.h"

#include <QAbstractButton>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace brakenvale::symbol_settings {

namespace {

// Told both for a drop with no workbook in it and for a browsed file with another ending.
const QString kSidNotExcel = QStringLiteral("Only Excel files (.xlsx, .xls) are allowed.");
// The data source's failures, as the error line shows them.
const QString kSidExceptionPrefix = QStringLiteral("Exception: ");

// What the dialog has chosen so far.
struct SidChoice {
    // Empty until a drop or "Browse" supplies a file, and again after "Clear". The file counts as
    // ready to send with either a path or bytes that are not empty.
    std::optional<PickedFile> file;
    // True from an accepted Import press until its answer arrives.
    bool busy = false;
};

// The zone a workbook (or a folder holding one) is dropped on; in the accent while a drag hovers.
class SidDropZone final : public QWidget {
public:
    // Gets the local paths of a drop, possibly none at all; when unset, a drop has no effect.
    std::function<void(const QStringList& paths)> onDropped;
    // Asked for each drag, drop and paint. When unset the zone takes drops at any time.
    std::function<bool()> accepting;

    explicit SidDropZone(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("symbolImportDropZone"));
        // Without this Qt delivers no drag or drop events to the widget.
        setAcceptDrops(true);
        setFixedHeight(160);
        // The text is painted and not held by a label, so readers need it as a name.
        setAccessibleName(text());
    }
    static QString text() { return QStringLiteral("Drag & drop an Excel file here\n(.xlsx or .xls)"); }
    bool isDragging() const { return m_dragging; }

protected:
    // Returning without accepting tells Qt that this zone does not take the drag, so no drop
    // follows. File types are not looked at yet, because a dropped folder may still hold a
    // workbook.
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!event->mimeData()->hasUrls() || (accepting && !accepting()))
            return;
        m_dragging = true;
        update();
        event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override {
        m_dragging = false;
        update();
    }
    // No leave event follows a drop, so the hover look has to be ended here as well.
    void dropEvent(QDropEvent* event) override {
        m_dragging = false;
        update();
        // Asked again, since the answer may have changed after the drag entered.
        if (accepting && !accepting())
            return;
        // Only URLs of local files are passed on; a web link is left out. If nothing remains the
        // empty list still goes to the handler, which then reports that no Excel file was found.
        QStringList paths;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        event->acceptProposedAction();
        if (onDropped)
            onDropped(paths);
    }
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor line = palette.role(m_dragging ? VisualRole::accent : VisualRole::border);
        p.setPen(QPen(line, 1.5, Qt::DashLine));
        p.setBrush(m_dragging ? palette.role(VisualRole::surfaceRaised) : palette.role(VisualRole::surface));
        // The one pixel inset keeps the dashed line, 1.5 pixels wide, inside the widget instead of
        // cut off at its edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        p.setPen(palette.role(accepting && !accepting() ? VisualRole::muted : VisualRole::text));
        p.drawText(rect(), Qt::AlignCenter, accepting && !accepting() ? QStringLiteral("Loading...") : text());
    }

private:
    bool m_dragging = false;
};

// The chosen file's clear control: a close glyph, "Clear" for readers and as its tooltip.
class SidClearButton final : public QAbstractButton {
public:
    explicit SidClearButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("symbolImportClear"));
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Clear"));
        setAccessibleName(QStringLiteral("Clear"));
    }

protected:
    // QAbstractButton draws nothing itself, so the glyph is painted here, muted while the button
    // is disabled.
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SvgIcon::paintGlyph(p, QRectF(rect()), QStringLiteral("close"), 16,
                            palette.role(isEnabled() ? VisualRole::text : VisualRole::muted));
    }
};

} // namespace

// Walks the dropped paths in order and returns the first Excel file, or nothing. Both limits keep
// the drop of a huge or deep folder from holding up the interface, since the walk runs to its end
// within the call.
std::optional<QString> SymbolImportDialog::firstDroppedExcelFile(const QStringList& droppedPaths) {
    // Counts every entry looked at, over all dropped paths and folders together, not per folder.
    int seen = 0;
    // Depth first, by name; links are read as what they are, never entered.
    std::function<std::optional<QString>(const QString&, int)> search = [&](const QString& path,
                                                                            int depth) -> std::optional<QString> {
        // Counts before comparing, so with a limit of 3 the third entry is still examined and the
        // fourth ends the search.
        if (++seen > kDropEntryLimit)
            return std::nullopt;
        const QFileInfo info(path);
        // Has to come before the other checks, because isFile() and isDir() answer for a link's
        // target. A link to a parent folder would otherwise send the search round in circles.
        if (info.isSymLink())
            return std::nullopt;
        if (info.isFile())
            return isExcelFileName(info.fileName()) ? std::optional<QString>(info.filePath()) : std::nullopt;
        // A dropped path has depth 0. With a limit of 2, a file at depth 2 is still found, but a
        // folder at depth 2 is not opened.
        if (!info.isDir() || depth >= kDropDepthLimit)
            return std::nullopt;
        // Files and folders come mixed in name order, so a workbook inside folder "a" is found
        // before "b.xlsx" beside that folder. Leaving out the dot entries keeps the search from
        // entering the folder itself or its parent again.
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // Ends the loop once the limit is passed; the remaining entries would only be counted
            // and turned away one by one.
            if (seen > kDropEntryLimit)
                return std::nullopt;
            if (std::optional<QString> found = search(entry.filePath(), depth + 1))
                return found;
        }
        return std::nullopt;
    };
    // The first path with a match wins: a dropped folder containing a workbook comes before a
    // workbook listed after it.
    for (const QString& path : droppedPaths)
        if (std::optional<QString> found = search(path, 0))
            return found;
    return std::nullopt;
}

// Judges the name alone, in any letter case: "Report.XLSX" passes, while "report.xlsm" and
// "report.xlsx.bak" do not. The contents are not opened.
bool SymbolImportDialog::isExcelFileName(const QString& name) {
    const QString lower = name.toLower();
    return !lower.isEmpty() && (lower.endsWith(QStringLiteral(".xlsx")) || lower.endsWith(QStringLiteral(".xls")));
}

// The opening words come from ActingForm and the counts follow. With 3 created, 2 updated and 1
// refused the text ends in " Created: 3, updated: 2, refused: 1"; with none refused the last part
// is left out.
QString SymbolImportDialog::successText(const SymbolExcelImportResult& result, bool byEarlierPress) {
    QString text = ActingForm::toldOfAnswer(byEarlierPress, result.message, QStringLiteral("imported this workbook")) +
                   QStringLiteral(" Created: ") + QString::number(result.createdCount) + QStringLiteral(", updated: ") +
                   QString::number(result.updatedCount);
    if (result.refusedCount > 0)
        text += QStringLiteral(", refused: ") + QString::number(result.refusedCount);
    return text;
}

// A single refused row is enough for the warning tone, even when all the others were imported.
SnackBarTone SymbolImportDialog::doneTone(const SymbolExcelImportResult& result) {
    return result.refusedCount > 0 ? SnackBarTone::warning : SnackBarTone::success;
}

// The picker stays the caller's and has to live as long as the dialog can use it; with a null
// picker "Browse" does nothing. The source is shared with the dialog and must be set by the time
// Import is pressed.
void SymbolImportDialog::show(QWidget* context, QString exchange, std::shared_ptr<SymbolMasterSource> source,
                              FilePickerDialog* picker, OnImported onImported) {
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Import symbols");
    dialog.width = 520;
    dialog.showButtons = false;
    dialog.duplicateKey = QStringLiteral("symbol_import");
    dialog.contentPadding = QMargins(20, 16, 20, 16);
    dialog.contentBuilder = [exchange, source, picker,
                             onImported = std::move(onImported)](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("symbolImportDialog"));
        auto* column = new QVBoxLayout(body);
        column->setSpacing(12);
        auto* heading = new QLabel(QStringLiteral("Exchange: ") + exchange, body);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        column->addWidget(heading);
        auto* zone = new SidDropZone(body);
        column->addWidget(zone);
        auto* fileRow = new QWidget(body);
        fileRow->setObjectName(QStringLiteral("symbolImportChosen"));
        auto* fileLine = new QHBoxLayout(fileRow);
        fileLine->setContentsMargins(0, 0, 0, 0);
        auto* fileName = new QLabel(fileRow);
        fileName->setObjectName(QStringLiteral("symbolImportFileName"));
        // A file name is shown letter by letter, so one holding markup is not rendered as rich
        // text.
        fileName->setTextFormat(Qt::PlainText);
        // Ignoring the label's own width keeps a long file name from widening the dialog.
        fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* clear = new SidClearButton(fileRow);
        fileLine->addWidget(fileName, 1);
        fileLine->addWidget(clear);
        // The chosen file's row and the error keep their place while hidden: what appears moves
        // no button from under the pointer.
        const auto keepPlace = [](QWidget* widget) {
            QSizePolicy policy = widget->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            widget->setSizePolicy(policy);
        };
        keepPlace(fileRow);
        fileRow->setVisible(false);
        auto* error = new QLabel(body);
        error->setObjectName(QStringLiteral("symbolImportError"));
        error->setWordWrap(true);
        keepPlace(error);
        error->setVisible(false);
        auto* row = new QHBoxLayout;
        auto* browse = new CustomActionButton({.text = QStringLiteral("Browse\u2026"), .width = 120}, body);
        browse->setObjectName(QStringLiteral("symbolImportBrowse"));
        auto* cancel = new CustomOutlinedActionButton({.text = QStringLiteral("Cancel"), .width = 120}, body);
        cancel->setObjectName(QStringLiteral("symbolImportCancel"));
        auto* import = new CustomActionButton({.text = QStringLiteral("Import"), .width = 120}, body);
        import->setObjectName(QStringLiteral("symbolImportSend"));
        row->addWidget(browse);
        row->addStretch(1);
        row->addWidget(cancel);
        row->addWidget(import);
        column->addWidget(fileRow);
        column->addWidget(error);
        column->addLayout(row);

        // Held jointly by the handlers and the running coroutines, so a coroutine can still use it
        // after the dialog has been destroyed.
        auto choice = std::make_shared<SidChoice>();
        // An empty text hides the line. The label is held by a plain pointer, so after a wait this
        // may be called only once the dialog is known to exist.
        auto showError = [error](const QString& text) {
            error->setText(text);
            error->setVisible(!text.isEmpty());
        };
        zone->accepting = [choice] { return !choice->busy; };
        // A drop names a file on disk: it is sent from its path, read (and size-checked) only
        // when the import starts.
        zone->onDropped = [choice, fileName, fileRow, showError](const QStringList& paths) {
            showError(QString());
            // The choice is replaced only further down, so a drop without a usable workbook shows
            // an error and leaves an earlier chosen file in place.
            const std::optional<QString> found = firstDroppedExcelFile(paths);
            if (!found) {
                showError(kSidNotExcel);
                return;
            }
            const QFileInfo info(*found);
            if (!info.isReadable()) {
                showError(QStringLiteral("Could not read the dropped file."));
                return;
            }
            // Starts from an empty record, so bytes from an earlier "Browse" are not sent along
            // with the new path.
            choice->file = PickedFile{};
            choice->file->name = info.fileName();
            choice->file->path = info.filePath();
            choice->file->size = info.size();
            fileName->setText(choice->file->name);
            fileRow->setVisible(true);
        };
        // "Clear" forgets the chosen file and the error; not while the file is being sent.
        QObject::connect(clear, &QAbstractButton::clicked, body, [choice, fileName, fileRow, showError] {
            if (choice->busy)
                return;
            choice->file.reset();
            fileName->clear();
            fileRow->setVisible(false);
            showError(QString());
        });
        QObject::connect(cancel, &QAbstractButton::clicked, body, [close] { close(); });
        QObject::connect(
            browse, &QAbstractButton::clicked, body, [choice, picker, browse, fileName, fileRow, showError] {
                if (!picker || choice->busy)
                    return;
                showError(QString());
                // Takes the widgets as QPointers, because the file picker can stay open while the
                // dialog goes away.
                auto run = [](FilePickerDialog* dialogs, std::shared_ptr<SidChoice> chosen, QPointer<QWidget> owner,
                              QPointer<QLabel> name, QPointer<QWidget> row, std::function<void(const QString&)> say,
                              QStringList extensions) -> QCoro::Task<> {
                    const Result<std::optional<PickedFile>> picked =
                        co_await dialogs->pickOne(owner, extensions, true, true);
                    // Has to come before any use of say, which writes to a label of the same
                    // dialog.
                    if (!owner || !name || !row)
                        co_return;
                    // Failure and cancelling differ: a failure shows its message, while a
                    // cancelled pick is a success that holds no file.
                    if (picked.isFailure()) {
                        say(picked.failure().message());
                        co_return;
                    }
                    if (!picked.value())
                        co_return; // cancelled: nothing changes
                    // The extensions passed to the picker are not relied on; the name is checked
                    // again before the file becomes the choice.
                    if (!isExcelFileName(picked.value()->name)) {
                        say(kSidNotExcel);
                        co_return;
                    }
                    chosen->file = picked.value();
                    name->setText(chosen->file->name);
                    row->setVisible(true);
                };
                run(picker, choice, QPointer<QWidget>(browse), QPointer<QLabel>(fileName), QPointer<QWidget>(fileRow),
                    showError, {QStringLiteral("xlsx"), QStringLiteral("xls")});
            });
        QObject::connect(
            import, &QAbstractButton::clicked, body,
            [choice, source, exchange, close, onImported, import, browse, cancel, clear, showError] {
                if (choice->busy)
                    return;
                // A name with the right ending is not enough: with an empty path and no bytes, or
                // empty ones, there is nothing to send and the press is refused.
                const bool ready =
                    choice->file && isExcelFileName(choice->file->name) &&
                    (!choice->file->path.isEmpty() || (choice->file->bytes && !choice->file->bytes->isEmpty()));
                if (!ready) {
                    showError(QStringLiteral("Select an Excel file (.xlsx or .xls)."));
                    return;
                }
                showError(QString());
                // Set before the coroutine starts, so no other handler can change the choice or
                // start a second import during the wait.
                choice->busy = true;
                // Uses plain widget pointers, so the coroutine calls it only after checking that
                // the Import button still exists.
                const auto busyLook = [import, browse, cancel, clear](bool busy) {
                    // The casts are needed because the list mixes two button classes and needs one
                    // element type.
                    for (ActionButtonBase* button :
                         {static_cast<ActionButtonBase*>(import), static_cast<ActionButtonBase*>(browse),
                          static_cast<ActionButtonBase*>(cancel)})
                        button->setLoading(busy);
                    clear->setEnabled(!busy);
                };
                busyLook(true);
                // All it works with comes in as parameters, which live in the coroutine's frame
                // through the wait. The shared source is among them, so it outlasts the dialog if
                // that is closed early.
                auto run = [](std::shared_ptr<SymbolMasterSource> master, QString name, PickedFile file,
                              std::shared_ptr<SidChoice> chosen, QPointer<CustomActionButton> button,
                              std::function<void(bool)> look, std::function<void()> closeDialog, OnImported done,
                              std::function<void(const QString&)> say) -> QCoro::Task<> {
                    // Taken before the wait, so the answer is later compared with the form of this
                    // press.
                    const ActingForm::Weak form = ActingForm::current(); // the dialog Import was pressed in
                    // A dropped file has a path and no bytes, so an empty array goes with it.
                    const Result<SymbolExcelImportResult> sent = co_await master->importSymbolsFromExcel(
                        name, file.bytes.value_or(QByteArray()), file.path, file.name);
                    // If the dialog was closed during the wait the answer is dropped: no widget is
                    // touched and onImported is not called, whatever the result was.
                    if (!button)
                        co_return;
                    // Released for failure and success alike, so after a failure the same file can
                    // be sent again without choosing it anew.
                    chosen->busy = false;
                    look(false);
                    if (sent.isFailure()) {
                        const QString failure = sent.failure().message();
                        // A lost answer message is shown unchanged; others get the prefix, so "Bad
                        // sheet" reads "Exception: Bad sheet".
                        say(ApiType::isLostAnswerMessage(failure) ? failure : kSidExceptionPrefix + failure);
                        co_return;
                    }
                    const SymbolExcelImportResult result = sent.value();
                    const bool byEarlierPress = ActingForm::answeredEarlierPress(form);
                    // The dialog closes before the caller is told. The result and the callback
                    // belong to the coroutine, so both remain valid after that.
                    closeDialog();
                    if (done)
                        done(result, byEarlierPress);
                };
                // The file is copied out of the choice, so what is being sent no longer depends on
                // it.
                run(source, exchange, *choice->file, choice, QPointer<CustomActionButton>(import), busyLook, close,
                    onImported, showError);
            });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

} // namespace brakenvale::symbol_settings
