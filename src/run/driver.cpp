#include "run/driver.h"

#include <cstring>

#include "console/console.h"
#include "console/error_report.h"
#include "console/program_end.h"
#include "packet/leftovers.h"
#include "packet/packet_file.h"
#include "packet/per_file_run.h"
#include "platform/platform.h"
#include "platform/target.h"
#include "run/command_line.h"
#include "run/fatal_error.h"
#include "run/switch_table.h"
#include "text/case_map.h"
#include "text/idle.h"
#include "text/path_parts.h"
#include "time/serial.h"
#include "time/state_file.h"
#include "time/timestamp.h"

int32_t runStartTick = 0;

namespace {

// A file was not posted: the Linux program ends with its own code for that.
bool someFileNotPosted = false;
constexpr int kExitNotPosted = 2;

bool isHelpOption(const ShortText& word) { return word == "--help" || word == "-h" || word == "-?"; }

// Linux: --help, -h or -? anywhere, or --version, answers on standard output
// and ends the run with exit code 0, before the banner, as GNU programs do.
// A word that is the value of a switch given alone is no option.
void answerInfoOption() {
  bool help = false;
  bool version = false;
  for (int n = 1; n <= paramCount() && n <= kMaxParamCount; ++n) {
    ShortText word = paramStr(n);
    if (takesNextWord(word)) {
      ++n;
      continue;
    }
    help = help || isHelpOption(word);
    version = version || word == "--version";
  }
  if (help) {
    putUsageScreen();
  } else if (version) {
    consoleLine(releaseText());
  } else {
    return;
  }
  consoleFlush();
  endProgram(0);
}

// The state file's folder cannot be made or the file cannot be opened: on
// Linux standard error names it, its cause, and where the folder comes from.
[[noreturn]] void stateFileFailed(const PathText& path, int code) {
  ShortText cause = failureText(code);
  if (kBehaviours.userStateFolder)
    cause = cause + " (the state folder: $XDG_STATE_HOME/qlume, else ~/.local/state/qlume)";
  fatalError(makeText("Can't create tempfile"), path.chars, path.length, cause);
}

// A run that ends through a failed operation gives its packets their names
// and keeps the dates it handed out.
void cleanUpAfterFailure() {
  publishPackets(settings);
  saveStateAfterFailure();
}

// A run asked to stop (on Linux by SIGINT, SIGTERM or SIGHUP) ends as a failed
// one does, between files or once the file it was writing is taken back, with
// 128 + the signal as exit code.
void stopIfAsked() {
  int signal = stopSignal();
  if (signal == 0) return;
  cleanUpAfterFailure();
  consoleFlushUnchecked();
  endProgram(128 + signal);
}

// The tick count and the clock's Timestamp of one second. The clock is read
// again behind the tick (twice at most) until it shows the second it showed
// before: a tick of one second with the clock of the next would lower the
// seed by 18 and could give a run the seed of the one before it.
int32_t readTickAndClock(Timestamp* now) {
  constexpr int kTries = 3;
  *now = clockTimestamp();
  int32_t tick = tickCount();
  for (int i = 1; i < kTries; ++i) {
    Timestamp after = clockTimestamp();
    if (after == *now) break;
    *now = after;
    tick = tickCount();
  }
  return tick;
}

void startUp() {
  setFailureCleanup(cleanUpAfterFailure);
  setFileOpenMode(kStateFileMode);
  if (kTarget == Target::Dos && inOs2DosSession()) setWindowTitle();
  if (kBehaviours.infoOptions) answerInfoOption();
  consoleLine("");
  consoleLine(releaseText());
  // A console that cannot be written ends the run here, before the state file
  // is read or created: a batch file can trust a failure at the first line to
  // mean that nothing was posted.
  consoleFlush();
  if (paramCount() < 1) fatalError(makeText("Too few parameters"));
  // Beside the program, or on Linux in the user's state folder: an installed
  // program's folder is not the user's to write.
  if (!findStateFolder()) stateFileFailed(stateDir, stateFileFault);
  if (!readStateFile()) stateFileFailed(stateDir + kStateFileName, stateFileFault);
  seedRunClocks();
  parseCommandLine();
}

void postFile(const PathText& inputPath, const ShortText& foundName, InputSource source = InputSource::File) {
  lastIdleTick = tickCount();
  consoleStatus(kMarkDone);
  consolePut("Processing: ");
  consolePutName(shownName(foundName));
  consoleEndLine();
  // The per-file run ends its lines with the file's result mark.
  if (processFile(inputPath, settings.packetName, settings, source) == 0) someFileNotPosted = true;
  consoleStatus(kMarkDone);
  consoleLine("Done");
  consoleLine("");
}

// Linux: "-" posts standard input; the console and the reports call it so.
constexpr const char* kStandardInputName = "(standard input)";
// The system's words for a path longer than it takes, as Linux gives them.
constexpr const char* kNameTooLong = "File name too long";

bool isStandardInput(int index) { return kBehaviours.severalInputs && paramStr(index) == "-"; }

// Searches the input of parameter index: true with its first match, and for
// standard input; false when it names nothing that can be posted.
bool findInput(int index, PathText* mask, ShortText* foundName) {
  if (isStandardInput(index)) return true;
  if (paramTooLong(index)) return false;
  *mask = expandPath(paramPath(index));
  return findFirst(*mask, foundName);
}

// An input that names nothing to post, among inputs that do: a console line
// and its report; the run goes on and ends with the code for a file not posted.
void inputNotFound(int index) {
  bool tooLong = paramTooLong(index);
  PathText word = paramPath(index);
  consoleStatus(kMarkFailed);
  consolePut(tooLong ? "File name too long: " : "Can't find input file: ");
  consolePutName(shownName(word));
  consoleEndLine();
  consoleLine("");
  if (tooLong) {
    const char* whole = paramWhole(index);
    reportFailure(whole, static_cast<uint32_t>(std::strlen(whole)), makeText(kNameTooLong));
  } else {
    reportFailure(word, "no file matches");
  }
  someFileNotPosted = true;
}

// No input names anything to post: the run ends before it changed anything.
[[noreturn]] void noInputFound(int index) {
  if (paramTooLong(index)) {
    const char* whole = paramWhole(index);
    fatalError(makeText("Can't find input file"), whole, static_cast<uint32_t>(std::strlen(whole)),
               makeText(kNameTooLong));
  }
  PathText word = paramPath(index);
  fatalError(makeText("Can't find input file"), word.chars, word.length, makeText("no file matches"));
}

// Linux: a match whose path is longer than a path text holds is not posted,
// named whole, rather than cut into the path of another file.
bool matchTooLong(const PathText& directory, const ShortText& foundName) {
  if (!kBehaviours.longPathsRefused || directory.length + foundName.length <= kPathRoom) return false;
  char whole[kPathRoom + 255];
  std::memcpy(whole, directory.chars, directory.length);
  std::memcpy(whole + directory.length, foundName.chars, foundName.length);
  consoleStatus(kMarkFailed);
  consolePut("File name too long: ");
  consolePutName(shownName(foundName));
  consoleEndLine();
  consoleLine("");
  reportFailure(whole, static_cast<uint32_t>(directory.length + foundName.length), makeText(kNameTooLong));
  someFileNotPosted = true;
  return true;
}

// Posts every file the input of parameter index names, its first match found.
void postInput(int index, const PathText& mask, ShortText foundName) {
  if (isStandardInput(index)) {
    stopIfAsked();
    postFile(makePath(kStandardInputName), makeText(kStandardInputName), InputSource::StandardInput);
    return;
  }
  PathText directory = directoryPart(mask);
  do {
    stopIfAsked();
    if (!matchTooLong(directory, foundName)) postFile(directory + foundName, foundName);
  } while (findNext(&foundName));
}

// The elapsed run time in whole seconds, never negative.
int32_t elapsedSeconds() {
  int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(tickCount()) - static_cast<uint32_t>(runStartTick));
  // The DOS tick count starts again at midnight.
  if (elapsed < 0 && kTarget == Target::Dos) elapsed += kDosTicksPerDay;
  return elapsed < 0 ? 0 : elapsed / 18;
}

}  // namespace

