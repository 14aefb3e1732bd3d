#pragma once

#include "core/utils/input_formatters.h"

#include <QColor>
#include <QCoroTask>
#include <QFont>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace brakenvale {

enum class BvTextFieldDropdownVariant { mobile, desktop };

struct BvTextFieldDropdownOptions {
    // Yields the options that match a field value; an empty value yields all of them.
    std::function<QCoro::Task<QVariantList>(EditValue)> optionLoader;
    // The text shown for an option, and put into the field when it is chosen.
    std::function<QString(const QVariant&)> optionLabel;
    // Called once per choice.
    std::function<void(const QVariant&)> onSelected;
    double panelMaxHeight = 200;
    std::optional<QColor> panelBorderColor{}; // the palette's dropdown border when absent
    // The panel's corner radius, border width and row font, so that it matches the field it
    // opens from; the variant's own when absent.
    std::optional<double> panelRadius{};
    std::optional<double> panelBorderWidth{};
    std::optional<QFont> rowFont{};
    BvTextFieldDropdownVariant variant = BvTextFieldDropdownVariant::mobile;
    QString fieldId{};    // names the field for accessibility clients and tests
    QString fieldLabel{}; // its accessible name
    std::function<QString(const QVariant&)> optionId;
    // A leading element of an option's row, or nullptr; the row takes ownership.
    std::function<QWidget*(const QVariant&)> optionLeading;
    // When no option is on offer and this gives a text, the panel shows it as one row that
    // cannot be chosen (a failed search says so there).
    std::function<QString()> emptyText;
};

// A text field with suggestions below it. Every focus gain offers the full list (the whole
// text selected, so typing replaces it and narrows the list); options the caller receives
// later refresh the open panel; one choice is reported once, fills the field with its label
// and leaves the control fresh for the next focus. Options are QVariants, so any registered
// value type serves. The panel lies on the window's overlay under the field.
class BvTextFieldDropdown : public QWidget {
    Q_OBJECT

public:
    static constexpr double kMobileRowHeight = 40;
    static constexpr double kMobilePanelGap = 4;
    static constexpr double kDesktopPanelGap = 5;
    static constexpr double kDesktopLoadingRowHeight = 32;

    // `field` is the caller's styled field (the caller keeps its text and focus); the control
    // takes ownership of it and lays it out.
    BvTextFieldDropdown(QLineEdit* field, BvTextFieldDropdownOptions options, QWidget* parent = nullptr);
    ~BvTextFieldDropdown() override;

    // The caller's option list has changed (it is not read, only noticed).
    void setOptions(const QVariantList& options);
    void setLoading(bool loading);
    // The open panel follows a new height limit at once.
    void setPanelMaxHeight(double height);
    double panelMaxHeight() const { return m_options.panelMaxHeight; }

    QLineEdit* field() const { return m_field; }
    // The options on offer now (those of the last answered request).
    const QVariantList& shownOptions() const { return m_shown; }
    bool isPanelOpen() const;
    QWidget* panel() const;
    int generation() const { return m_generation; }

    // The mobile panel's height: the rows' height while below the limit, else the limit —
    // the room under the field less 5, clamped to one row .. `maxHeight` (just `maxHeight`
    // when the room is unbounded).
    static double mobilePanelHeight(int optionCount, double rowHeight, double maxHeight, std::optional<double> room);
    static double desktopRowHeight(bool hasLeading) { return hasLeading ? 32 : 26; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Panel;

    void focusGained();
    QCoro::Task<> requestOptions();
    void choose(const QVariant& option, bool byTap);
    void report(const QVariant& option);
    void scheduleReset();
    void refreshPanel();
    void closePanel();
    void armShowAll();

    QLineEdit* m_field;
    BvTextFieldDropdownOptions m_options;
    QPointer<Panel> m_panel;
    QVariantList m_shown;
    bool m_loading = false;
    int m_highlighted = -1;

    int m_generation = 0;
    int m_requestSerial = 0;
    bool m_showAllArmed = false;
    std::optional<QString> m_armedText;
    bool m_resetPending = false;
    bool m_choiceReported = false;
};

} // namespace brakenvale
