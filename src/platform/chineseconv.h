#pragma once

// Traditional/Simplified Chinese conversion (the Parts' "Bigtogb.Big2GB"),
// through OpenCC's s2t.json and t2s.json. One converter per thread and
// direction, opened on first use and kept; OpenCC's converters are not
// shared between threads. A converter that cannot be opened (OpenCC or its
// data missing) is the Parts' "not installed" case: the call answers false
// with the reason, never crashes, and a later call tries again.

#include <QString>

namespace chinese_conv {

enum class Direction {
    to_traditional,  // "gbtobig": Simplified to Traditional (s2t)
    to_simplified,   // "bigtogb": Traditional to Simplified (t2s)
};

// Converts `text` into `out`; false (out untouched) with the reason in
// `error` when no converter could be opened or the conversion failed.
bool convert(const QString& text, Direction direction, QString* out, QString* error = nullptr);

// Whether this thread has, or can open, a converter for the direction.
bool available(Direction direction, QString* error = nullptr);

// The configuration files are looked up by these names (OpenCC's data
// folder, or a path). Tests point them at a missing file to see the
// "not installed" case; "" restores the default. Applies to converters
// opened afterwards.
void set_config_override(Direction direction, const QString& config);

}  // namespace chinese_conv