// One clock reading, after the state file is read, seeds the run's elapsed
// time, the idle rhythm and the serials. A run whose dates lie ahead of the
// clock (the one before it ran in the same second, or the clock was set back)
// seeds further on, so that its MSGIDs differ from that run's; on Linux the
// run's mark (its user) sets the runs of two users apart as well.
void seedRunClocks() {
  Timestamp now = 0;
  int32_t tick = readTickAndClock(&now);
  runStartTick = tick;
  lastIdleTick = tick;
  serialState = serialSeed(tick, lastTimestamp, now) + runMark();
  spinnerCounter = 0;
}

void runProgram() {
  startUp();
  // Before the input files are searched: the platform keeps one search.
  putLeftoversBack(settings.packetDir);
  // Inputs that name nothing wait for one that does: a run with nothing at
  // all to post ends as a usage error, before it changed anything.
  int unmatched[255];
  int unmatchedCount = 0;
  bool found = false;
  for (int n = 0; n < settings.inputCount; ++n) {
    int index = settings.inputParams[n];
    ShortText foundName;
    if (!findInput(index, &settings.inputMask, &foundName)) {
      if (found) {
        inputNotFound(index);
      } else {
        unmatched[unmatchedCount++] = index;
      }
      continue;
    }
    if (!found) {
      for (int k = 0; k < unmatchedCount; ++k) inputNotFound(unmatched[k]);
      found = true;
    }
    postInput(index, settings.inputMask, foundName);
  }
  if (!found) noInputFound(unmatched[0]);
  stopIfAsked();

  // Every packet the run wrote gets its name: the run is done with them.
  publishPackets(settings);
  int32_t seconds = elapsedSeconds();
  // Written back before the last lines go out: posted messages stay counted
  // in the state file even when the console fails at the very end.
  writeStateFile();
  ShortText elapsed = elapsedText(seconds);
  consoleStatus(kMarkDone);
  consolePut("Time pass: ");
  consoleLine(makeText(elapsed.chars + 6, 8));
  consoleFlush();
  endProgram(kBehaviours.loudFailures && someFileNotPosted ? kExitNotPosted : 0);
}
