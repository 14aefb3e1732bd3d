/*
 * Turns a sound name into one or two candidate files, looks for each in the two sound folders and
 * hands those that exist to the sink until one is accepted. The handler itself only unpacks the
 * arguments: `play` is a coroutine that keeps the reply and answers true or false once the sink is
 * done, so the caller's answer may come after the handler has returned.
 */
#include "host/channels/trade_sound_channel.h"

#include "core/platform/platform_plugins.h"

#include <QDir>
#include <QFileInfo>

namespace brakenvale::host {
namespace {

constexpr QLatin1StringView soundFolder{"data/assets/sound"};

// Changes A to Z alone, whatever the locale, so "FAIL.WAV" becomes "fail.wav" and other letters
// stay as they are.
QString asciiLower(QString text) {
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

// A bare string is taken as the name itself; arguments of another type are searched for a "name"
// entry.
QString nameArgument(const QVariant& arguments) {
    if (arguments.typeId() == QMetaType::QString)
        return arguments.toString();
    return method_args::text(arguments, QStringLiteral("name"));
}

QString inFolder(const QString& base, const QString& fileName) {
    const QString relative = soundFolder + u'/' + fileName;
    return base.isEmpty() ? relative : QDir(base).filePath(relative);
}

// The folders, name and reply are taken by value because the coroutine can outlive the handler's
// call at its `co_await`, where references to the call's arguments would dangle.
QCoro::Task<> play(SoundSink* sink, SoundFolders folders, QString name, bool wait, bool overlap, MethodReply reply) {
    if (name.isEmpty()) {
        reply.success(false);
        co_return;
    }
    for (const QString& candidate : TradeSoundChannel::candidatesFor(name)) {
        const QString path = TradeSoundChannel::resolve(candidate, folders);
        // A missing file is passed over without asking the sink, so a failure sound without
        // "fail.mp3" goes on to "timeout.wav".
        if (!QFileInfo::exists(path))
            continue;
        SoundRequest request;
        request.filePath = path;
        request.mode = overlap ? SoundMode::overlapping : SoundMode::single;
        request.cutAfter = overlap ? TradeSoundChannel::overlapLimit : std::chrono::milliseconds(0);
        // Overlap wins over wait: with both flags set the request has `untilEnd` false and a cut
        // after 8000 ms.
        request.untilEnd = wait && !overlap;
        // The sink belongs to the host and outlives every engine.
        if (co_await sink->play(request)) {
            reply.success(true);
            co_return;
        }
    }
    reply.success(false);
}

} // namespace

// The tests run from top to bottom and the first match decides. The list is never empty, since an
// unknown name ends at "success.wav".
QStringList TradeSoundChannel::candidatesFor(const QString& name) {
    const QString lower = asciiLower(name);
    const QString binaryProfit = QStringLiteral("binary_profit.wav");
    const QString timeout = QStringLiteral("timeout.wav");
    // "profit" must be the whole name, while "binary_profit" may stand anywhere in it:
    // "take_profit" matches neither and gets "success.wav".
    if (lower.contains(QLatin1String("binary_profit")) || lower == QLatin1String("profit"))
        return {binaryProfit};
    if (lower == QLatin1String("ok") || lower.contains(QLatin1String("ok.wav")))
        return {QStringLiteral("ok.wav")};
    // A name with both words, such as "timeout_fail", is left to the timeout rule below and never
    // tries "fail.mp3".
    if (lower.contains(QLatin1String("fail")) && !lower.contains(QLatin1String("timeout")))
        return {QStringLiteral("fail.mp3"), timeout};
    if (lower.contains(QLatin1String("timeout")) || lower.contains(QLatin1String("expire")))
        return {timeout};
    return {QStringLiteral("success.wav")};
}

QString TradeSoundChannel::resolve(const QString& fileName, const SoundFolders& folders) {
    const QString besideProgram = inFolder(folders.executableDir, fileName);
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    const QString underWorkingDir = inFolder(folders.workingDir, fileName);
    if (QFileInfo::exists(underWorkingDir))
        return underWorkingDir;
    // Neither file exists here, so the path returned names a missing file; `play` checks for that
    // before using it.
    return besideProgram;
}

void registerTradeSoundChannel(PlatformMessenger& messenger, SoundSink& sink, SoundFolders folders) {
    messenger.setMethodHandler(native_channels::tradeSound(), [sink = &sink, folders](const MethodCall& call, MethodReply reply) {
        if (call.method != QLatin1String("play")) {
            reply.notImplemented();
            return;
        }
        play(sink, folders, nameArgument(call.arguments), method_args::flag(call.arguments, QStringLiteral("wait")),
             method_args::flag(call.arguments, QStringLiteral("overlap")), std::move(reply));
    });
}

} // namespace brakenvale::host
