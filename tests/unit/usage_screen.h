#pragma once
// The console of a run that ends in a user error, as the unit tests' program
// (the fake's parameter 0, see fake_platform.cpp) shows it.
#include <string>

#include "platform/target.h"
#include "target_answers.h"

/// The error line with message, then the usage screen.
inline std::string errorScreen(const std::string& message) {
  return onConsole(
      "[\xFB] Error: " + message + "\r\nUsage: " + targetAnswers().program +
      (kBehaviours.severalInputs ? " Text.Txt [Text.Txt ...] [-]" : " Text.Txt") +
      " [Packet.Pkt] [<Switches>]\r\n"
      "Switches:\r\n"
      " -A[<areatag or 'netmail'>][,<packet directory>]\r\n"
      " -F[<'From' name>],<'From' MsgId>[,<'From' address>]\r\n"
      " -T[<'To' name>],<'To' address>[,<Packet destinaton>]\r\n"
      " -S[<Message subject>]\r\n"
      " -O[<Message origin>]\r\n"
      " -M[<Message size (kB)>][,<Packet size (kB)>]\r\n" +
      (kBehaviours.charsetKludge ? " -C<Charset of the text (CP866, CP437, LATIN-1, UTF-8 ...)>\r\n" : ""));
}
