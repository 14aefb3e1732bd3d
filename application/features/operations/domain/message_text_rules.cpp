#include "features/operations/domain/message_text_rules.h"

#include <QRegularExpression>

#include <algorithm>

namespace brakenvale::operations {

int messageTextLength(const QString& text) {
    return int(text.size());
}

int messageWordCount(const QString& text) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? 0 : int(trimmed.split(spaces).size());
}

bool MessageTextLimits::admits(const QString& text) const {
    if (characters && messageTextLength(text) > *characters)
        return false;
    if (words && messageWordCount(text) > *words)
        return false;
    return true;
}

QString MessageTextLimits::limitEdit(const QString& before, const QString& after) const {
    QString out = after;
    if (characters && out.size() > *characters) {
        qsizetype cut = *characters;
        if (cut > 0 && out.at(cut - 1).isHighSurrogate())
            --cut;
        out.truncate(cut);
    }
    if (words && messageWordCount(out) > *words)
        return before;
    return out;
}

std::optional<BulletToggle> toggleBulletAtCursor(const QString& text, int selectionStart, int selectionExtent,
                                                 const MessageTextLimits& limits) {
    const int length = int(text.size());
    if (selectionStart < 0 || selectionExtent < 0) {
        selectionStart = length;
        selectionExtent = length;
    }
    selectionStart = std::min(selectionStart, length);
    const qsizetype lastBreak = selectionStart == 0 ? -1 : text.lastIndexOf(u'\n', selectionStart - 1);
    const int lineStart = int(lastBreak + 1);
    qsizetype nextBreak = text.indexOf(u'\n', selectionStart);
    const int lineEnd = nextBreak < 0 ? length : int(nextBreak);
    const QString line = text.mid(lineStart, lineEnd - lineStart);
    QString changed;
    if (line.startsWith(QStringLiteral("• ")) || line.startsWith(QStringLiteral("- ")))
        changed = line.mid(2);
    else
        changed = QStringLiteral("• ") + line;
    const QString next = text.left(lineStart) + changed + text.mid(lineEnd);
    if (!limits.admits(next))
        return std::nullopt;
    const int moved = selectionExtent + int(changed.size() - line.size());
    return BulletToggle{next, std::clamp(moved, 0, int(next.size()))};
}

} // namespace brakenvale::operations
