#include "text/scan.h"

#include "platform/platform.h"
#include "text/idle.h"

void skipDelimiters(const ShortText& text, int& pos, const CharSet& delimiters) {
  while (pos <= text.length && contains(delimiters, byteAt(text, pos))) ++pos;
}

ShortText scanToken(const ShortText& text, int& pos, const CharSet& delimiters) {
  if (contains(delimiters, ' ') || contains(delimiters, '\t')) skipDelimiters(text, pos, delimiters);
  int start = pos;
  while (pos <= text.length && !contains(delimiters, byteAt(text, pos))) ++pos;
  ShortText token = start <= text.length ? makeText(text.chars + start - 1, pos - start) : ShortText{};
  if (pos <= text.length) ++pos;  // exactly one delimiter is consumed
  idleIfDue();
  return token;
}

ShortText readQuotedToken(ShortText& paramText, int& paramIndex, int& pos) {
  paramText = ShortText{};
  ++pos;
  int k = paramIndex;
  ShortText p;
  for (;;) {
    p = paramStr(k);
    int start = pos;
    ShortText piece = scanToken(p, pos, kQuoteDelimiters);
    appendText(paramText, piece);
    // Closed only when the scan stopped on a quote of p, not when it ran to the
    // end of p (even if p ends with the opening quote).
    if (start + piece.length <= p.length) break;
    appendChar(paramText, ' ');
    // Parameters past the last one looked at are not, as in the switch walk.
    if (k >= paramCount() || k >= kMaxParamCount) break;
    ++k;
    pos = 1;
  }
  ShortText value = paramText;
  appendText(paramText, scanToken(p, pos, kBlankDelimiters));
  pos = value.length + 2;
  paramIndex = k;
  return value;
}
