/*
 * Finds the executable's relocation table in its dynamic section and tells the kernel to drop the
 * whole pages inside it. A step that fails gives an empty result, as do platforms other than
 * Linux.
 */
#include "host/load_time_relocations.h"

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace brakenvale::host {

#if defined(__linux__)
namespace {

struct Table {
    std::uintptr_t start = 0;
    std::size_t size = 0;
};

// The main program is the first object the loader reports.
int findMainProgramTable(dl_phdr_info* info, std::size_t, void* data) {
    auto* table = static_cast<Table*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_DYNAMIC)
            continue;
        // Header addresses are relative to where the program was loaded, hence the added base.
        const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
        std::uintptr_t address = 0;
        for (; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_RELA)
                address = entry->d_un.d_ptr;
            else if (entry->d_tag == DT_RELASZ)
                table->size = entry->d_un.d_val;
        }
        // The loader may have turned the entry into an address already.
        table->start = address >= info->dlpi_addr ? address : info->dlpi_addr + address;
        // Without a table address `start` would be the bare load base, so a zero size makes the
        // caller stop.
        if (address == 0)
            table->size = 0;
    }
    // A non-zero value ends the iteration, so the shared libraries are never visited.
    return 1;
}

} // namespace

ReleasedPages releaseLoadTimeRelocations() {
    Table table;
    dl_iterate_phdr(&findMainProgramTable, &table);
    const long page = sysconf(_SC_PAGESIZE);
    if (table.size == 0 || page <= 0)
        return {};
    const auto pageSize = static_cast<std::uintptr_t>(page);
    // The start rounds up and the end down: with 4096-byte pages, a table at 5000 of 10000 bytes
    // gives 8192 to 12288, one page.
    const std::uintptr_t first = (table.start + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t end = (table.start + table.size) / pageSize * pageSize;
    // A table within one page can put `end` below `first`, and the unsigned difference would wrap
    // to a huge length.
    if (end <= first)
        return {};
    if (madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED) != 0)
        return {};
    return {first, end - first};
}
#else
ReleasedPages releaseLoadTimeRelocations() {
    return {};
}
#endif

} // namespace brakenvale::host
