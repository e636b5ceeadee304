// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/qnamespace.h>

#include <optional>
#include <vector>

// The editor's own commands, one for each kind of binding in its key map.
enum class EditorCommand {
    // Caret movements. Each comes plain, extending the selection in the current
    // selection mode, and extending a column selection.
    Up, Down, Left, Right, WordLeft, WordRight, PageUp, PageDown, PageTop, PageBottom,
    LineStart, LineEnd, EditorTop, EditorBottom,
    ScrollUp, ScrollDown,
    ToggleMode,
    Copy, Cut, Paste, Undo, Redo,
    DeleteChar, DeleteLastChar, DeleteLastWord, DeleteWord, DeleteLine, DeleteEOL,
    LineBreak, InsertLine, SelectAll, Tab, ShiftTab, BlockIndent, BlockUnindent,
    NormalSelect, ColumnSelect, LineSelect, MatchBracket,
    GotoMarker, SetMarker,
    FoldToLevel,       // the level in `marker`: 1 to 9, 0 unfolds all
    FoldCurrent, UnfoldCurrent,
    Complete,          // lists what can complete the word before the caret
    Nothing,           // consumed, no effect (word markup)
    ColumnModeSwitch,  // Ctrl+F: the active selection becomes a column block
};

// How a movement treats the selection.
enum class Extend { None, Selection, Column };

struct EditorAction {
    EditorCommand command;
    Extend extend = Extend::None;
    int marker = 0; // for GotoMarker and SetMarker, the level for FoldToLevel

    bool operator==(const EditorAction&) const = default;
};

// A key together with Shift, Ctrl and Alt.
struct KeyStroke {
    int key;
    Qt::KeyboardModifiers modifiers;

    bool operator==(const KeyStroke&) const = default;
};

struct KeyBinding {
    KeyStroke stroke;
    EditorAction action;
};

// The whole key map.
const std::vector<KeyBinding>& editorKeyMap();

// The keystroke as the map spells it: the keypad flag dropped, Backtab as Shift+Tab,
// keypad Enter as Return, and a top-row digit key that reports something else (the
// shifted symbol, or on AZERTY the unshifted one) as the digit, told by its X11 key
// code (10 to 19 for 1 to 9, 0).
KeyStroke normaliseKey(int key, Qt::KeyboardModifiers modifiers, quint32 x11KeyCode);

// The action bound to a keystroke, if any.
std::optional<EditorAction> lookUpKey(const KeyStroke& stroke);
