/*
 * Reads animation files into a process-wide cache and plays them in widgets. A view resolves its
 * path and takes the shared entry from the cache in its constructor; a preload does the same on a
 * worker thread, so both must arrive at the same resolved path to share one read. Showing the view
 * starts a clock and a timer, the timer turns elapsed time into a frame number, and painting
 * renders that frame into a buffer that later repaints reuse. A null entry means there is no
 * animation, and painting then goes to the fallback.
 */
#include "core/widgets/common/lottie_view.h"

#include "core/utils/worker_pool.h"
#include "core/widgets/desktop/common/widgets_logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#if BRAKENVALE_HAVE_RLOTTIE
#include "core/utils/deferred_module.h"
#include "core/widgets/common/lottie_module.h"
#endif

namespace brakenvale {
namespace {

#if BRAKENVALE_HAVE_RLOTTIE
DeferredModule& playerModule() {
    static DeferredModule module(DeferredModule::besideExecutable(QString::fromLatin1(lottie::kLottieModuleName)));
    return module;
}

// The player's calls, loading its module on the first use; null (and `error` set) when it cannot.
const lottie::Player* player(QString& error) {
    DeferredModule& module = playerModule();
    // The cast is only valid while the module's export has exactly this signature; the module
    // checks that with a static_assert on its side.
    const auto entry = reinterpret_cast<lottie::LottieModuleEntry>(module.entry(lottie::kLottieModuleEntry));
    if (!entry) {
        error = QStringLiteral("the animation player could not be loaded (") + module.failure() + QLatin1Char(')');
        return nullptr;
    }
    return entry();
}

// Frees an animation through the module that made it. The deleter carries its own pointer to the
// calls, so it does not depend on the other members of the struct that holds it.
struct AnimationRelease {
    const lottie::Player* player = nullptr;
    void operator()(lottie::Animation* animation) const { player->release(animation); }
};
#endif

// What the views of one file share. Once it is in the cache, frames is at least 1 and fps and both
// sides of the size are above zero; the wrapping, timing and scaling code divides by them without
// checking again.
struct LoadedAnimation {
#if BRAKENVALE_HAVE_RLOTTIE
    std::unique_ptr<lottie::Animation, AnimationRelease> animation;
    const lottie::Player* player = nullptr;
#endif
    int frames = 0;
    double fps = 0;
    QSize size;
};

#if BRAKENVALE_HAVE_RLOTTIE
// Our illustrations are a few kilobytes; anything this big is not one of them.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
// Frames larger than this on either side are not rendered (a cover fit into a sliver).
constexpr int kMaxFramePixels = 8192;

// Checks the outline of the document before the renderer sees it, so that plain garbage and
// truncated files are turned away with a readable reason.
QString outlineProblem(const QByteArray& bytes) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QStringLiteral("not valid JSON (") + parseError.errorString() + QStringLiteral(")");
    if (!document.isObject())
        return QStringLiteral("not a JSON object");
    const QJsonObject root = document.object();
    // A missing key yields an undefined value, which is not a double, so absent and mistyped
    // entries fail the same way as zero or negative ones.
    const auto positive = [&root](const char* key) {
        const QJsonValue value = root.value(QLatin1String(key));
        return value.isDouble() && value.toDouble() > 0 && std::isfinite(value.toDouble());
    };
    if (!positive("w") || !positive("h") || !positive("fr"))
        return QStringLiteral("no width, height or frame rate");
    // The end must lie after the start: a range from 0 to 60 passes, one from 60 to 60 is refused.
    if (!root.value(QLatin1String("ip")).isDouble() || !root.value(QLatin1String("op")).isDouble() ||
        root.value(QLatin1String("op")).toDouble() <= root.value(QLatin1String("ip")).toDouble())
        return QStringLiteral("no frame range");
    if (!root.value(QLatin1String("layers")).isArray())
        return QStringLiteral("no layers");
    return {};
}
#endif

// Returns null with `error` set on every failure. The cheap checks come first, so an unreadable,
// oversized or malformed file is refused before the player module is loaded.
std::shared_ptr<LoadedAnimation> readAnimation(const QString& file, QString& error) {
#if BRAKENVALE_HAVE_RLOTTIE
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        error = input.errorString();
        return nullptr;
    }
    if (input.size() > kMaxFileBytes) {
        error = QStringLiteral("file too large");
        return nullptr;
    }
    const QByteArray bytes = input.readAll();
    error = outlineProblem(bytes);
    if (!error.isEmpty())
        return nullptr;
    const lottie::Player* calls = player(error);
    if (!calls)
        return nullptr;
    auto loaded = std::make_shared<LoadedAnimation>();
    const QByteArray key = file.toUtf8();
    const QByteArray folder = QFileInfo(file).absolutePath().toUtf8();
    loaded->player = calls;
    loaded->animation = std::unique_ptr<lottie::Animation, AnimationRelease>(
        calls->load(bytes.constData(), size_t(bytes.size()), key.constData(), folder.constData()),
        AnimationRelease{calls});
    if (!loaded->animation) {
        error = QStringLiteral("not an animation the renderer understands");
        return nullptr;
    }
    size_t frames = 0;
    double fps = 0;
    size_t width = 0;
    size_t height = 0;
    calls->measure(loaded->animation.get(), &frames, &fps, &width, &height);
    // The counts are capped while still size_t, so the conversion to int cannot overflow.
    loaded->frames = int(std::min<size_t>(frames, 100000));
    loaded->fps = fps;
    loaded->size = QSize(int(std::min<size_t>(width, 100000)), int(std::min<size_t>(height, 100000)));
    // Written as a negated comparison so that a NaN frame rate is refused as well.
    if (loaded->frames <= 0 || !(loaded->fps > 0) || loaded->size.isEmpty()) {
        error = QStringLiteral("no frames to show");
        return nullptr;
    }
    return loaded;
#else
    Q_UNUSED(file);
    error = QStringLiteral("this build has no animation library");
    return nullptr;
#endif
}

