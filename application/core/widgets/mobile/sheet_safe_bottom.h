#pragma once

class QWidget;

namespace brakenvale {

// The bottom inset of the system navigation bar under `context`'s window. Desktop windows have
// none, so this is 0 there.
double sheetNavBarInset(const QWidget* context);

// The bottom padding that keeps a sheet's content clear of the on-screen keyboard and the
// navigation bar: `gap` while the keyboard is open (its inset above 0), else `gap` plus the
// navigation bar inset.
double sheetSafeBottomPadding(double gap, double keyboardInset, double navBarInset);

// Wraps a bottom sheet's content in a box with the safe bottom padding; takes ownership of
// `content`. On the desktop there is no on-screen keyboard and no navigation bar, so the
// padding is `gap`.
QWidget* sheetSafeBottom(QWidget* content, double gap);

} // namespace brakenvale
