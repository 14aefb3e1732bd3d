#pragma once

#include "core/utils/worker_pool.h"

#include <QFile>
#include <QString>
#include <QThreadPool>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace brakenvale::test {

// Makes `folder` read-only for this thread for the life of the object: its mode loses every
// write bit, and a thread of root (which writes whatever the mode says) drops from its effective
// set the rights that override file modes, keeping them permitted so that they come back after.
// The program's worker pool is emptied at both ends: the threads it starts meanwhile inherit this
// thread's rights, so work handed to it (a box opened off the calling thread) meets the same
// folder, and none of them outlives the object.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString folder) : m_folder(std::move(folder)) {
        workerPool()->waitForDone();
        m_permissions = QFile::permissions(m_folder);
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::ExeOther);
#ifdef Q_OS_LINUX
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_before) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_before[0], m_before[1]};
        for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[right / 32].effective &= ~(1u << (right % 32));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
#endif
    }
    ~ReadOnlyFolder() {
        workerPool()->waitForDone();
#ifdef Q_OS_LINUX
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_before);
#endif
        QFile::setPermissions(m_folder, m_permissions);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString m_folder;
    QFile::Permissions m_permissions;
#ifdef Q_OS_LINUX
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_before[2]{};
    bool m_lowered = false;
#endif
};

} // namespace brakenvale::test
