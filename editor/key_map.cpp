// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/key_map.h"

#include <algorithm>

namespace {

// Holds the bindings as one flat table, built on first use, and answers a lookup by searching it
// for an exact match of key and modifiers. A key event has to pass through normaliseKey before
// lookUpKey: the table spells Shift+Tab as Tab with Shift, has Return but not the keypad's Enter,
// and names digits by their digit keys, so any other spelling finds nothing.
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;

std::vector<KeyBinding> buildKeyMap()
{
    std::vector<KeyBinding> map;
    // Appends without looking for duplicates. lookUpKey takes the first match, so a second binding
    // of the same keystroke further down would never be reached.
    const auto bind = [&map](int key, Qt::KeyboardModifiers modifiers, EditorAction action) {
        map.push_back({{key, modifiers}, action});
    };
    using C = EditorCommand;

    // Movements: plain, Shift extending, and (where the map has them) Alt+Shift
    // extending a column selection.
    struct Movement {
        int key;
        Qt::KeyboardModifiers base;
        C command;
        // False for the word movements: Ctrl+Alt+Shift+Left and Ctrl+Alt+Shift+Right stay unbound.
        bool column;
    };
    const Movement movements[] = {
        {Qt::Key_Up, None, C::Up, true},
        {Qt::Key_Down, None, C::Down, true},
        {Qt::Key_Left, None, C::Left, true},
        {Qt::Key_Right, None, C::Right, true},
        {Qt::Key_Left, Ctrl, C::WordLeft, false},
        {Qt::Key_Right, Ctrl, C::WordRight, false},
        {Qt::Key_PageUp, None, C::PageUp, true},
        {Qt::Key_PageDown, None, C::PageDown, true},
        {Qt::Key_PageUp, Ctrl, C::PageTop, true},
        {Qt::Key_PageDown, Ctrl, C::PageBottom, true},
        {Qt::Key_Home, None, C::LineStart, true},
        {Qt::Key_End, None, C::LineEnd, true},
        {Qt::Key_Home, Ctrl, C::EditorTop, true},
        {Qt::Key_End, Ctrl, C::EditorBottom, true},
    };
    // A row with `column` set gives three bindings, the others two. PageUp with base Ctrl, for
    // example, gives Ctrl, Ctrl+Shift and Ctrl+Shift+Alt, all of them PageTop with a different
    // Extend.
    for (const Movement& m : movements) {
        bind(m.key, m.base, {m.command});
        bind(m.key, m.base | Shift, {m.command, Extend::Selection});
        if (m.column)
            bind(m.key, m.base | Shift | Alt, {m.command, Extend::Column});
    }

    bind(Qt::Key_Up, Ctrl, {C::ScrollUp});
    bind(Qt::Key_Down, Ctrl, {C::ScrollDown});
    bind(Qt::Key_Insert, None, {C::ToggleMode});
    bind(Qt::Key_C, Ctrl, {C::Copy});
    bind(Qt::Key_Insert, Ctrl, {C::Copy});
    bind(Qt::Key_X, Ctrl, {C::Cut});
    bind(Qt::Key_Delete, Shift, {C::Cut});
    bind(Qt::Key_V, Ctrl, {C::Paste});
    bind(Qt::Key_Insert, Shift, {C::Paste});
    bind(Qt::Key_Z, Ctrl, {C::Undo});
    bind(Qt::Key_Backspace, Alt, {C::Undo});
    bind(Qt::Key_Z, Ctrl | Shift, {C::Redo});
    bind(Qt::Key_Backspace, Alt | Shift, {C::Redo});
    bind(Qt::Key_Delete, None, {C::DeleteChar});
    bind(Qt::Key_Backspace, None, {C::DeleteLastChar});
    bind(Qt::Key_Backspace, Shift, {C::DeleteLastChar});
    bind(Qt::Key_Backspace, Ctrl, {C::DeleteLastWord});
    bind(Qt::Key_T, Ctrl, {C::DeleteWord});
    bind(Qt::Key_Y, Ctrl, {C::DeleteLine});
    bind(Qt::Key_Y, Ctrl | Shift, {C::DeleteEOL});
    bind(Qt::Key_Return, None, {C::LineBreak});
    bind(Qt::Key_M, Ctrl, {C::LineBreak});
    bind(Qt::Key_N, Ctrl, {C::InsertLine});
    bind(Qt::Key_A, Ctrl, {C::SelectAll});
    bind(Qt::Key_Tab, None, {C::Tab});
    bind(Qt::Key_Tab, Shift, {C::ShiftTab});
    bind(Qt::Key_I, Ctrl | Shift, {C::BlockIndent});
    bind(Qt::Key_U, Ctrl | Shift, {C::BlockUnindent});
    bind(Qt::Key_N, Ctrl | Shift, {C::NormalSelect});
    bind(Qt::Key_C, Ctrl | Shift, {C::ColumnSelect});
    bind(Qt::Key_L, Ctrl | Shift, {C::LineSelect});
    bind(Qt::Key_B, Ctrl | Shift, {C::MatchBracket});
    // Qt numbers Key_0 to Key_9 in sequence, so Key_0 + 3 is Key_3. The bindings with Shift depend
    // on normaliseKey, since a layout may report the shifted symbol instead of the digit.
    for (int digit = 0; digit <= 9; ++digit) {
        bind(Qt::Key_0 + digit, Ctrl, {C::GotoMarker, Extend::None, digit});
        bind(Qt::Key_0 + digit, Ctrl | Shift, {C::SetMarker, Extend::None, digit});
        bind(Qt::Key_0 + digit, Alt | Shift, {C::FoldToLevel, Extend::None, digit}); // 0: unfold all
    }
    bind(Qt::Key_Insert, Alt | Shift, {C::FoldCurrent});
    bind(Qt::Key_Execute, Alt | Shift, {C::UnfoldCurrent});
    // A keyboard of today has no Execute key: Delete beside Insert unfolds too.
    bind(Qt::Key_Delete, Alt | Shift, {C::UnfoldCurrent});
    bind(Qt::Key_Space, Ctrl, {C::Complete});
    // Bound rather than left out, so that lookUpKey returns an action here and not nullopt, as it
    // would for an unknown key.
    bind(Qt::Key_M, Alt, {C::Nothing});               // word markup, which has no colours
    bind(Qt::Key_F, Ctrl, {C::ColumnModeSwitch});
    return map;
}

} // namespace

