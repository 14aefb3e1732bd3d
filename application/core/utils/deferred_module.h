#pragma once

#include <QByteArrayView>
#include <QFunctionPointer>
#include <QMutex>
#include <QString>

#include <memory>

class QLibrary;

namespace brakenvale {

// A library of this program's own that is loaded on its first use rather than at start, so that
// the program starts without it and the libraries below it (the sound sink over Qt Multimedia,
// the spreadsheet writer). The first call of `entry` loads it; a module that cannot be loaded is
// not tried again, and `failure()` keeps the reason. Safe to call from any thread. A loaded
// module stays loaded for the rest of the process: what it made runs its code.
class DeferredModule {
public:
    explicit DeferredModule(QString path);
    ~DeferredModule();

    // The exported function `name`, loading the module first; null when it cannot be loaded
    // or does not export it.
    QFunctionPointer entry(const char* name);
    // Why the last `entry` gave null; empty while nothing failed.
    QString failure() const;
    const QString& path() const { return m_path; }

    // The module of this base name (no prefix or suffix: "brakenvale_xlsx") beside the
    // running executable, or in the folder given to `setModuleFolder`.
    static QString besideExecutable(const QString& baseName);
    // Where the program's modules are found from now on, for a process that is not the program
    // (the test binaries, which run the build's modules); empty: beside the executable again.
    static void setModuleFolder(const QString& folder);
    // The image of the module of this base name carried inside the executable, loaded where the
    // module is not found at its path (the executable copied on its own): written to a private
    // folder of the process, loaded from there and removed. The bytes must live for the process.
    static void embedImage(const QString& baseName, QByteArrayView image);

private:
    const QString m_path;
    mutable QMutex m_mutex;
    bool m_tried = false;
    bool m_loaded = false;
    std::unique_ptr<QLibrary> m_library; // never unloaded
    QString m_failure;
};

} // namespace brakenvale
