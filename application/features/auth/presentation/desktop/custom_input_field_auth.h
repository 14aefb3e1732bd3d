#pragma once

#include "core/utils/input_formatters.h"
#include "features/auth/presentation/desktop/auth_glyphs.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace brakenvale {

// The text field of the desktop sign-in form, with its own error line. The message under the
// field comes when the form validates; once shown, it follows the text as it is typed (a filled
// field loses its "Please enter ..."), and goes with the next validation that finds none.
class CustomInputFieldAuth : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString&)>;

    struct Options {
        QString hint{};
        std::optional<AuthGlyph> icon{};       // shown at the end, not tappable
        std::optional<AuthGlyph> iconButton{}; // shown at the end in place of `icon`, tappable
        std::function<void()> onIconPressed{};
        bool obscure = false;
        Validator validator{};
        InputFormatterList formatters{};
        std::function<void()> onSubmitted{};
        QString identifier{};
        QString label{};
    };

    explicit CustomInputFieldAuth(Options options, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QString text() const;
    void setText(const QString& text);
    void setObscure(bool obscure);
    void setIconButtonGlyph(AuthGlyph glyph);

    // Runs the validator on the text; true when it answers no message. The line under the
    // field follows after the current event turn with the last validation's message.
    bool validate();
    // The message under the field now (empty when none).
    QString errorText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EndIcon;

    Options m_options;
    QLineEdit* m_field = nullptr;
    QLabel* m_error = nullptr;
    EndIcon* m_endIcon = nullptr;
    std::optional<QString> m_message;
    std::optional<QString> m_wanted; // the last validation's message, shown after the event turn
    bool m_showQueued = false;
};

} // namespace brakenvale
