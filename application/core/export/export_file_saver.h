#pragma once

#include "core/errors/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

// The platform's save-file dialog. Nothing (or an empty path) means the user cancelled.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString dialogTitle,
                                                               QString suggestedName,
                                                               QString extension) = 0;
};

// Opens a saved file with the default program of its type. The only way exports open files.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    virtual Result<Unit> open(const QString& path) = 0;
};

// Asks where to save a document, writes it, and opens it. Outlives the exports it serves.
// A saved file that no program opens is still saved: the export succeeds and `openNote` (when
// given) is told, in plain words, where the file is, so the window can say so on its own.
class ExportFileSaver {
public:
    using OpenNote = std::function<void(const QString& note)>;
    ExportFileSaver(SaveFileDialog& dialog, FileOpener& opener, OpenNote openNote = {})
        : m_dialog(dialog), m_opener(opener), m_openNote(std::move(openNote)) {}

    // The note told when a saved file could not be opened.
    static QString unopenedNote(const QString& path);

    // True when written, false when the user cancelled (neither success nor failure); a
    // failure when the file could not be written.
    QCoro::Task<Result<bool>> saveAndOpen(QByteArray bytes, QString dialogTitle, QString fileName);
    // The same, with the path the document was written to (none when the user cancelled).
    QCoro::Task<Result<std::optional<QString>>> saveAndOpenAt(QByteArray bytes, QString dialogTitle, QString fileName);

    // The lower-cased part after the last "." ("bin" without one).
    static QString extensionOf(const QString& fileName);
    // `path`, with "." and the extension appended unless it already ends so (ignoring case).
    static QString withExtension(const QString& path, const QString& extension);

private:
    SaveFileDialog& m_dialog;
    FileOpener& m_opener;
    OpenNote m_openNote;
};

} // namespace brakenvale
