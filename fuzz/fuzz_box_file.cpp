// The box file of the key-value store as found on disk: anything from a foreign file to torn or
// damaged records. Whatever it holds, opening never crashes, and opening again what the first
// open left behind gives the same entries (recovery keeps every whole record before damage).
#include "core/storage/box_file.h"
#include "fuzz/fuzz_support.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <array>

using namespace brakenvale;
using namespace brakenvale::fuzz;

namespace {

QTemporaryDir* boxFolder() {
    static QTemporaryDir folder;
    return &folder;
}

QByteArray boxFuzzRecord(const QByteArray& payload, bool spoilChecksum) {
    QByteArray out(8, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(payload.size()), out.data());
    qToLittleEndian<quint32>(boxRecordChecksum(payload) ^ (spoilChecksum ? 1u : 0u), out.data() + 4);
    return out + payload;
}

QCborValue boxFuzzKey(FuzzedDataProvider& data) {
    if (data.ConsumeBool())
        return QCborValue(qint64(data.ConsumeIntegralInRange<int>(-3, 3)));
    return QCborValue(fuzzText(data, 6));
}

// The file: raw bytes, or the header followed by records whose checksums are right (so the
// reader gets as far as the operations), each holding raw or structured operations.
QByteArray boxFuzzFile(FuzzedDataProvider& data) {
    if (data.ConsumeBool())
        return QByteArray::fromStdString(data.ConsumeRemainingBytesAsString());
    QByteArray file("BVHIVE01");
    while (data.remaining_bytes() > 0) {
        switch (data.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            file += boxFuzzRecord(QByteArray::fromStdString(data.ConsumeRandomLengthString(64)), data.ConsumeBool());
            break;
        case 1:
            file += QByteArray::fromStdString(data.ConsumeRandomLengthString(12)); // a torn or foreign tail
            break;
        default: {
            QCborArray operations;
            const int count = data.ConsumeIntegralInRange<int>(0, 4);
            for (int i = 0; i < count; ++i) {
                if (data.ConsumeBool())
                    operations.append(QCborArray{1, boxFuzzKey(data), QCborValue(fuzzText(data, 8))});
                else
                    operations.append(QCborArray{data.ConsumeIntegralInRange<int>(0, 3), boxFuzzKey(data)});
            }
            file += boxFuzzRecord(operations.toCborValue().toCbor(), false);
        }
        }
    }
    return file;
}

QList<std::pair<QCborValue, QCborValue>> entriesOf(const BoxFile& box) {
    QList<std::pair<QCborValue, QCborValue>> out;
    for (const QCborValue& key : box.keys())
        out.append({key, *box.value(key)});
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    initFuzzProcess(argc, argv);
    BV_FUZZ_CHECK(boxFolder()->isValid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const QString folder = boxFolder()->filePath(QStringLiteral("box"));
    QDir(folder).removeRecursively();
    BV_FUZZ_CHECK(QDir().mkpath(folder));
    {
        QFile file(BoxFile::filePath(folder, QStringLiteral("fuzz")));
        BV_FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(boxFuzzFile(data));
    }
    QList<std::pair<QCborValue, QCborValue>> first;
    {
        auto opened = BoxFile::open(folder, QStringLiteral("fuzz"));
        if (!opened)
            return 0;
        first = entriesOf(*opened.value());
        BV_FUZZ_CHECK(opened.value()->size() == first.size());
    }
    auto again = BoxFile::open(folder, QStringLiteral("fuzz"));
    BV_FUZZ_CHECK(again && entriesOf(*again.value()) == first);
    BV_FUZZ_CHECK(again.value()->recovery().movedAsidePath.isEmpty() && again.value()->recovery().droppedTailBytes == 0);
    return 0;
}
