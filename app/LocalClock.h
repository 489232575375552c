#pragma once
// The time of day the screen shows beside the readings (status bar clock,
// trend graph labels): the logs' clock, which reads the time zone once and
// not again at every call as QTime::currentTime does (a lookup of the zone
// file each time, which an idle refresh paid for three times).

#include <QTime>

[[nodiscard]] QTime LocalClockNow();
