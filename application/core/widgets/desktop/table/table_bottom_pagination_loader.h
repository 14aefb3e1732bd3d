#pragma once

#include <QWidget>

namespace brakenvale {

class ThemeFollower;

// The "Loading..." line a list shows under its table while the next page loads. Not loading,
// it is hidden and takes no space.
class TableBottomPaginationLoader : public QWidget {
    Q_OBJECT
public:
    explicit TableBottomPaginationLoader(bool isLoading = false, QWidget* parent = nullptr);

    void setLoading(bool isLoading);
    bool isLoading() const { return m_loading; }
    static QString text() { return QStringLiteral("Loading..."); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_loading;
    ThemeFollower* m_theme;
};

} // namespace brakenvale
