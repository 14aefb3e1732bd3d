// The program starts without the libraries only a later action uses: they live in modules loaded
// on first use, so the executable itself names none of them, and the loader neither maps nor
// relocates them (nor what lies below them) before the first frame.
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>

namespace brakenvale::host {
namespace {

// The libraries an ELF file names as needed, read from its dynamic section; empty when the file
// is no 64-bit ELF file with one.
QStringList neededLibraries(const QByteArray& file) {
    QStringList needed;
    const auto at = [&file](quint64 offset, quint64 size) {
        return offset + size <= quint64(file.size()) ? file.constData() + offset : nullptr;
    };
    const char* headerBytes = at(0, sizeof(Elf64_Ehdr));
    if (!headerBytes || std::memcmp(headerBytes, ELFMAG, SELFMAG) != 0 || headerBytes[EI_CLASS] != ELFCLASS64)
        return needed;
    Elf64_Ehdr header;
    std::memcpy(&header, headerBytes, sizeof header);
    for (quint16 i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        const char* sectionBytes = at(header.e_shoff + quint64(i) * header.e_shentsize, sizeof section);
        if (!sectionBytes)
            return needed;
        std::memcpy(&section, sectionBytes, sizeof section);
        if (section.sh_type != SHT_DYNAMIC)
            continue;
        Elf64_Shdr strings;
        const char* stringsBytes = at(header.e_shoff + quint64(section.sh_link) * header.e_shentsize, sizeof strings);
        if (!stringsBytes)
            return needed;
        std::memcpy(&strings, stringsBytes, sizeof strings);
        for (quint64 offset = 0; offset + sizeof(Elf64_Dyn) <= section.sh_size; offset += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            const char* entryBytes = at(section.sh_offset + offset, sizeof entry);
            if (!entryBytes)
                return needed;
            std::memcpy(&entry, entryBytes, sizeof entry);
            if (entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag != DT_NEEDED || entry.d_un.d_val >= strings.sh_size)
                continue;
            const char* name = at(strings.sh_offset + entry.d_un.d_val, 1);
            if (name)
                needed.append(QString::fromLatin1(name, qstrnlen(name, strings.sh_size - entry.d_un.d_val)));
        }
    }
    return needed;
}

TEST(ProgramLibrariesTest, TheExecutableNamesNoLibraryThatAModuleLoadsOnFirstUse) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' link names every library it is given";
#endif
    QFile program(QStringLiteral(BRAKENVALE_PROGRAM));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly)) << program.fileName().toStdString();
    const QStringList needed = neededLibraries(program.readAll());
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Widgets.so.6"))) << needed.join(u' ').toStdString();

    // Each with the module that loads it.
    const char* const deferred[] = {
        "libQt6Network",        // brakenvale_network
        "libQt6WebSockets",     // brakenvale_network
        "libQCoro6Network",     // brakenvale_network
        "libQCoro6WebSockets",  // brakenvale_network
        "libQt6Sql",            // brakenvale_sql
        "libqt6keychain",       // brakenvale_keychain
        "libQt6Multimedia",     // brakenvale_sound
        "libQt6Svg",            // brakenvale_svg
        "librlottie",           // brakenvale_lottie
        "libxlsxwriter",        // brakenvale_xlsx
    };
    for (const char* library : deferred)
        for (const QString& name : needed)
            EXPECT_FALSE(name.startsWith(QLatin1String(library))) << name.toStdString();
}

} // namespace
} // namespace brakenvale::host
