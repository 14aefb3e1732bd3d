#pragma once

#include "core/utils/input_formatters.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace brakenvale {

class SvgIcon;
struct InputBorder;

struct CustomInputFieldOptions {
    QString hint{};
    bool obscure = false;
    QString suffixIcon{}; // asset path (or Material name) of the right-hand button
    bool enabled = true;
    bool readOnly = false;
    InputFormatterList formatters{};
    std::optional<int> maxLength{};
    double height = 35;
    double width = 250;
    bool fillWidth = false; // take the width the layout gives instead of `width`
    QString prefixIconAsset{};
    bool hasError = false;
    QString errorText{};
    bool showErrorText = true;
    bool redErrorBorder = true;
    std::optional<QColor> borderColor{};
    std::optional<double> borderWidth{};
    // Once the field holds text, its hint stays on show as a small caption at the top of the box,
    // so that a filled field still says what it holds.
    bool floatingLabel = false;
    // The caption's text where the hint is no name of its own (a range such as "(50-100)").
    QString floatingLabelText{};
};

// The text input of the desktop screens: a filled, rounded, single-line field with an optional
// icon on the left, an optional icon button on the right and an error state the owner drives.
// It validates nothing; the text lives in `lineEdit()`, which the owner reads and writes.
class CustomInputField : public QWidget {
    Q_OBJECT

public:
    using Options = CustomInputFieldOptions;

    explicit CustomInputField(Options options = {}, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    const Options& options() const { return m_options; }

    void setError(bool hasError, QString errorText = {});
    void setObscure(bool obscure);
    void setFieldEnabled(bool enabled);
    // The border drawn while no error shows (none: the field's own by focus and state); a
    // wrapper that animates the border sets it frame by frame.
    void setBorderOverride(std::optional<QColor> color, std::optional<double> width);
    // Replaces the icon of the right-hand button (no effect when the field has none).
    void setSuffixIcon(const QString& icon);

    // True while an error text is shown below the box.
    bool errorTextShown() const;
    // The border drawn now.
    QColor borderColor() const;
    double borderWidth() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void changed(const QString& text);
    void submitted(const QString& text);
    void tapped();
    void suffixPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The border for the field's state now: its colour and width.
    InputBorder currentBorder() const;
    void applyState();
    QRectF inputBox() const;

    Options m_options;
    void refreshCaption();

    QLineEdit* m_edit;
    QWidget* m_box = nullptr; // the box around the text, which the border is drawn round
    QLabel* m_error;
    QLabel* m_caption = nullptr;
    QWidget* m_suffix = nullptr;
};

} // namespace brakenvale
