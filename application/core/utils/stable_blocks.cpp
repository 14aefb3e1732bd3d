#include "core/utils/stable_blocks.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace brakenvale {

void adviseHugePages(void* at, std::size_t size) {
#ifdef Q_OS_LINUX
    // Only advice: memory the system will not back so is used as it is.
    (void)madvise(at, size, MADV_HUGEPAGE);
#else
    Q_UNUSED(at);
    Q_UNUSED(size);
#endif
}

} // namespace brakenvale
