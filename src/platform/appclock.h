#pragma once

#include <QDateTime>
#include <QtGlobal>

// The program clock. Everything asks app_now() instead of the system time:
// the workstation's clock is not ours to set, so the difference to the
// server's clock is kept as an offset. Safe to call from any thread.

// Local current date-time plus the server offset; a frozen clock returns the
// frozen value unchanged (the offset is not added).
QDateTime app_now();
// The same as milliseconds since the epoch, without the local-time
// conversions of a QDateTime.
qint64 app_now_msecs();

void set_app_clock_offset_ms(qint64 offset_ms);
qint64 app_clock_offset_ms();

// For tests: stop the clock at `at` until unfreeze_app_clock().
void freeze_app_clock(const QDateTime& at);
void unfreeze_app_clock();
