// The environment file beside the executable: KEY=value lines as a person or a script wrote them.
#include "core/utils/env_file.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    initFuzzProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const EnvFile env = EnvFile::parse(text);
    QString written;
    for (auto it = env.values().cbegin(); it != env.values().cend(); ++it) {
        const QString& key = it.key();
        BV_FUZZ_CHECK(!key.isEmpty() && key == key.trimmed());
        BV_FUZZ_CHECK(!key.contains(u'=') && !key.contains(u'\n') && !key.startsWith(u'#'));
        BV_FUZZ_CHECK(!it.value().contains(u'\n'));
        BV_FUZZ_CHECK(env.contains(key) && env.value(key) == it.value());
        // Quoted, every value reads back exactly as it was read. One "export " is taken off a
        // line, so one goes before every key: a key that itself starts with it stays whole.
        written += QStringLiteral("export ") + key + QStringLiteral("='") + it.value() + QStringLiteral("'\n");
    }
    BV_FUZZ_CHECK(EnvFile::parse(written) == env);
    return 0;
}
