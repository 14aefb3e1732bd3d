#pragma once

#include "features/operations/domain/message_text_rules.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace brakenvale::operations {

// The body editor of messages, announcements and rules: plain text with a toolbar (an alignment
// switch and a bullet toggle for the cursor's line) and, with a limit, a counter under the box
// that turns red at the limit. An edit that would pass the limit is cut (characters) or refused
// (words). Characters are counted in UTF-16 units, as the forms check them on save.
class MessageTextEditor final : public QWidget {
    Q_OBJECT
public:
    MessageTextEditor(MessageTextLimits limits, double height, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QPlainTextEdit* editor() const { return m_edit; }
    QToolButton* bulletTool() const { return m_bullet; }
    QToolButton* alignmentTool() const { return m_align; }
    QLabel* counter() const { return m_counter; }
    Qt::Alignment alignment() const { return m_alignment; }

Q_SIGNALS:
    void textChanged();

private:
    void onEdited();
    void toggleBullet();
    void cycleAlignment();
    void renderCounter();

    MessageTextLimits m_limits;
    QPlainTextEdit* m_edit = nullptr;
    QToolButton* m_align = nullptr;
    QToolButton* m_bullet = nullptr;
    QLabel* m_counter = nullptr;
    QString m_accepted;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_applying = false;
};

} // namespace brakenvale::operations
