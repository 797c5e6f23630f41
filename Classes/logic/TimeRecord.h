#pragma once

#include <sys/time.h>

#include <cstdint>

// Timing of slow steps in the log: start_record stamps a record, each end_record logs the time
// since the last stamp and stamps again, so successive calls time successive steps.
void start_record(timeval* record);
void end_record(timeval* record, const char* label);

// Microseconds from `from` to `to`, truncated; negative when `to` is earlier.
int64_t elapsedMicroseconds(const timeval& from, const timeval& to);