const std::vector<KeyBinding>& editorKeyMap()
{
    // Built by the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const std::vector<KeyBinding> map = buildKeyMap();
    return map;
}

KeyStroke normaliseKey(int key, Qt::KeyboardModifiers modifiers, quint32 x11KeyCode)
{
    // Keystrokes are compared with all their modifiers, so a keypad flag left in would keep the
    // keypad's arrows from matching. Meta is kept on purpose: no binding has it, and a chord with
    // Meta therefore finds nothing.
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Qt reports Shift+Tab as a key of its own; Shift is added whether or not the event carried
    // it.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    } else if (key == Qt::Key_Enter) {
        key = Qt::Key_Return;
    } else if (x11KeyCode >= 10 && x11KeyCode <= 19 && !(key >= Qt::Key_0 && key <= Qt::Key_9)) {
        // Code 10 gives Key_1, 12 gives Key_3 and 19 gives Key_0, which comes last in the row. A
        // key that already is a digit keeps its value, and a code outside 10 to 19, such as 0,
        // changes nothing.
        key = x11KeyCode == 19 ? Qt::Key_0 : Qt::Key_1 + static_cast<int>(x11KeyCode - 10);
    }
    return {key, modifiers};
}

std::optional<EditorAction> lookUpKey(const KeyStroke& stroke)
{
    const auto& map = editorKeyMap();
    const auto found = std::find_if(map.begin(), map.end(), [&](const KeyBinding& b) { return b.stroke == stroke; });
    if (found == map.end())
        return std::nullopt;
    return found->action;
}
