#pragma once

#include "core/widgets/desktop/common/anchored_popup.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace brakenvale {

struct AppTimePickerOptions {
    // "hh:mm a" (09:05 AM); may be empty.
    QString value{};
    double width = 140;
    double height = 35;
};

// A compact time field; a click opens hour, minute and period columns below it. Every click
// in a column reports the new time as "hh:mm a" through `changed`; "Done" only closes. The
// field shows a new time only when the owner sets it.
class AppTimePicker : public QWidget {
    Q_OBJECT

public:
    using Options = AppTimePickerOptions;

    struct Clock {
        int hour = 9; // 1 to 12
        int minute = 0;
        QString period = QStringLiteral("AM");

        bool operator==(const Clock&) const = default;
    };

    explicit AppTimePicker(Options options, QWidget* parent = nullptr);
    ~AppTimePicker() override;

    void setValue(const QString& value);
    QString value() const { return m_options.value; }
    bool isOpen() const { return m_popup != nullptr; }
    Clock clock() const { return m_clock; }

    // `value` read into `current`: an empty or unreadable text keeps `current`.
    static Clock read(const QString& value, Clock current);
    static QString format(const Clock& clock);

    QSize sizeHint() const override;

Q_SIGNALS:
    void changed(const QString& time);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void open();
    void close();
    void choose(const std::function<void(Clock&)>& change);
    QWidget* buildColumns();

    Options m_options;
    Clock m_clock;
    QPointer<AnchoredPopup> m_popup;
    QPointer<QWidget> m_panel;
};

} // namespace brakenvale
