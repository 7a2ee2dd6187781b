#pragma once

#include <QKeySequence>

// Shortcuts as report files and the per-user settings store keep them: a 16-bit value whose low
// byte is a Windows virtual-key code, with 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt
// (16449 is Ctrl+A). Values keep this form wherever they are stored; they become key sequences
// only to be shown or bound to an action.
namespace ShortCut {

inline constexpr int kShift = 0x2000;
inline constexpr int kCtrl = 0x4000;
inline constexpr int kAlt = 0x8000;

// The key sequence of a stored shortcut; empty for 0 and for a key with no Qt counterpart.
QKeySequence toKeys(int shortCut);
// The stored form of the first key of `keys`; 0 when empty or when the key has no virtual-key code
// (Meta and keypad modifiers are dropped).
int fromKeys(const QKeySequence& keys);

} // namespace ShortCut
