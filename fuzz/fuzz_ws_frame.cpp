// Frame text of the live connections: an object or an array as such, anything else as text.
#include "core/ws_service/ws_frame.h"
#include "fuzz/fuzz_support.h"

#include <QJsonDocument>

using namespace brakenvale;
using namespace brakenvale::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    initFuzzProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const WsFrame frame = WsFrame::decode(text);
    switch (frame.kind) {
    case WsFrame::Kind::text:
        BV_FUZZ_CHECK(frame.text == text && frame.object.isEmpty() && frame.list.isEmpty());
        break;
    case WsFrame::Kind::object: {
        // What was read survives being written and read again.
        const QString again = QString::fromUtf8(QJsonDocument(frame.object).toJson(QJsonDocument::Compact));
        BV_FUZZ_CHECK(WsFrame::decode(again) == WsFrame::fromObject(frame.object));
        break;
    }
    case WsFrame::Kind::list: {
        const QString again = QString::fromUtf8(QJsonDocument(frame.list).toJson(QJsonDocument::Compact));
        BV_FUZZ_CHECK(WsFrame::decode(again) == WsFrame::fromList(frame.list));
        break;
    }
    case WsFrame::Kind::tick:
        // Only the price stream's worker makes ticks; the general decoder never does.
        BV_FUZZ_CHECK(false);
        break;
    }
    return 0;
}
