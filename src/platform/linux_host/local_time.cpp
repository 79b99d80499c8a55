#include "platform/linux_host/local_time.h"

const tm& localTimeAt(time_t second) {
  static time_t known = -1;
  static tm local{};
  if (second != known) {
    localtime_r(&second, &local);
    known = second;
  }
  return local;
}

const tm& localTimeNow(timespec* now) {
  timespec reading{};
  clock_gettime(CLOCK_REALTIME, &reading);
  if (now != nullptr) *now = reading;
  return localTimeAt(reading.tv_sec);
}
