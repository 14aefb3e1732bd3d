#pragma once

#include <QWidget>

class QLabel;

namespace brakenvale {

class ThemeFollower;

enum class WizardMessageTone { info, success, warning, error };

// The message strip above a settlement step or panel: one line of text on a tinted band with a
// border in the tone's colour. The text is found by the object name "wizardInlineMessageText"
// and the tone by the property "tone" ("info", "success", "warning" or "error").
class WizardInlineMessage : public QWidget {
    Q_OBJECT
public:
    explicit WizardInlineMessage(QWidget* parent = nullptr);

    void show(const QString& message, WizardMessageTone tone);
    void clear();
    QString text() const;
    WizardMessageTone tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QLabel* m_text = nullptr;
    WizardMessageTone m_tone = WizardMessageTone::error;
    ThemeFollower* m_theme = nullptr;
};

} // namespace brakenvale
