#include "platform/dos_standin/dos_services.h"
#include "platform/dos_standin/int21_groups.h"

void failCall(Registers& r, uint16_t error) {
  r.carry = true;
  r.ax = error;
}

uint16_t dosErrorOf(HostError error) {
  switch (error) {
    case HostError::FileNotFound:
      return kDosFileNotFound;
    case HostError::PathNotFound:
      return kDosPathNotFound;
    case HostError::AccessDenied:
      return kDosAccessDenied;
    case HostError::TooManyOpen:
      return kDosTooManyOpenFiles;
    case HostError::InvalidHandle:
      return kDosInvalidHandle;
    case HostError::NoMoreFiles:
      return kDosNoMoreFiles;
    // DOS knows no pipe that can close: a device that takes no more is its write fault.
    case HostError::BrokenPipe:
      return kDosWriteFault;
    case HostError::FileExists:
      return kDosFileExists;
    case HostError::SharingViolation:
      return kDosSharingViolation;
    default:
      return kDosGeneralFailure;
  }
}

bool finishCall(Registers& r, HostError error) {
  r.carry = false;
  if (error == HostError::None) return true;
  failCall(r, dosErrorOf(error));
  return false;
}

void int21(Registers& r) {
  r.carry = false;
  if (fileFunction(r) || searchFunction(r) || systemFunction(r)) return;
  failCall(r, kDosInvalidFunction);
}
