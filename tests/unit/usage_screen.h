#pragma once
// The console of a run that ends in a user error, as the unit tests' program
// (C:\QLUME\QLUME.EXE, see fake_platform.cpp) shows it.
#include <string>

/// The error line with message, then the usage screen.
inline std::string errorScreen(const std::string& message) {
  return "[\xFB] Error: " + message +
         "\r\n"
         "Usage: QLUME.EXE Text.Txt [Packet.Pkt] [<Switches>]\r\n"
         "Switches:\r\n"
         " -A[<areatag or 'netmail'>][,<packet directory>]\r\n"
         " -F[<'From' name>],<'From' MsgId>[,<'From' address>]\r\n"
         " -T[<'To' name>],<'To' address>[,<Packet destinaton>]\r\n"
         " -S[<Message subject>]\r\n"
         " -O[<Message origin>]\r\n"
         " -M[<Message size (kB)>][,<Packet size (kB)>]\r\n";
}
