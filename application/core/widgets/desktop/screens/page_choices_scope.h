#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace brakenvale {

class PageChoices;

// The session's page choices as a route's page offers them to the screens it holds, under the
// page's route name. The shell attaches one to every page it frames; a screen finds it through
// its parents, so a screen in a dialog (an entry of the window's overlay, not of the page) and a
// screen outside the shell find none and keep nothing.
class PageChoicesScope final : public QObject {
    Q_OBJECT
public:
    // Owned by `page`.
    PageChoicesScope(QString routeName, std::shared_ptr<PageChoices> choices, QWidget* page);

    // The scope of the page that holds `widget` (the nearest among it and its parents); none
    // when no page of a route holds it.
    static PageChoicesScope* of(const QWidget* widget);

    const QString& routeName() const { return m_routeName; }
    PageChoices& choices() const { return *m_choices; }

private:
    QString m_routeName;
    std::shared_ptr<PageChoices> m_choices;
};

} // namespace brakenvale
