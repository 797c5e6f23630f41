/*
 * Measures elapsed wall-clock time between two gettimeofday stamps and logs it in microseconds.
 */
#include "Classes/logic/TimeRecord.h"

#include <cinttypes>

#include "engine/base/Log.h"

void start_record(timeval* record) {
    if (!record) return;
    gettimeofday(record, nullptr);
}

int64_t elapsedMicroseconds(const timeval& from, const timeval& to) {
    // The microsecond difference may be negative: from 2.9 s to 3.1 s gives 1 - 0.8 = 0.2 s.
    double seconds = static_cast<double>(to.tv_sec - from.tv_sec) +
                     static_cast<double>(to.tv_usec - from.tv_usec) * 0.000001;
    return static_cast<int64_t>(seconds * 1000000.0);
}

void end_record(timeval* record, const char* label) {
    if (!record) return;
    timeval now;
    gettimeofday(&now, nullptr);
    // int64_t is not long everywhere (32-bit ARM), so the modifier comes from <cinttypes>.
    engine::log("%s: %" PRId64 " usec", label ? label : "", elapsedMicroseconds(*record, now));
    *record = now;
}
