// Child process of the crash-safety test and soak: writes records into a box and prints
// "ack <n>" after each write returned, until it is killed.
//   box_writer_child <folder> <box> <first index>
#include "core/storage/box_file.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    qint64 index = QByteArray(argv[3]).toLongLong();
    std::shared_ptr<brakenvale::BoxFile> box;
    for (int attempt = 0; attempt < 400 && !box; ++attempt) {
        auto opened = brakenvale::BoxFile::open(folder, name);
        if (opened)
            box = opened.value();
        else
            QThread::msleep(5); // a test helper process, not application code
    }
    if (!box)
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;; ++index) {
        const QString payload = QStringLiteral("value-%1-").arg(index).repeated(1 + int(index % 7));
        auto written = box->putAll({{QStringLiteral("k%1").arg(index), payload}, {QStringLiteral("hot"), index}});
        if (!written)
            return 4;
        std::printf("ack %lld\n", static_cast<long long>(index));
        std::fflush(stdout);
    }
}
