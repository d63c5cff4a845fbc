#pragma once

// The list-only check of the free-text combo boxes (TComboBox_new,
// TComboboxdrop), run when the user leaves the box:
//  1. the text loses its leading and trailing blanks;
//  2. an empty text stays empty (Empty);
//  3. otherwise the text, upper-cased, is compared with every item, trimmed
//     and upper-cased, in order; each match makes the text that item's own
//     text, so of two items that differ only in case the last one wins, and
//     the box's current item becomes that item (Matched);
//  4. no match empties the box (Cleared), and no item is current.
// A pick-only box (not editable) holds an item or nothing already and is left
// alone (Empty or Matched as its text is).
//
// The box does not take the focus back itself: when the user left it with
// Enter, its exit handling calls take_focus_back() after a Cleared
// (leave_list_only()).

class QComboBox;
class QKeyEvent;
class QWidget;

enum class ListCheck { Empty, Matched, Cleared };

ListCheck check_list_only(QComboBox* combo);

// The exit handling of a free-text box: the check, and the focus back to the
// box when the check cleared it and the user left it with Enter
// (`last_key_enter`). False when the focus goes back.
bool leave_list_only(QComboBox* combo, bool last_key_enter);

// Gives the focus back to `widget` once the focus change in progress has
// ended (a focus change cannot be turned around from inside its own exit
// handling), with its text selected for typing it again (focus_field()).
// Nothing happens when the widget is gone, hidden or disabled by then.
void take_focus_back(QWidget* widget);

// The Enter flag of the free-text boxes (`last_key_enter`), set after the box
// processed a key: true for Enter, false for any other key that carries a
// character, unchanged for keys that carry none (arrows, Shift; Tab never
// reaches a box's key handling).
void note_enter_key(const QKeyEvent* event, bool& flag);
