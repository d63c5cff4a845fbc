#pragma once

#include <QString>

// The program version has four parts (major.minor.release.build).
QString program_version();

// Compares two versions part by part as numbers; missing or non-numeric parts
// count as 0. Returns <0, 0 or >0.
int compare_versions(const QString& a, const QString& b);
