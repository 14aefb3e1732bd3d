#pragma once

#include <QString>

#include <optional>

namespace brakenvale::operations {

// The length of a message text as the server counts it: UTF-16 code units. The editor, the
// forms' checks and the title fields all count this way, so a text the editor took is never
// refused on save (a Devanagari syllable is one character to the eye but several units).
int messageTextLength(const QString& text);
// Pieces of the trimmed text between runs of white space; 0 for a blank text.
int messageWordCount(const QString& text);

// The limits of one editor: a character limit, a word limit, or neither.
struct MessageTextLimits {
    std::optional<int> characters{};
    std::optional<int> words{};

    bool admits(const QString& text) const;
    // What an edit from `before` to `after` leaves: `after` cut at the character limit (never in
    // the middle of a surrogate pair), or `before` when `after` passes the word limit.
    QString limitEdit(const QString& before, const QString& after) const;
};

// The bullet of the line holding the cursor toggled ("• " or "- " removed, else "• " put in
// front), with the cursor moved by the line's change; none when the result breaks the limits.
struct BulletToggle {
    QString text{};
    int cursor = 0;
};
std::optional<BulletToggle> toggleBulletAtCursor(const QString& text, int selectionStart, int selectionExtent,
                                                 const MessageTextLimits& limits);

} // namespace brakenvale::operations
