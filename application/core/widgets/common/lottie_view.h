#pragma once

#include <QFuture>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale {

// Plays a vector animation file (the JSON animation format) in a loop, scaled into the widget.
// When the file cannot be read or the animation library is missing from the build, it shows a
// still frame drawn by the owner's fallback painter, or nothing.
//
// Files are read once per process and shared by every view of the same path. Frames are rendered
// on the UI thread at the widget's device-pixel size, only while the widget is shown.
class LottieView : public QWidget {
    Q_OBJECT
public:
    enum class Fit { contain, cover };

    // `assetPath` is relative to the application's asset folder ("animations/trade.json") or
    // absolute.
    explicit LottieView(const QString& assetPath, QWidget* parent = nullptr);
    ~LottieView() override;

    void setFit(Fit fit);
    // Where a cover-fitted frame sits vertically, from -1 (top) to 1 (bottom); 0 centres it.
    void setVerticalAlignment(double alignment);
    void setOpacity(double opacity);
    // Paints the still frame when there is no animation to play.
    void setFallbackPainter(std::function<void(QPainter&, const QRect&)> painter);

    // True once the file was read and frames can be rendered.
    bool isAnimated() const;
    int frameCount() const;
    // Frames per second of the file, 0 when not animated.
    double frameRate() const;
    // True while the frame clock runs: animated and shown.
    bool isPlaying() const;
    int currentFrame() const;
    // Shows this frame (wrapped into the file's range); playing continues from it.
    void seekFrame(int frame);

    // False when the program was built without the animation library: every view shows its
    // fallback.
    static bool isSupported();

    // Where a frame of `content` size sits in `box`: scaled to fit inside it (contain) or to fill
    // it (cover), centred horizontally and placed vertically at `alignment` (-1 top, 1 bottom).
    static QRectF placement(const QSizeF& content, const QRectF& box, Fit fit, double alignment);

    // Reads the file into the shared cache on a worker thread and returns at once; the outcome is
    // only logged. A later view of the same path then starts without reading it.
    static QFuture<bool> preload(const QString& assetPath);

    // The file an asset path stands for: absolute paths as they are, others under the asset
    // folder ("data/assets" beside the program, else under the working folder).
    static QString resolveAssetPath(const QString& assetPath);
    // Replaces the asset folder (tests and tools run from elsewhere); empty restores the default.
    static void setAssetRoot(const QString& folder);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace brakenvale
