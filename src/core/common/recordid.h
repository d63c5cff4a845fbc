#pragma once

// Ids of the records that scans, waybills and problem events create
// (`mani_id`), and the random document id.
//
// A record id is its number (the waybill or bag number) followed by a code
// of lower-case letters a-z. The code is made from the program clock in
// milliseconds, counted on by one for every id the process makes, so two ids
// of one process never share a tick even when they are made in the same
// millisecond; letters that the width leaves room for beyond seven carry a
// random number, which keeps workstations apart. The tick's letters come
// last, so the last five letters of any two ids of one process differ (for
// 26^5, nearly twelve million, ids in a row): the ids stay unique when a
// long number leaves room for only five letters.

#include <QString>

// Characters an id column holds on the server and in the local buffer.
inline constexpr int record_id_width = 25;
// Letters of a full code, and the fewest an id ever gets.
inline constexpr int record_id_code_length = 10;
inline constexpr int record_id_min_code = 5;

// A code of `letters` letters a-z (clamped to 1 .. 10): random letters in
// front of the tick's letters when there are more than seven, the tick's
// lowest letters (most significant first) otherwise. Every call takes the
// next tick. Safe from any thread.
QString record_id_code(int letters = record_id_code_length);

// The prefix followed by a code, at most `width` bytes in the program's code
// page (so at most `width` characters). The code has ten letters when the
// prefix leaves room for them, fewer down to five for a long prefix; a
// prefix longer than the width less five is cut (never inside a character).
// A width below five counts as five.
QString new_record_id(const QString& prefix, int width = record_id_width);

// "1" when the flag is set, else "0", then both texts, the program clock's
// date as eight digits and a string of at least seven random digits (numbers
// below 59 and below 9 in turn), cut to 25 bytes in the program's code page.
QString random_doc_id(bool flag, const QString& first, const QString& second);
