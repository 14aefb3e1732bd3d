#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace brakenvale {

class ThemePalette;

class BvProgressIndicator;

// The colour role of a button: `red` for destructive actions, the primary colour otherwise.
enum class BtnClr { primary, red };
enum class BtnType { filled, outlined };

struct BvButtonOptions {
    QString label{};
    BtnClr color = BtnClr::primary;
    BtnType type = BtnType::filled;
    std::optional<double> height{}; // design units; 35 when absent
    std::optional<double> width{};  // logical pixels; the content's width when absent
    std::optional<double> radius{}; // logical pixels; 5 when disabled, else 100 (a pill)
    std::optional<QColor> background{};
    bool loading = false;
    bool disabled = false;
    // Names the button for accessibility clients and tests; with it the button reports the
    // label as its name and whether it acts.
    QString semanticsId{};
};

// The filled or outlined button of the mobile-styled pages. Disabled wins over loading: a
// disabled button shows its label and ignores taps; a loading one shows the progress line and
// ignores taps; otherwise a tap emits `tapped`.
class BvButton : public QWidget {
    Q_OBJECT

public:
    // `child`, when given, is shown in place of the label (except while disabled or loading);
    // the button takes ownership.
    explicit BvButton(BvButtonOptions options, QWidget* child = nullptr, QWidget* parent = nullptr);

    const BvButtonOptions& options() const { return m_options; }
    void setLoading(bool loading);
    void setDisabled(bool disabled);

    // True when a tap would act: neither disabled nor loading.
    bool isActionable() const { return !m_options.disabled && !m_options.loading; }
    bool showsProgress() const;

    static QColor roleColor(BtnClr role, bool dark);
    static QColor roleColor(BtnClr role, const ThemePalette& palette);
    static QColor labelColor(BtnClr role, BtnType type, bool dark);
    static QColor labelColor(BtnClr role, BtnType type, const ThemePalette& palette);

    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    double cornerRadius() const;

    BvButtonOptions m_options;
    QPointer<QWidget> m_child;
    BvProgressIndicator* m_progress = nullptr;
    bool m_pressed = false;
};

} // namespace brakenvale
