// The seconds clock the structure learners compare with their time limits;
// replaceable so that a caller can drive the limits (null means TimeNow).
#pragma once

#include <ctime>

using ZUN_learningClock = std::time_t (*)();
