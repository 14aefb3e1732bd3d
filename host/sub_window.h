#pragma once

#include <QWidget>

namespace brakenvale::host {

// The top-level window of a chart or binary-trading engine: a page area that the engine's
// application fills, nothing else. Its title, sizes and visibility are the chart-window
// channel's to set.
class SubWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultMinimumSize{720, 480};

    explicit SubWindow(QWidget* parent = nullptr);

    QWidget* pageArea() const { return m_pageArea; }

private:
    QWidget* m_pageArea;
};

} // namespace brakenvale::host
