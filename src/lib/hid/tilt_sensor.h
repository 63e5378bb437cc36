// The driver of the computer's built-in motion sensor. It sends no messages: while it is open a thread polls
// it and keeps the last reading, which scripts ask for.
#pragma once

#include "lib/hid/hid_msg.h"

namespace murvo {

void TiltSensor_quit();
/// Looks for the sensor the first time.
int TiltSensor_count();
/// There is at most one sensor, number 0.
int TiltSensor_open(int num);
int TiltSensor_close(int num);
int TiltSensor_read(int num, int message_type, int which, HidMsg& message);
const char* TiltSensor_name(int num);

/// The pause between two readings, in microseconds and not negative.
int TiltSensor_setPollRate(int usec);
int TiltSensor_getPollRate();

}  // namespace murvo
