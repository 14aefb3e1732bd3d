#include "core/utils/deferred_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutexLocker>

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

} // namespace

DeferredModule::DeferredModule(QString path) : m_path(std::move(path)) {}

QFunctionPointer DeferredModule::entry(const char* name) {
    QMutexLocker lock(&m_mutex);
    if (m_tried && !m_loaded)
        return nullptr;
    QLibrary module(m_path);
    if (!m_tried) {
        m_tried = true;
        m_loaded = module.load();
        if (!m_loaded) {
            m_failure = module.errorString();
            return nullptr;
        }
    }
    // Resolving on a loaded module finds the same handle; the library is never unloaded.
    QFunctionPointer found = module.resolve(name);
    if (!found)
        m_failure = module.errorString();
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

void DeferredModule::setModuleFolder(const QString& folder) {
    ModuleFolder& shared = moduleFolder();
    QMutexLocker lock(&shared.mutex);
    shared.folder = folder;
}

} // namespace brakenvale
