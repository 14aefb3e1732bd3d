#include "core/widgets/common/success_dialog.h"

#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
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

QLabel* makeLabel(const QString& text, double size, int weight, const QColor& color, const QString& name,
                  QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    OpenSansArgs args;
    args.fontSize = size;
    args.fontWeight = weight;
    label->setFont(kNormalTextStyleOpenSans(args).font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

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
        layout->addWidget(makeLabel(title, 14, 600, themeColor(ColorRole::successAccent, false),
                                    QStringLiteral("successTitle"), this));
        layout->addWidget(
            makeLabel(message, 11, 400, MobilePalette::successMessageText(), QStringLiteral("successMessage"), this));
        setFixedWidth(kCardWidth + int(kShadowOffset));
        overlay->installEventFilter(this);
        place();
        raise();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            place();
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = themeColor(ColorRole::successAccent, false);
        const qreal inset = kBorderWidth / 2;
        const QRectF card =
            QRectF(0, 0, width() - kShadowOffset, height() - kShadowOffset).adjusted(inset, inset, -inset, -inset);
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
    QTimer::singleShot(lifetime, card, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

} // namespace brakenvale
