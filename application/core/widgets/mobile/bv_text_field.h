#pragma once

#include "core/themes/text_styles.h"
#include "core/utils/input_formatters.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace brakenvale {

// An outline around a field; the default is invisible (transparent), 1 wide, radius 8.
struct BvInputBorder {
    QColor color = QColor(Qt::transparent);
    double width = 1;
    double radius = 8;
};

struct BvTextFieldOptions {
    std::optional<double> height{}; // the field's box; none: as high as its content
    QString hintText{};
    std::optional<TextStyle> hintStyle{}; // 12, weight 400, readable grey
    int maxLines = 1;                   // always 1 while the text is obscured
    std::optional<QColor> fillColor{};  // none: not filled
    BvInputBorder border{};             // enabled, disabled and plain states
    BvInputBorder focusedBorder{};
    BvInputBorder errorBorder{};
    std::optional<BvInputBorder> focusedErrorBorder{}; // none: the error border
    bool autofocus = false;
    bool enabled = true;
    bool readOnly = false;
    bool obscureText = false;
    // A short field: at most ten characters, without a counter.
    bool limitLength = false;
    QMargins contentPadding{12, 0, 12, 0};
    InputFormatterList inputFormatters{}; // single-line fields
    std::optional<TextStyle> style{};     // 12, weight 400, the theme's text
    Qt::Alignment textAlignment = Qt::AlignLeft;
};

// The filled text box of the mobile-styled forms. A press anywhere outside the field takes the
// focus away from it. The field is followed by a 2-unit gap.
class BvTextField : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLimitedLength = 10;

    // `prefix` and `suffix` are shown inside the box at its ends; the field takes ownership.
    explicit BvTextField(BvTextFieldOptions options = {}, QWidget* prefix = nullptr, QWidget* suffix = nullptr,
                         QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // An owner-driven error: shown under the box in up to three lines; empty clears it.
    void setErrorText(const QString& error);
    QString errorText() const { return m_error; }

    // The editing widget: a line edit for one line, a plain text edit otherwise.
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return m_line; }
    int effectiveMaxLines() const { return effectiveMaxLines(m_options); }
    static int effectiveMaxLines(const BvTextFieldOptions& options);

    // The border of the current state.
    BvInputBorder currentBorder() const;

Q_SIGNALS:
    void textChanged(const QString& text);
    void submitted(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect boxRect() const;

    BvTextFieldOptions m_options;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    QWidget* m_box = nullptr;
    QLabel* m_errorLabel = nullptr;
    QString m_error;
    bool m_watchingOutside = false;
};

} // namespace brakenvale
