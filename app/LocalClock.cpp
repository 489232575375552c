/*
 * Splits one reading of the log clock into a QTime, so all four parts belong to the same instant.
 */
#include "app/LocalClock.h"

#include "logging/TimeStamp.h"

QTime LocalClockNow() {
    const TTimeParts now = DecodeTimeStamp(NowTimeStamp());
    return {now.Hour, now.Minute, now.Second, now.Millisecond};
}