// Every file read once per process, kept for the rest of it; a file that failed is remembered
// as such so that it is reported once.
class AnimationCache {
public:
    static AnimationCache& instance() {
        static AnimationCache cache;
        return cache;
    }

    // Callable from any thread; a second caller of the same file waits for the first one's read.
    std::shared_ptr<LoadedAnimation> get(const QString& file) {
        // The lock is held through the whole read, so a request for a different file waits too,
        // including a view being built on the UI thread while a preload is running.
        QMutexLocker lock(&m_mutex);
        const auto found = m_entries.constFind(file);
        if (found != m_entries.cend())
            return found.value();
        QString error;
        std::shared_ptr<LoadedAnimation> loaded = readAnimation(file, error);
        if (!loaded)
            qCWarning(lcWidgets).noquote() << "Animation " + file + " cannot be played: " + error;
        // A null result is stored like any other; the lookup above then finds it and returns null
        // without reading or logging again.
        m_entries.insert(file, loaded);
        return loaded;
    }

private:
    QMutex m_mutex;
    QHash<QString, std::shared_ptr<LoadedAnimation>> m_entries;
};

QMutex& assetRootMutex() {
    static QMutex mutex;
    return mutex;
}

// Hold assetRootMutex() while using the returned reference, since preloads and views may resolve
// paths while the folder is being replaced.
QString& assetRootOverride() {
    static QString root;
    return root;
}

} // namespace

struct LottieView::Private {
    QString path;
    Fit fit = Fit::contain;
    double alignment = 0;
    double opacity = 1;
    std::function<void(QPainter&, const QRect&)> fallback;

    std::shared_ptr<LoadedAnimation> loaded;
    QTimer* timer = nullptr;
    QElapsedTimer clock; // runs while playing, from the moment `startFrame` was shown
    int startFrame = 0;
    int frame = 0;

    // The last rendered frame at the current size, reused until the frame or the size changes.
    QImage buffer;
    int bufferFrame = -1;

    // Brings any frame number into 0 to frames - 1, negative ones included: with 60 frames, -1
    // gives (-1 + 60) % 60 = 59 and 65 gives 5. Without an animation the answer is 0.
    int wrap(int value) const { return loaded ? ((value % loaded->frames) + loaded->frames) % loaded->frames : 0; }
};

