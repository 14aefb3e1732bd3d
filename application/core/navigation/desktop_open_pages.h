#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace brakenvale {

// One chip of the open-pages strip; both texts are fixed at creation.
struct DesktopOpenPage {
    QString routeName{};
    QString title{};

    bool operator==(const DesktopOpenPage&) const = default;
};

// The pages opened from the top bar in this session, oldest first, and the route whose chip is
// highlighted. One per engine. Invariants: at most 12 entries after any opening, no two entries
// with the same route name or title, and "/" and "/home" never enter the list nor become active.
// `open` and `activate` run during builds and navigation, so they tell listeners after the
// current event turn (a navigation started in the same step sees the new list on its first
// frame); `close` and `clear` tell them at once.
class DesktopOpenPages : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxPages = 12;
    // Design units (heights scale with the window's height factor).
    static constexpr double kStripGap = 6;
    static constexpr double kChipHeight = 32;
    static constexpr double kStripHeight = kStripGap + kChipHeight;

    explicit DesktopOpenPages(QObject* parent = nullptr);

    const QList<DesktopOpenPage>& pages() const { return m_pages; }
    const std::optional<QString>& activeRoute() const { return m_activeRoute; }
    bool isVisible() const { return !m_pages.isEmpty(); }

    void open(const QString& routeName, const QString& title);
    void activate(const std::optional<QString>& routeName);
    // The route to show next when the active chip was closed, else none.
    std::optional<QString> close(const QString& routeName);
    void clear();

Q_SIGNALS:
    void changed();

private:
    void notifyLater();

    QList<DesktopOpenPage> m_pages;
    std::optional<QString> m_activeRoute;
    bool m_notifyPending = false;
};

} // namespace brakenvale
