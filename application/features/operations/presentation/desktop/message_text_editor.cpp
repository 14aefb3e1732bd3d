/*
 * Edits plain text under an optional character or word limit and keeps the last accepted text
 * beside the editor widget. User typing passes through the limit rules, which may cut or refuse
 * it, and the result is written back when it differs. Writes made by the code itself raise a flag
 * so that they are not treated as typing. Whichever way the text changes, the accepted text is
 * updated first, then the counter, and then textChanged is emitted once.
 */
#include "features/operations/presentation/desktop/message_text_editor.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale::operations {

MessageTextEditor::MessageTextEditor(MessageTextLimits limits, double height, QWidget* parent)
    : QWidget(parent), m_limits(limits) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    box->setFixedHeight(int(height));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->setSpacing(2);
    auto* tools = new QHBoxLayout;
    m_align = new QToolButton(box);
    m_align->setObjectName(QStringLiteral("editorAlignment"));
    m_align->setToolTip(QStringLiteral("Alignment"));
    m_align->setText(QStringLiteral("\u2261"));
    m_bullet = new QToolButton(box);
    m_bullet->setObjectName(QStringLiteral("editorBullet"));
    m_bullet->setToolTip(QStringLiteral("Bullet list"));
    m_bullet->setText(QStringLiteral("\u2022"));
    tools->addWidget(m_align);
    tools->addWidget(m_bullet);
    tools->addStretch(1);
    inner->addLayout(tools);
    m_edit = new QPlainTextEdit(box);
    m_edit->setObjectName(QStringLiteral("editorText"));
    m_edit->setPlaceholderText(QStringLiteral("Type here"));
    m_edit->setFrameShape(QFrame::NoFrame);
    // Tab goes on to the next control, as from every other field of the form.
    m_edit->setTabChangesFocus(true);
    inner->addWidget(m_edit, 1);
    column->addWidget(box);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("editorCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    column->addWidget(m_counter);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &MessageTextEditor::onEdited);
    connect(m_bullet, &QToolButton::clicked, this, &MessageTextEditor::toggleBullet);
    connect(m_align, &QToolButton::clicked, this, &MessageTextEditor::cycleAlignment);
    // Sets the first count, or hides the counter when there is no limit, before any edit has
    // happened.
    renderCounter();
}

// Returns the accepted text and not the widget's, so callers don't see input that the limits have
// yet to judge.
QString MessageTextEditor::text() const {
    return m_accepted;
}

// Takes the text as given, without applying the limits; they act on the next edit by the user.
void MessageTextEditor::setText(const QString& text) {
    // setPlainText() emits the editor's textChanged during the call. Without the flag onEdited()
    // would run on it, limit the text and emit a second textChanged.
    m_applying = true;
    m_edit->setPlainText(text);
    m_applying = false;
    // Must come before the counter and the signal, since both renderCounter() and listeners
    // calling text() read it.
    m_accepted = text;
    renderCounter();
    Q_EMIT textChanged();
}

void MessageTextEditor::onEdited() {
    if (m_applying)
        return;
    const QString typed = m_edit->toPlainText();
    // The rules get the text before and after the edit, so they can either shorten the new one or
    // fall back to the old one.
    const QString kept = m_limits.limitEdit(m_accepted, typed);
    if (kept != typed) {
        // Read before setPlainText(), which moves the cursor to the start. If the cursor stood at
        // 5003 and 5000 units are kept, it goes to 5000, as a position past the end would be
        // invalid.
        const int cursor = std::min(m_edit->textCursor().position(), int(kept.size()));
        m_applying = true;
        m_edit->setPlainText(kept);
        QTextCursor at = m_edit->textCursor();
        at.setPosition(std::min(cursor, int(kept.size())));
        m_edit->setTextCursor(at);
        m_applying = false;
    }
    m_accepted = kept;
    renderCounter();
    Q_EMIT textChanged();
}

void MessageTextEditor::toggleBullet() {
    const QTextCursor cursor = m_edit->textCursor();
    // Works on the accepted text with the cursor's place and the limits. An empty result means
    // there is nothing to apply, and text, cursor and counter stay as they are.
    const std::optional<BulletToggle> toggled =
        toggleBulletAtCursor(m_accepted, cursor.selectionStart(), cursor.position(), m_limits);
    if (!toggled)
        return;
    m_applying = true;
    m_edit->setPlainText(toggled->text);
    QTextCursor at = m_edit->textCursor();
    at.setPosition(toggled->cursor);
    m_edit->setTextCursor(at);
    m_applying = false;
    m_accepted = toggled->text;
    // The click may have moved the focus to the button; giving it back lets the user go on typing.
    m_edit->setFocus();
    renderCounter();
    Q_EMIT textChanged();
}

// Steps from left to centre to right and back to left. The alignment is set as the document's
// default option, so it covers the whole text and is not part of what text() returns.
void MessageTextEditor::cycleAlignment() {
    m_alignment = m_alignment == Qt::AlignLeft      ? Qt::AlignHCenter
                  : m_alignment == Qt::AlignHCenter ? Qt::AlignRight
                                                    : Qt::AlignLeft;
    QTextOption option = m_edit->document()->defaultTextOption();
    option.setAlignment(m_alignment);
    m_edit->document()->setDefaultTextOption(option);
    m_align->setText(m_alignment == Qt::AlignLeft      ? QStringLiteral("\u2261")
                     : m_alignment == Qt::AlignHCenter ? QStringLiteral("\u2263")
                                                       : QStringLiteral("\u2262"));
    m_align->setChecked(m_alignment != Qt::AlignLeft);
    m_edit->setFocus();
}

// A word limit wins over a character limit when both are set. With a 5000-word limit, 12 words
// show "12/5000" in the muted role, and 5000 words switch to the negative role.
void MessageTextEditor::renderCounter() {
    std::optional<std::pair<int, int>> shown;
    if (m_limits.words)
        shown = std::pair{messageWordCount(m_accepted), *m_limits.words};
    else if (m_limits.characters)
        shown = std::pair{messageTextLength(m_accepted), *m_limits.characters};
    m_counter->setVisible(bool(shown));
    if (!shown)
        return;
    m_counter->setText(QStringLiteral("%1/%2").arg(shown->first).arg(shown->second));
    setTextRole(m_counter, shown->first >= shown->second ? VisualRole::negative : VisualRole::mutedText);
}

} // namespace brakenvale::operations