LottieView::LottieView(const QString& assetPath, QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    d->path = assetPath;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    d->loaded = AnimationCache::instance().get(resolveAssetPath(assetPath));
    d->timer = new QTimer(this);
    d->timer->setTimerType(Qt::PreciseTimer);
    // One tick per frame, kept between 8 ms and 1 s: 30 frames a second give 33 ms. The rounding
    // does not make playback drift, because the tick only polls the clock and does not count
    // frames.
    if (d->loaded)
        d->timer->setInterval(int(std::lround(std::clamp(1000 / d->loaded->fps, 8.0, 1000.0))));
    connect(d->timer, &QTimer::timeout, this, [this] {
        // The clock is valid only between showEvent and hideEvent, and showEvent starts it only
        // with an animation loaded, so `loaded` can be used below without a check.
        if (!d->clock.isValid())
            return;
        // The frame follows from elapsed time, so late ticks skip frames instead of slowing the
        // animation. At 30 fps with 60 frames, 2500 ms is 75 frames, which fmod reduces to 15;
        // from start frame 50 that is 65, wrapped to 5. Reducing before the conversion keeps the
        // value within int however long the view plays.
        const int next = d->wrap(
            d->startFrame + int(std::fmod(d->clock.elapsed() * d->loaded->fps / 1000.0, double(d->loaded->frames))));
        if (next != d->frame) {
            d->frame = next;
            update();
        }
    });
}

LottieView::~LottieView() = default;

void LottieView::setFit(Fit fit) {
    d->fit = fit;
    update();
}

void LottieView::setVerticalAlignment(double alignment) {
    // Clamping would let NaN through, so non-finite values fall back to centred.
    d->alignment = std::isfinite(alignment) ? std::clamp(alignment, -1.0, 1.0) : 0.0;
    update();
}

void LottieView::setOpacity(double opacity) {
    d->opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    update();
}

void LottieView::setFallbackPainter(std::function<void(QPainter&, const QRect&)> painter) {
    d->fallback = std::move(painter);
    update();
}

bool LottieView::isAnimated() const {
    return d->loaded != nullptr;
}
int LottieView::frameCount() const {
    return d->loaded ? d->loaded->frames : 0;
}
double LottieView::frameRate() const {
    return d->loaded ? d->loaded->fps : 0;
}
bool LottieView::isPlaying() const {
    return d->timer->isActive();
}
int LottieView::currentFrame() const {
    return d->frame;
}

void LottieView::seekFrame(int frame) {
    d->frame = d->wrap(frame);
    // While playing, start frame and clock must move together, or the next tick would jump back to
    // the old timeline. While hidden, setting the frame is enough, as showEvent starts from it.
    if (d->clock.isValid()) {
        d->startFrame = d->frame;
        d->clock.restart();
    }
    update();
}

bool LottieView::isSupported() {
#if BRAKENVALE_HAVE_RLOTTIE
    return true;
#else
    return false;
#endif
}

QRectF LottieView::placement(const QSizeF& content, const QRectF& box, Fit fit, double alignment) {
    if (content.isEmpty() || box.isEmpty())
        return {};
    const double across = box.width() / content.width();
    const double down = box.height() / content.height();
    // The smaller factor keeps the whole frame inside the box, the larger one leaves no gap. A 100
    // x 100 frame in a 200 x 100 box gets 1 for contain and 2 for cover.
    const double scale = fit == Fit::contain ? std::min(across, down) : std::max(across, down);
    const QSizeF size = content * scale;
    const double along = std::isfinite(alignment) ? std::clamp(alignment, -1.0, 1.0) : 0.0;
    // The spare height is shared out by (along + 1) / 2, which is 0 at the top, 0.5 centred and 1
    // at the bottom. For a cover fit the spare is negative: 200 high in a box of 100 gives offsets
    // of 0, -50 and -100.
    return {box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) * (along + 1) / 2,
            size.width(), size.height()};
}

