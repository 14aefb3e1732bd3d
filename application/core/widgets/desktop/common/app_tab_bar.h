#pragma once

#include <QStringList>
#include <QWidget>

namespace brakenvale {

enum class AppTabBarStyle { pill, underline };

struct AppTabBarOptions {
    AppTabBarStyle style = AppTabBarStyle::pill;
    bool enableKeyboard = false;
    bool compact = false;
    bool expand = false;
};

// The tab strip: a rounded track with one tab per label, the selected one a gradient pill.
// It reports clicks (not on the selected tab) and, with keyboard switching, the arrow keys
// (wrapping) through `tabChanged`; the highlight moves when the owner sets the index. Without
// keyboard switching it is a Tab stop all the same, whose arrows move the ringed tab and whose
// Space or Enter reports it as a click does. Tab brings the theme's focus ring: round the track
// when the arrows switch tabs, else round the ringed tab. Narrower than its labels, the row shares its width among
// them, each label elided.
class AppTabBar : public QWidget {
    Q_OBJECT

public:
    using Style = AppTabBarStyle;
    using Options = AppTabBarOptions;

    AppTabBar(QStringList tabs, int selectedIndex, Options options = {}, QWidget* parent = nullptr);

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    // Relabels tab `index` (a count in its label); the bar takes the width the new label needs.
    void setTabText(int index, const QString& text);
    QString tabText(int index) const { return m_tabs.value(index); }
    // The rectangle of tab `index` in the bar.
    QRectF tabRect(int index) const;
    // The tab the keys act on: the one the arrows have moved to (the selected one until then).
    int keyboardTab() const { return m_options.enableKeyboard ? m_selected : m_keyTab; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tabChanged(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double tabHeight() const;
    double tabWidth(int index) const;
    double naturalWidth() const;

    QStringList m_tabs;
    // Each label's measured width with its padding, taken once and kept until a label, the fonts
    // or the style change: painting and hit-testing ask for every tab's width many times.
    mutable QList<double> m_widths;
    int m_selected;
    // The tab the arrows have moved to, without keyboard switching.
    int m_keyTab = 0;
    Options m_options;
};

} // namespace brakenvale
