#pragma once

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/dropdown_multi_select.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

class DesktopFilterKindIcon;
class WindowContext;

enum class AppDropdownType { simple, search, multiSelect, multiSelectRightNoSearch };

// "AppDropdownType.simple" and so on.
QString toString(AppDropdownType type);

struct AppDropdownOptions {
    AppDropdownType type = AppDropdownType::simple;
    QString hint{};
    std::optional<QString> value{};
    std::optional<QStringList> selectedValues{};
    QStringList items{};
    std::optional<QStringList> itemSubtitles{}; // by position in the shown list
    std::optional<double> width{};              // none: fill the parent's width
    double height = 38;
    std::optional<double> listHeight{};
    QString searchHint = QStringLiteral("Search & Add");
    bool showAllOption = false;
    std::optional<QColor> borderColor{};
    std::optional<QColor> focusedBorderColor{};
    bool forceDark = false;
    std::optional<QString> label{};
    std::optional<QColor> labelColor{};
    // The label in this role's colour of the theme in force (over `labelColor`), for labels
    // that sit on the page's own surface rather than on a coloured header.
    std::optional<ColorRole> labelRole{};
    bool stackedLabel = true;
    // Without a stacked label: the hint reads as a placeholder while nothing is chosen and stays
    // above the chosen value as its caption (a form's field, where "All" means nothing).
    bool floatingLabel = false;
    std::optional<bool> showFilterIcon{};
    bool showSelectAll = true;
    DropdownMultiSelect::CanSelect canSelect{};
    QStringList lockedValues{};
    bool allowSelectAll = true;
    bool chipsInField = false;
    // The owner listens to `keyboardSelected` (Enter in the search box then chooses the
    // highlighted row).
    bool keyboardSelect = false;
    // A single-choice form field that steps as a combo box does: Down and Up on the closed,
    // focused field report the next and the previous entry at once (nothing moves at either
    // end); Alt+Down, Enter and Space open the list.
    bool arrowKeysStep = false;
    // The owner narrows the list itself from `serverSearchEdited`; no local filtering.
    bool serverSearch = false;
    // More text an item is found by in the local search, beside its own (a symbol's ticker
    // beside its title).
    std::function<QString(const QString& item)> searchKey{};
    // An element drawn before each row's text and before the chosen value in the field, at
    // its own size (a logo, a flag); rows are 32 high instead of 26 with it.
    std::function<QPixmap(const QString& item)> leadingBuilder{};
};

// The dropdown of the desktop screens: a field (filter-kind badge, stacked caption, value,
// chevron) and, when open, a list card in the window's overlay just under it. Single-choice
// modes report through `changed` (the "All" row reports the empty text); multi-choice modes keep
// a working selection and report it whole through `selectionChanged`. The shown value changes
// only through `setValue`. Open lists are per window: opening one force-closes the others.
class AppDropdown : public QWidget {
    Q_OBJECT

public:
    using Options = AppDropdownOptions;
    using Type = AppDropdownType;

    explicit AppDropdown(Options options, QWidget* parent = nullptr);
    ~AppDropdown() override;

    // The owner's setters: what a rebuild with new parameters does.
    void setValue(std::optional<QString> value);
    void setItems(QStringList items);
    void setSelectedValues(QStringList values);
    void setItemSubtitles(std::optional<QStringList> subtitles);
    // The placeholder of the closed field with nothing chosen.
    void setHint(const QString& hint);

    const Options& options() const { return m_options; }
    bool isOpen() const { return m_open; }
    void open();
    void close();
    AppDropdownCard* card() const { return m_card; }

    int highlighted() const { return m_highlighted; }
    const QStringList& filtered() const { return m_filtered; }
    const QStringList& selected() const { return m_selected; }
    // The text of the closed field (summary in multi-choice modes).
    QString displayText() const;
    bool somethingChosen() const;
    bool stackedLabelShown() const;
    bool filterIconShown() const;
    bool chipsShown() const;
    // The field box inside the widget, and the close button of chip `index` in it.
    QRectF fieldBox() const;
    QRectF chipCloseRect(int index) const;

    // Force-closes every open dropdown list of `context`'s window, at once, moving no focus.
    static void dismissAnyOpen(const QWidget* context);

    // Height of the card's box from the number of list rows.
    static double listCardHeight(Type type, int rows, bool subtitles, bool showSelectAll, bool leading = false);
    // The open and close animation of the card.
    static constexpr int kAnimationMs = 200;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return chipsShown(); }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void changed(const QString& value);
    void keyboardSelected(const QString& value);
    void selectionChanged(const QStringList& selection);
    void serverSearchEdited(const QString& text);
    // Every edit of the search box, whether the list is narrowed here or by the owner.
    void searchTextEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Chip {
        QRectF box{};
        QRectF close{};
    };

    ThemePalette themePalette() const;
    bool multi() const;
    bool hasSearch() const;
    bool allRowShown() const;
    bool isAllValue() const;
    int rowCount() const;
    int rowHeight() const;
    int currentValueIndex() const;
    double labelHeight() const;
    QList<Chip> chipLayout(double width) const;
    double fieldHeightFor(double width) const;
    void updateFieldHeight();
    DropdownMultiSelect::Rules rules() const;
    // The open list's rows made whole (a multiple choice's, or one with pictures before its texts).
    void refreshCardRows();

    void forceClose();
    void removeCard(bool animated = false);
    void refreshCard();
    void placeCard();
    void followField(bool on);
    void applySearch(const QString& text);
    bool handleNavigationKey(QKeyEvent* event, bool fromSearch);
    void chooseRow(int row, bool keyboard);
    void selectHighlighted(bool keyboard);
    void chooseSingle(const QString& text, bool keyboard);
    void stepChoice(int by);
    void toggleItem(const QString& item);
    void moveFocusAfterClose(bool next);

    Options m_options;
    QStringList m_filtered;
    QStringList m_selected;
    QString m_searchText;
    bool m_open = false;
    bool m_hasFocus = false;
    int m_highlighted = -1;
    bool m_highlightFromTyping = false; // the highlight is where typing put it, not moved since
    bool m_moveNextOnClose = false;
    bool m_movePreviousOnClose = false;
    bool m_refocusOnClose = false;
    bool m_ignoreNextFocusGain = false;
    bool m_keyboardChoicePending = false;
    QPointer<AppDropdownCard> m_card;
    QPointer<QWidget> m_catcher;
    QList<QPointer<QWidget>> m_followed; // the field and its ancestors while the list is open
    QPointer<WindowContext> m_context;   // of the window the card is in
    DesktopFilterKindIcon* m_kindIcon = nullptr;
};

} // namespace brakenvale
