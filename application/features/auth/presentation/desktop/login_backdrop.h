#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace brakenvale {

// Behind the sign-in page: a diagonal blue gradient, a faint dot grid every 22 pixels and four
// soft round glows. Ignores pointer input of its own.
class LoginBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit LoginBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kShadeScale = 8;
    static constexpr int kDotPitch = 22;

    QImage m_shade;
    QSize m_shadeSize;
    QList<QRgb> m_shadeColours;
    QImage m_dotTile;
};

class LottieView;

// The left half of the wide sign-in page: the brand header, the animated market illustration
// filling the middle (a still drawing of it when the animation cannot play), and the risk notice.
// The illustration is read on a worker after the panel's first frame and appears when ready.
class LoginShowcasePanel : public QWidget {
    Q_OBJECT
public:
    explicit LoginShowcasePanel(QWidget* parent = nullptr);

    // The middle between the header and the risk notice, for a panel of `size`.
    static QRect illustrationArea(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadIllustration();

    QPointer<LottieView> m_illustration;
    bool m_illustrationRequested = false;
};

} // namespace brakenvale
