/*
 * Loads a shared library the first time one of its functions is asked for and looks up exported
 * names in it afterwards. The first `entry` call tries the file at the module's path, then an
 * image registered under the same base name, written to a temporary folder. The folder setting and
 * the image table are shared by the whole process, each behind its own mutex, while a module
 * guards its own state with a member mutex. A folder change affects only paths built after it, and
 * an image counts only if it is registered before that first `entry`.
 */
#include "core/utils/deferred_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace brakenvale {
namespace {

struct ModuleFolder {
    QMutex mutex;
    QString folder;
};

ModuleFolder& moduleFolder() {
    static ModuleFolder shared;
    return shared;
}

struct ModuleImages {
    QMutex mutex;
    QHash<QString, QByteArrayView> images;
};

ModuleImages& moduleImages() {
    static ModuleImages shared;
    return shared;
}

// The key is the last part of the path, so "/opt/app/brakenvale_xlsx" finds the image registered
// as "brakenvale_xlsx". An unregistered name gives an empty view.
QByteArrayView imageOf(const QString& modulePath) {
    ModuleImages& shared = moduleImages();
    QMutexLocker lock(&shared.mutex);
    return shared.images.value(QFileInfo(modulePath).fileName());
}

// Loads a module from its image: written to a folder only this user reads, loaded, then the file
// and folder removed (the loaded module stays mapped). Where the platform keeps a loaded file from
// being removed, the folder goes when the process ends.
bool loadImage(QByteArrayView image, const QString& modulePath, QLibrary& module, QString& failure) {
    auto made =
        std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("brakenvale-module-XXXXXX")));
    if (!made->isValid()) {
        failure = QStringLiteral("Cannot make a folder for the module: ") + made->errorString();
        return false;
    }
#ifdef Q_OS_WIN
    const QString fileName = QFileInfo(modulePath).fileName() + QStringLiteral(".dll");
#else
    const QString fileName = QStringLiteral("lib") + QFileInfo(modulePath).fileName() + QStringLiteral(".so");
#endif
    const QString path = made->filePath(fileName);
    QFile file(path);
    // A short write counts as a failure, and the flush pushes buffered bytes out here, so a full
    // disk is reported as a write error and not later as a broken library.
    if (!file.open(QIODevice::WriteOnly) || file.write(image.data(), image.size()) != image.size() || !file.flush()) {
        failure = QStringLiteral("Cannot write the module: ") + file.errorString();
        return false;
    }
    file.close();
    module.setFileName(path);
    const bool loaded = module.load();
    if (!loaded)
        failure = module.errorString();
    // After a successful removal, `made` deletes the empty folder as the function returns; moving
    // it into the static list puts that off.
    if (!QFile::remove(path)) {
        static QMutex leftMutex;
        static std::vector<std::unique_ptr<QTemporaryDir>> leftForTheEnd; // removed as the process ends
        QMutexLocker lock(&leftMutex);
        leftForTheEnd.push_back(std::move(made));
    }
    return loaded;
}

} // namespace

DeferredModule::DeferredModule(QString path) : m_path(std::move(path)) {}

DeferredModule::~DeferredModule() = default;

QFunctionPointer DeferredModule::entry(const char* name) {
    QMutexLocker lock(&m_mutex);
    if (!m_tried) {
        // Set before the attempt, so a failure is final too. Callers on other threads wait at the
        // mutex until this first load has ended.
        m_tried = true;
        m_library = std::make_unique<QLibrary>(m_path);
        m_loaded = m_library->load();
        if (!m_loaded) {
            m_failure = m_library->errorString();
            const QByteArrayView image = imageOf(m_path);
            if (!image.isEmpty()) {
                QString failure;
                // The same `QLibrary` object is pointed at the written file, so the lookup below
                // works the same way for both sources.
                m_loaded = loadImage(image, m_path, *m_library, failure);
                if (m_loaded)
                    m_failure.clear();
                else
                    m_failure += QStringLiteral("; from the executable's own copy: ") + failure;
            }
        }
    }
    if (!m_loaded)
        return nullptr;
    // The library is never unloaded: what the module made runs its code.
    QFunctionPointer found = m_library->resolve(name);
    if (!found)
        m_failure = m_library->errorString();
    return found;
}

QString DeferredModule::failure() const {
    QMutexLocker lock(&m_mutex);
    return m_failure;
}

QString DeferredModule::besideExecutable(const QString& baseName) {
    ModuleFolder& shared = moduleFolder();
    QMutexLocker lock(&shared.mutex);
    return QDir(shared.folder.isEmpty() ? QCoreApplication::applicationDirPath() : shared.folder).filePath(baseName);
}

void DeferredModule::embedImage(const QString& baseName, QByteArrayView image) {
    ModuleImages& shared = moduleImages();
    QMutexLocker lock(&shared.mutex);
    shared.images.insert(baseName, image);
}

void DeferredModule::setModuleFolder(const QString& folder) {
    ModuleFolder& shared = moduleFolder();
    QMutexLocker lock(&shared.mutex);
    shared.folder = folder;
}

} // namespace brakenvale
