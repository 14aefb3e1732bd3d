#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace brakenvale {

class NetworkImageCache;

// A server's logo as a small square picture with rounded corners. A neutral server icon stands
// in while the picture loads, when it fails and when the server has no logo; the address is
// rewritten by `ServerLogoAvatar::resolveUrl`.
class ServerLogoAvatarWidget : public QWidget {
    Q_OBJECT

public:
    struct Options {
        std::optional<QString> logo = std::nullopt; // as the server sent it: absolute or a path
        QString apiBase{};                          // REST base address of the environment in use
        double size = 18;
        std::optional<double> radius = std::nullopt; // 4 when not given
    };

    ServerLogoAvatarWidget(NetworkImageCache* cache, const Options& options, QWidget* parent = nullptr);

    // Shows another logo; the picture of the previous address is dropped, not reused.
    void setLogo(const std::optional<QString>& logo);

    // The address shown, or none without a logo.
    const std::optional<QString>& url() const { return m_url; }
    bool showsImage() const { return !m_image.isNull(); }

    // Starts loading the logo into `cache` and returns at once; failures leave no trace.
    static void prefetch(NetworkImageCache* cache, const std::optional<QString>& logo, const QString& apiBase);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onImageReady(const QString& url);
    void paintPlaceholder(QPainter& painter, const QRectF& box, double radius) const;

    QPointer<NetworkImageCache> m_cache;
    QString m_apiBase;
    double m_size;
    double m_radius;
    std::optional<QString> m_url;
    QImage m_image;
};

} // namespace brakenvale
