#pragma once

// The sub-numbers (子單號碼) of a multi-piece waybill: the waybill number is
// the first piece, so a waybill of n pieces carries n - 1 of them. They are
// kept in the receiving row's `connote` as ";A1;A2;" - ";" alone for none.
// The rules here are those of the sub-numbers dialog (s_address_childdlg.h),
// apart from its widgets.

#include <QString>
#include <QStringList>

namespace childjobno {

inline const QString rule_type = QStringLiteral("CHILDJOBNO");

// The list a `connote` holds: split at ";", each part trimmed, empty parts
// skipped.
QStringList split_connote(const QString& connote);
// ";" and every sub-number followed by ";".
QString join_connote(const QStringList& numbers);

// A typed piece count: trimmed; empty, not a number, 0 or below gives 1.
int piece_count(const QString& text);

enum class Entry {
    Empty,        // nothing typed: nothing happens
    NotTheRule,   // fails the CHILDJOBNO format rule
    Duplicate,    // already listed (without regard to case)
    Added,        // listed; more are needed
    AddedLast,    // listed; it was the last one needed: save at once
    TooMany,      // the list is already full
};

// Enter in the sub-number field with `numbers` listed for `pieces` pieces.
// `typed` is trimmed; an accepted number is appended to `numbers`.
// A ";" inside a number is refused as not the rule: it would split into two
// numbers the next time the row's text is read.
Entry enter(QStringList& numbers, const QString& typed, int pieces);

enum class Count { Right, TooMany, TooFew };
// Whether `listed` sub-numbers are what a waybill of `pieces` needs.
Count check_count(qsizetype listed, int pieces);

}  // namespace childjobno
