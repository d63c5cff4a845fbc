#pragma once

#include <QString>

// The application folder and the paths below it.
//
// The program names its files the way they were named on Windows
// ("\datas\kestrova.db", "\report_kestrova\C_Earning_Cheque_ZJK.frf"): a
// leading backslash, backslashes between components and any mix of case.
// These helpers turn such a path into a real one below a folder, finding each
// existing component without regard to case. A "." or ".." component makes
// the path invalid (an empty result), so a path built from data can never
// leave the folder.

// The application folder: the process's current directory when it started
// (not the executable's folder), unless set_app_dir() changed it.
QString app_dir();
void set_app_dir(const QString& dir);

// Resolves `rel` below `base_dir`. Each component that exists is taken with
// its spelling on disk (the exact spelling wins when several entries match,
// otherwise the first match in sorted order; components that lead to further
// components only match folders). From the first missing component on, the
// given spelling is kept. Forward slashes are accepted too. Creates nothing.
// Returns an empty string for "." / ".." components or a NUL character.
QString resolve_path_nocase(const QString& base_dir, const QString& rel);

// resolve_path_nocase() below app_dir().
QString app_path(const QString& rel);

// Like app_path(), but missing folders on the way (every component except the
// last) are created with the given spelling. Empty when a folder cannot be
// created, when the path is invalid or when it names no file.
QString app_path_for_write(const QString& rel);
