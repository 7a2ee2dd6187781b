/*
 * Converts shortcuts between their stored form (a virtual-key code in the low byte, modifier bits
 * above it) and Qt key sequences. qtKeyOf and virtualKeyOf map single keys both ways, using
 * arithmetic for runs whose codes move in step and the kKeys table for the rest. toKeys and
 * fromKeys add or strip the three modifier bits around those lookups. A key that neither mapping
 * knows gives 0, which both public functions treat as "no shortcut".
 */
#include "platform/controls/shortcut.h"

#include <iterator>

namespace ShortCut {

namespace {

struct KeyPair {
    int virtualKey;
    int qtKey;
};

// Keys other than letters, digits and F1 to F24, whose codes coincide or run in step.
constexpr KeyPair kKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},          {0x0D, Qt::Key_Return},     {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},       {0x22, Qt::Key_PageDown},   {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},         {0x26, Qt::Key_Up},         {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert},       {0x2E, Qt::Key_Delete},     {0x6A, Qt::Key_Asterisk},
    {0x6B, Qt::Key_Plus},      {0x6D, Qt::Key_Minus},        {0x6E, Qt::Key_Period},     {0x6F, Qt::Key_Slash},
    {0xBA, Qt::Key_Semicolon}, {0xBB, Qt::Key_Equal},        {0xBC, Qt::Key_Comma},      {0xBD, Qt::Key_Minus},
    {0xBE, Qt::Key_Period},    {0xBF, Qt::Key_Slash},        {0xC0, Qt::Key_QuoteLeft},  {0xDB, Qt::Key_BracketLeft},
    {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
};

// Returns 0 for codes it cannot map; toKeys then yields an empty sequence.
int qtKeyOf(int virtualKey)
{
    // Qt's codes for letters and digits equal their ASCII values, which match the virtual-key
    // codes, so the value passes through unchanged.
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    // Keypad digits become the main digits, so 0x65 gives Qt::Key_5. Converting back gives 0x35,
    // not 0x65.
    if (virtualKey >= 0x60 && virtualKey <= 0x69) // keypad digits
        return Qt::Key_0 + (virtualKey - 0x60);
    // The 24 codes 0x70 to 0x87 map onto F1 to F24; for example, 0x72 gives Key_F1 + 2, which is
    // F3.
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return Qt::Key_F1 + (virtualKey - 0x70);
    for (const KeyPair& k : kKeys) {
        if (k.virtualKey == virtualKey)
            return k.qtKey;
    }
    return 0;
}

int virtualKeyOf(int qtKey)
{
    // Only the first match decides. Key_Minus, Key_Period and Key_Slash each appear twice in the
    // table.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    // Enter has no entry of its own, so it is stored as Return's code; read back, it becomes
    // Key_Return.
    if (qtKey == Qt::Key_Enter)
        return 0x0D;
    // The main keyboard's keys come last in the table and win over the keypad's.
    for (auto k = std::rbegin(kKeys); k != std::rend(kKeys); ++k) {
        if (k->qtKey == qtKey)
            return k->virtualKey;
    }
    return 0;
}

} // namespace

QKeySequence toKeys(int shortCut)
{
    // Only the low byte picks the key. Bits other than the three modifiers are ignored.
    const int key = qtKeyOf(shortCut & 0xFF);
    if (key == 0)
        return {};
    int modifiers = 0;
    if (shortCut & kShift)
        modifiers |= Qt::SHIFT;
    if (shortCut & kCtrl)
        modifiers |= Qt::CTRL;
    if (shortCut & kAlt)
        modifiers |= Qt::ALT;
    // For example, 0x2072 gives F3 with Shift.
    return QKeySequence(key | modifiers);
}

int fromKeys(const QKeySequence& keys)
{
    if (keys.isEmpty())
        return 0;
    // Any later combinations in the sequence are discarded.
    const QKeyCombination first = keys[0];
    const int virtualKey = virtualKeyOf(first.key());
    if (virtualKey == 0)
        return 0;
    int shortCut = virtualKey;
    if (first.keyboardModifiers() & Qt::ShiftModifier)
        shortCut |= kShift;
    if (first.keyboardModifiers() & Qt::ControlModifier)
        shortCut |= kCtrl;
    if (first.keyboardModifiers() & Qt::AltModifier)
        shortCut |= kAlt;
    return shortCut;
}

} // namespace ShortCut
