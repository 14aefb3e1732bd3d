#pragma once

#include "core/widgets/desktop/common/app_dropdown_list.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLineEdit;
class QVariantAnimation;
class QScrollArea;

namespace brakenvale {

// The list card of an open dropdown, an overlay entry of the window: an optional search box,
// an optional "Select All" row and the scrolling list of rows. It holds no choice logic; the
// dropdown that made it fills it and listens to its parts.
class AppDropdownCard : public QWidget {
    Q_OBJECT

public:
    struct Options {
        ThemePalette palette{};
        bool search = false;
        bool selectAll = false;
        CheckboxSide checkboxSide = CheckboxSide::before;
        QString searchHint{};
        QColor borderColor{}; // search icon and scrollbar thumb
    };

    AppDropdownCard(const Options& options, QWidget* parent = nullptr);

    QLineEdit* searchBox() const { return m_search; }
    AppDropdownList* selectAllRow() const { return m_selectAll; }
    AppDropdownList* list() const { return m_list; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // Shows `row` of the list without animation, scrolling as little as possible.
    void ensureRowVisible(int row);
    // Fades the card in (sliding down from 4% of its height above its place) or out, over
    // `ms` with an ease-out; `done` runs at the end. Geometry stays where it is.
    void playReveal(bool opening, int ms, std::function<void()> done);
    // 0 hidden .. 1 fully shown.
    double revealProgress() const;

    // The inset around the box left for its shadow.
    static constexpr int kShadowInset = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
    QLineEdit* m_search = nullptr;
    AppDropdownList* m_selectAll = nullptr;
    AppDropdownList* m_list = nullptr;
    QScrollArea* m_scroll = nullptr;
    class DropdownRevealEffect* m_reveal = nullptr;
    QVariantAnimation* m_revealAnimation = nullptr;
};

} // namespace brakenvale
