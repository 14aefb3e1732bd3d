/*
 * Puts a confirmation card on a top-level window and deletes it after a set time. The show
 * function finds the window, builds the card as its child and starts a single-shot timer. The card
 * lays out its two labels, paints its own body and shadow, and filters the window's events so that
 * each resize places it again.
 */
#include "core/widgets/common/success_dialog.h"

#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/mobile/mobile_palette.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

constexpr int kCardWidth = 260;
constexpr int kRightGap = 16;
constexpr int kBottomGap = 12;
constexpr qreal kShadowOffset = 3;
constexpr qreal kBorderWidth = 1.5;
constexpr qreal kRadius = 8;

// The card: an overlay child of the window, kept in its bottom-right corner while it lives.
class SuccessNotification : public QWidget {
public:
    SuccessNotification(QWidget* overlay, const QString& title, const QString& message) : QWidget(overlay) {
        setObjectName(QStringLiteral("successNotification"));
        setAttribute(Qt::WA_TransparentForMouseEvents); // never blocks the screen
        auto* layout = new QVBoxLayout(this);
        // Padding 10/12 plus room for the hard shadow on the right and below.
        layout->setContentsMargins(10, 12, 10 + int(kShadowOffset), 12 + int(kShadowOffset));
        layout->setSpacing(6);
        layout->addWidget(makePlainLabel(title,
                                         {.color = fixedColor(ColorRole::successAccent),
                                          .font = kNormalTextStyleOpenSans({.fontSize = 14, .fontWeight = 600}).font,
                                          .alignment = Qt::AlignCenter,
                                          .wordWrap = true,
                                          .objectName = QStringLiteral("successTitle")},
                                         this));
        layout->addWidget(makePlainLabel(message,
                                         {.color = MobilePalette::successMessageText(),
                                          .font = kNormalTextStyleOpenSans({.fontSize = 11, .fontWeight = 400}).font,
                                          .alignment = Qt::AlignCenter,
                                          .wordWrap = true,
                                          .objectName = QStringLiteral("successMessage")},
                                         this));
        // The widget is 263 wide, 260 for the card and 3 for the shadow. With the width fixed,
        // longer text wraps and only the height grows.
        setFixedWidth(kCardWidth + int(kShadowOffset));
        overlay->installEventFilter(this);
        place();
        raise();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            place();
        // Returning false lets the window handle its own resize as usual.
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = fixedColor(ColorRole::successAccent);
        // A stroke is centred on its path, so without this inset of 0.75 the outer half of the
        // border would fall outside the card.
        const qreal inset = kBorderWidth / 2;
        const QRectF card =
            QRectF(0, 0, width() - kShadowOffset, height() - kShadowOffset).adjusted(inset, inset, -inset, -inset);
        // The shadow goes first, because the body then covers all of it except the strip on the
        // right and below.
        QPainterPath shadow;
        shadow.addRoundedRect(card.translated(kShadowOffset, kShadowOffset), kRadius, kRadius);
        painter.fillPath(shadow, accent);
        QPainterPath body;
        body.addRoundedRect(card, kRadius, kRadius);
        painter.fillPath(body, MobilePalette::white());
        painter.setPen(QPen(accent, kBorderWidth));
        painter.drawPath(body);
    }

private:
    // Sizes the card to its content before moving it, since the position depends on the final
    // size. In a window 1000 wide the left edge is 1000 - 16 - 260 = 724, so the card ends at 984
    // and its shadow at 987.
    void place() {
        auto* overlay = parentWidget();
        adjustSize();
        // The shadow hangs out beyond the card's own 16/12 margins.
        move(overlay->width() - kRightGap - (width() - int(kShadowOffset)),
             overlay->height() - kBottomGap - (height() - int(kShadowOffset)));
    }
};

} // namespace

void SuccessDialog::show(QWidget* context, const QString& message, const QString& title,
                         std::chrono::milliseconds lifetime) {
    if (!context)
        return;
    QWidget* overlay = context->window();
    auto* card = new SuccessNotification(overlay, title, message);
    card->show();
    QPointer<QWidget> guard(card);
    // The card is also the timer's context, so if the window is destroyed first the pending call
    // is dropped with it.
    QTimer::singleShot(lifetime, card, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

} // namespace brakenvale
