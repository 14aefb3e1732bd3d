#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class QTimer;

namespace brakenvale {

// What the success dialog shows.
struct OrderSuccessDetails {
    QString clientName{};
    QString exchange{}; // carried, not shown
    bool isSell = false;
    std::optional<double> price{};
    std::optional<qint64> quantity{};
    QString symbol{};
    // The order was placed by an earlier press of the same ticket (the server replayed its answer):
    // told as that order, at its own time, not as a new one.
    bool earlier = false;
};

// A short-lived result card at the bottom-right corner of the window over a modal backdrop: it
// closes itself after its time (2 s for a placed order, 4 s for a refused one), by its close
// button, or by a click on the backdrop. A timer that fires after the card has gone does nothing.
class OrderResultDialog : public QWidget {
    Q_OBJECT
public:
    static OrderResultDialog* showSuccess(QWidget* context, const OrderSuccessDetails& details,
                                          const QDateTime& now = QDateTime::currentDateTime());
    static OrderResultDialog* showError(QWidget* context, const QString& clientName, const QString& message);

    // The texts shown, for tests: title, subtitle, and "Label: value" per detail.
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    // The subtitle as the card lays it out: wrapped at word boundaries into lines of the card's
    // width, every word of it shown (a refusal's message is never cut short).
    QStringList subtitleLines() const;
    QStringList details() const;
    bool isSuccess() const { return m_success; }
    std::chrono::milliseconds lifetime() const { return m_lifetime; }
    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void nameForReaders();

    struct Detail {
        QString label{};
        QString value{};
        int tone = 0; // 0 plain, 1 buy, 2 sell
    };
    OrderResultDialog(QWidget* window, bool success, std::chrono::milliseconds lifetime);
    QRect cardRect() const;
    int cardWidth() const { return m_success ? 320 : 300; }
    QFont subtitleFont() const;
    int subtitleHeight() const;
    void updateMask();
    QRect closeRect() const;

    bool m_success = true;
    QString m_title;
    QString m_subtitle;
    QList<Detail> m_details;
    std::chrono::milliseconds m_lifetime;
    QDateTime m_openedAt;
    QTimer* m_closeTimer = nullptr;
    QTimer* m_frameTimer = nullptr;
};

} // namespace brakenvale
