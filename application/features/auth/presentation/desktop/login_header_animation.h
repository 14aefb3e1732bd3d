#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace brakenvale {

class LottieView;

// The animated backdrop of the compact headers: the header illustration, cover-fitted, centred
// and placed at 0.28 down the vertical alignment scale, at 88 % opacity, under a vertical veil
// (black in the dark theme, the brand navy in the light one). It fills its area and ignores
// input. Where the illustration cannot be played, a still frame of soft shapes and a faint
// chart line stands in.
class LoginHeaderAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kAssetPath = "animations/login_header_animation.json";

    explicit LoginHeaderAnimation(QWidget* parent = nullptr);

    LottieView* view() const { return m_view; }
    // The still frame drawn in place of the illustration.
    static void paintStillFrame(QPainter& painter, const QRect& area);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LottieView* m_view = nullptr;
    QWidget* m_veil = nullptr;
};

// The height of a compact header: 38 % of the window height clamped to 260 .. 340, or 112
// while the on-screen keyboard is up; plus the top safe inset.
int compactHeaderHeight(int windowHeight, bool keyboardUp, int topInset = 0);

// The bottom inset the on-screen keyboard takes from `widget`'s window now; 0 without one.
int softKeyboardInset(const QWidget* widget);

// The brand-gradient header of the compact pages with rounded lower corners and the animated
// backdrop behind its content.
class LoginCompactHeader : public QWidget {
    Q_OBJECT
public:
    explicit LoginCompactHeader(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LoginHeaderAnimation* m_backdrop = nullptr;
};

// The rounded card that holds a compact form.
class LoginCompactCard : public QWidget {
    Q_OBJECT
public:
    explicit LoginCompactCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The column of a compact page: the header across the top, the card overlapping the header's
// lower 72 pixels, the footer under the card. The column is as tall as its parts need.
class LoginCompactColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardOverlap = 72;
    static constexpr int kSideMargin = 16;

    LoginCompactColumn(QWidget* header, QWidget* card, QWidget* footer, QWidget* parent = nullptr);

    void setHeaderHeight(int height);
    int headerHeight() const { return m_headerHeight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    int cardHeight() const;
    int contentHeight() const;

    QWidget* m_header;
    QWidget* m_card;
    QPointer<QWidget> m_footer;
    int m_headerHeight = 300;
};

} // namespace brakenvale
