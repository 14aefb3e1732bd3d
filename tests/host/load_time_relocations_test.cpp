#include "host/load_time_relocations.h"

#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

namespace brakenvale::host {
namespace {

// How many of the pages from `start` on, `size` bytes, this process has mapped now (the
// "present" bit of each page's entry in /proc/self/pagemap); -1 when unreadable.
qint64 mappedPages(std::uintptr_t start, std::size_t size) {
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    if (!pagemap.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const qint64 count = qint64(size / page);
    if (!pagemap.seek(qint64(start / page) * 8))
        return -1;
    const QByteArray entries = pagemap.read(count * 8);
    if (entries.size() != count * 8)
        return -1;
    qint64 mapped = 0;
    for (qint64 i = 0; i < count; ++i) {
        quint64 entry = 0;
        std::memcpy(&entry, entries.constData() + i * 8, 8);
        mapped += (entry >> 63) & 1;
    }
    return mapped;
}

// The test binary, like the program, carries a table of relocations that the loader has read
// whole: its pages leave the process, and the process goes on (objects of classes with vtables,
// which the table filled in, are made and used after it).
TEST(LoadTimeRelocationsTest, TheTablesPagesLeaveTheProcessAndItGoesOn) {
    const ReleasedPages released = releaseLoadTimeRelocations();
    ASSERT_GT(released.size, std::size_t(16 * 1024));
    const qint64 pages = qint64(released.size / std::size_t(sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(mappedPages(released.start, released.size), 0) << "of " << pages << " pages";

    QWidget widget;
    widget.resize(40, 30);
    EXPECT_EQ(widget.size(), QSize(40, 30));
    // A page of it read again comes back from the file (with the kernel's neighbours around it),
    // and a second call finds the same table and gives it back again.
    const auto* first = reinterpret_cast<const volatile unsigned char*>(released.start);
    const unsigned char byte = *first;
    EXPECT_GT(mappedPages(released.start, released.size), 0);
    const ReleasedPages again = releaseLoadTimeRelocations();
    EXPECT_EQ(again.start, released.start);
    EXPECT_EQ(again.size, released.size);
    EXPECT_EQ(mappedPages(released.start, released.size), 0);
    EXPECT_EQ(*first, byte);
}

} // namespace
} // namespace brakenvale::host
