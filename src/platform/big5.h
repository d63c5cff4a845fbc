#pragma once

#include <QByteArray>
#include <QString>

// Big5 (code page 950) for texts shared with devices and for every byte limit.
// A character that Big5 cannot hold is written as "?" but counts as two bytes,
// so a limit checked with big5_length() still holds if the text is later
// stored by a system that does know the character.

// Encodes; each character outside Big5 becomes one "?".
QByteArray to_big5(const QString& text);

// Decodes; bytes that are not Big5 become U+FFFD (a lead byte cut off at the
// end included).
QString from_big5(const QByteArray& raw);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut off at the end.
bool is_valid_utf8(const QByteArray& raw);

// Bytes the text takes in Big5: ASCII 1, a double-byte character 2, a
// character outside Big5 2.
int big5_length(const QString& text);

// The longest prefix whose big5_length() is at most max_bytes; never splits a
// character or a surrogate pair.
QString big5_left(const QString& text, int max_bytes);

// Cuts raw Big5 bytes to at most max_bytes without splitting a double-byte
// character (a lead byte 0x81-0xFE always takes the next byte with it).
QByteArray big5_left_bytes(const QByteArray& raw, int max_bytes);
