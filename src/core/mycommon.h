#pragma once

// Common routines of the program.

#include <QList>
#include <QString>

#include <optional>

class IniFile;

// The password scramblers share one table of 18 key words, one per character
// position; positions past the 18th take the table again from its start. The
// table is a setting ("scramble_key" in section KESTROVA of kestrova.ini:
// 18 whole numbers from 0 to 65535, separated by commas) because every
// workstation and the server's user table must agree on it; without the
// setting the program's own values serve.
QList<quint16> default_scramble_key();
QList<quint16> scramble_key();
void set_scramble_key(const QList<quint16>& key);
// Parses the setting; nothing when it is not exactly 18 valid words.
std::optional<QList<quint16>> parse_scramble_key(const QString& text);
// Takes the key from a settings file, falling back to the defaults.
void load_scramble_key(const IniFile& ini);

// Reversible form of the database password kept in settings files: two
// letters per byte of the text in the program's code page (Big5).
QString scramble_ini_password(const QString& plain);
QString unscramble_ini_password(const QString& scrambled);
// One-way form of a user's password, as upper-case hexadecimal digits; this is
// what the login sends and what the server hashes and stores.
QString scramble_login_password(const QString& plain);
