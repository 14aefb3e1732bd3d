#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class QWidget;

namespace brakenvale::test {

// A character that only a symbol or emoji font draws (arrows, technical signs, geometric shapes,
// miscellaneous symbols, dingbats, the emoji planes and the emoji selector): on a machine without
// such a font it shows as a missing-glyph box. Mathematical signs (the minus, infinity) are in
// the text fonts and do not count.
bool needsSymbolFont(char32_t c);

// What `root` shows that holds such a character, each as "name: text": the texts of its visible
// labels, buttons and menu entries, and every text its widgets paint themselves (recorded while
// the whole subtree is drawn). A text drawn in the shipped icon font does not count: its private
// code points are its glyphs.
QStringList textsNeedingSymbolFont(QWidget* root);

// Success when `root` shows none of them; the failure lists each.
::testing::AssertionResult drawsNoSymbolGlyph(QWidget* root);

} // namespace brakenvale::test
