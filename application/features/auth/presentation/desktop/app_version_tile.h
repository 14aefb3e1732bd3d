#pragma once

#include <QPointer>
#include <QWidget>

namespace brakenvale {

class VersionBloc;

// The centred version line of the sign-in footers, following the given version holder. Until
// the version is loaded it shows nothing, keeping two lines of room when asked to.
class AppVersionTile : public QWidget {
    Q_OBJECT
public:
    AppVersionTile(VersionBloc* bloc, bool reserveSpace, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<VersionBloc> m_bloc;
    bool m_reserveSpace;
    QString m_text;
};

} // namespace brakenvale
