#pragma once

#include <QWidget>

namespace brakenvale::host {

// The one main window: titled "Brakenvale", 1280 x 720 logical pixels at (10, 10) (Qt scales
// logical pixels to the monitor), with a page area that the main engine's application fills.
// Closing it ends the program, whatever chart windows are open. A plain widget whose page area
// fills it: the window has no menus, tool bars or docks, and Qt's main-window layout would bring
// its own code, and four geometry animations, into the start.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QPoint defaultOrigin{10, 10};
    static constexpr QSize defaultSize{1280, 720};

    explicit MainWindow(QWidget* parent = nullptr);

    QWidget* pageArea() const { return m_pageArea; }

    // The window marks itself so that the chart-window channel can refuse to act on it.
    static bool isMainWindow(const QWidget* window);

    // Shows the window once its first frame is laid out, so that no empty frame flashes up.
    void showWhenReady();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_pageArea;
};

} // namespace brakenvale::host