QFuture<bool> LottieView::preload(const QString& assetPath) {
    // Resolved on the calling thread, so a later change of the asset folder does not affect a read
    // already queued.
    const QString file = resolveAssetPath(assetPath);
    return QtConcurrent::run(workerPool(), [file] {
        const bool loaded = AnimationCache::instance().get(file) != nullptr;
        if (loaded)
            qCInfo(lcWidgets).noquote() << "Animation preloaded: " + file;
        return loaded;
    });
}

QString LottieView::resolveAssetPath(const QString& assetPath) {
    if (assetPath.isEmpty())
        return {};
    if (QDir::isAbsolutePath(assetPath))
        return QDir::cleanPath(assetPath);
    QString root;
    {
        // Only the copy is made under the lock; the file system checks below run without it.
        QMutexLocker lock(&assetRootMutex());
        root = assetRootOverride();
    }
    if (root.isEmpty()) {
        const QString besideProgram =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets"));
        root =
            QFileInfo::exists(besideProgram) ? besideProgram : QDir::current().filePath(QStringLiteral("data/assets"));
    }
    return QDir::cleanPath(QDir(root).filePath(assetPath));
}

// Affects only paths resolved afterwards; existing views keep the animation they took when they
// were built.
void LottieView::setAssetRoot(const QString& folder) {
    QMutexLocker lock(&assetRootMutex());
    assetRootOverride() = folder;
}

void LottieView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(d->opacity);
    // The painter's opacity is already set, so the fallback is faded like a rendered frame unless
    // it sets its own.
    const auto paintFallback = [&] {
        if (d->fallback)
            d->fallback(painter, rect());
    };
#if BRAKENVALE_HAVE_RLOTTIE
    if (!d->loaded) {
        paintFallback();
        return;
    }
    const QRectF placed = placement(QSizeF(d->loaded->size), QRectF(rect()), d->fit, d->alignment);
    const double ratio = devicePixelRatioF();
    // Rounded up so that a fractional size still gets a full pixel: 100.5 wide at a ratio of 1.5
    // is 150.75, hence 151. An empty placement gives 0 x 0 and ends in the fallback below.
    const QSize pixels(int(std::ceil(placed.width() * ratio)), int(std::ceil(placed.height() * ratio)));
    if (pixels.isEmpty() || pixels.width() > kMaxFramePixels || pixels.height() > kMaxFramePixels) {
        paintFallback();
        return;
    }
    // The renderer scales the whole frame into its surface, so a cover fit renders the parts
    // outside the widget too; the painter clips them.
    if (d->buffer.size() != pixels) {
        d->buffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // A new image holds no frame yet; -1 never equals a real frame number, so the render below
        // is forced.
        d->bufferFrame = -1;
        if (d->buffer.isNull()) {
            paintFallback();
            return;
        }
    }
    if (d->bufferFrame != d->frame) {
        // The buffer is reused between frames, so the previous one is cleared before the next is
        // drawn.
        d->buffer.fill(Qt::transparent);
        d->loaded->player->render(d->loaded->animation.get(), size_t(d->frame),
                                  reinterpret_cast<uint32_t*>(d->buffer.bits()), size_t(pixels.width()),
                                  size_t(pixels.height()), size_t(d->buffer.bytesPerLine()));
        d->bufferFrame = d->frame;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn into the logical rectangle, which scales the device-pixel buffer back down and absorbs
    // the rounding.
    painter.drawImage(placed, d->buffer);
#else
    paintFallback();
#endif
}

void LottieView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A single frame needs no clock: it is painted once and isPlaying() stays false.
    if (!d->loaded || d->loaded->frames < 2 || d->timer->isActive())
        return;
    // Playback resumes at the frame shown last, or at one chosen by seekFrame while hidden.
    d->startFrame = d->frame;
    d->clock.start();
    d->timer->start();
}

void LottieView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    d->timer->stop();
    // Also makes a later seekFrame leave the clock alone until the view is shown again.
    d->clock.invalidate();
    // The frame is rendered again when the view comes back.
    d->buffer = QImage();
    d->bufferFrame = -1;
}

} // namespace brakenvale
