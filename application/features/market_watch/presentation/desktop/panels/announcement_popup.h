#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale {

// What one popup says and whether it can be dismissed: an announcement, or the mandatory
// update card of an item whose title says an update is available.
struct AnnouncementPopupPresentation {
    bool isUpdate = false;
    QString badge{};
    QString title{};
    QString message{};
    QString actionLabel{};
    bool showTime = true;
    bool dismissible = true;

    static AnnouncementPopupPresentation fromFeed(const AccountStreamFeedItem& item);
    // The normalised title equals or contains "update available".
    static bool matchesUpdateAvailableTitle(const QString& text);
    // Markup stripped, lower-cased, runs of anything but a-z and 0-9 one blank, trimmed.
    static QString normalizeTitle(const QString& text);
    // Tags and "&nbsp;" become blanks, white space runs one blank, trimmed.
    static QString stripMarkup(const QString& text);
    bool operator==(const AnnouncementPopupPresentation&) const = default;
};

// A message is long with more than 120 characters or 5 lines or more.
bool isLongAnnouncementMessage(const QString& message);
// The popup's geometry for an available window size.
struct AnnouncementPopupLayout {
    bool compact = false;
    int cardWidth = 0;
    int sideInset = 0;
    int verticalInset = 0;
};
AnnouncementPopupLayout announcementPopupLayout(QSize available);

// The one way a feed item becomes a popup over a window. Keys of open popups are process-wide:
// while the popup of an id is open, another show for that id answers true without a second one.
class MarketWatchAnnouncementPopup {
public:
    static QString keyFor(const QString& id) { return QStringLiteral("market_watch_announcement_popup_") + id; }
    // "announcement" or "mandatory_update_announcement".
    static QString routeNameFor(const AnnouncementPopupPresentation& presentation);

    // True when a popup for the item is open afterwards (opened now or already open); false
    // when it could not open (no window) or the item has neither title nor body.
    static bool show(QWidget* window, const AccountStreamFeedItem& item, std::function<void()> restart = {});
    static bool isOpen(const QString& id);
    // The open popup of an id (tests), nullptr when none.
    static QWidget* popupFor(const QString& id);
    // Closes every open announcement of the process; the update card stays.
    static void closeAnnouncements();
};

// Decides which feed items pop up and retries those that cannot be shown yet. Each id pops up
// at most once for the listener's life. An item with neither title nor body is dropped at once
// (it can never show), so it takes no retry. A retry runs 250 ms after a queueing, at most 20
// times between two successful popups. The clock of the retries and the "after the frame" step
// are injectable so tests drive them.
class MarketWatchAnnouncementPopupListener : public QObject {
    Q_OBJECT
public:
    // Presents one item; true when its popup is open afterwards.
    using Presenter = std::function<bool(const AccountStreamFeedItem&)>;
    // Runs a step later (after the current frame; or after a delay in ms).
    using Scheduler = std::function<void(int delayMs, std::function<void()> step)>;

    // `window` is where popups open (none yet: items wait); `presenter` defaults to
    // MarketWatchAnnouncementPopup::show over that window.
    explicit MarketWatchAnnouncementPopupListener(QWidget* window, QObject* parent = nullptr);
    MarketWatchAnnouncementPopupListener(Presenter presenter, Scheduler scheduler, QObject* parent = nullptr);
    ~MarketWatchAnnouncementPopupListener() override;

    void setWindow(QWidget* window);
    void setRestart(std::function<void()> restart);

    // One item of the account stream's feed (connect the stream's feed signal here).
    void deliver(const AccountStreamFeedItem& item);
    // The session that heard the items has ended: its announcements waiting to show are
    // dropped, also those delivered and not yet presented; an update notice still shows.
    void endSession();

    // Whether an item pops up at all: announcements, and update notices on any channel.
    static bool popsUp(const AccountStreamFeedItem& item);

    int retryCount() const { return m_retryCount; }
    int pendingCount() const { return int(m_pending.size()); }
    bool wasShown(const QString& id) const { return m_shown.contains(id); }

    static constexpr int kRetryDelayMs = 250;
    static constexpr int kMaxRetries = 20;

private:
    void present(const AccountStreamFeedItem& item);
    // Presents `item` later unless its session has ended by then (an update notice always).
    void presentLater(const AccountStreamFeedItem& item);
    void enqueue(const AccountStreamFeedItem& item);
    void retryPending();

    Presenter m_presenter;
    Scheduler m_scheduler;
    QPointer<QWidget> m_window;
    std::function<void()> m_restart;
    QSet<QString> m_shown;
    QList<AccountStreamFeedItem> m_pending;
    int m_retryCount = 0;
    quint64 m_session = 0; // moves at every session end
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The one-line ticker of the user's messages at the bottom of the market watch: each message
// as its title, " - " and its text, joined by "     •     ", scrolling leftwards at 42 px/s
// with a 2 s pause after each round. No messages: it takes no space.
class AnnouncementInfo : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementInfo(QWidget* parent = nullptr);
    ~AnnouncementInfo() override;

    // The messages to show, newest first (the page merges the loaded ones and the live ones).
    void setMessages(const QList<MessageEntity>& messages);
    QString text() const;
    static QString joinMessages(const QList<MessageEntity>& messages);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Advances the scroll by `ms` (the widget's own timer calls it; tests call it directly).
    void advance(int ms);
    double offset() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace brakenvale
