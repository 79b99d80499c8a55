// Message composition over a text held in memory: bytes of message text per
// second from composeMessage, the header, kludges, body lines and closing lines.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "fake_platform.h"
#include "packet/file_run.h"
#include "packet/message.h"
#include "packet/packet_records.h"
#include "run/command_line.h"
#include "sample_text.h"

namespace {

constexpr size_t kTextSize = 1 << 20;

void useSettings(int messageKb, bool netmail) {
  settings = RunSettings{};
  settings.areaTag = makeText(netmail ? "" : "BENCH.ECHO");
  settings.fromName = makeText("Q-Lume");
  settings.fromMsgIdAddress = makeText("2:5020/1.7");
  settings.fromAddress = makeText("2:5020/1.7");
  settings.toName = makeText(netmail ? "SysOp" : "All");
  settings.toAddress = makeText("2:5020/1");
  settings.packetDestination = settings.toAddress;
  settings.subject = makeText("Something");
  settings.origin = makeText("-=( Automatically posted message )=-");
  settings.messageSizeKb = static_cast<MessageSizeKb>(messageKb);
  settings.packetSizeBytes = 256 * 1024;
  settings.isNetmail = netmail;
}

void BM_ComposeMessage(benchmark::State& state, int messageKb, bool netmail) {
  useSettings(messageKb, netmail);
  fake.consoleCap = 0;  // what is measured is the composing, not a growing console
  putFakeFile("in.txt", typicalText(kTextSize));
  FileRun run;
  run.messageLimit = static_cast<uint32_t>(messageKb) * 1024 - kPacketHeaderSize;
  run.bufferSize = kBatchHead + run.messageLimit + kMessageBufferSlack;
  run.buffer = static_cast<char*>(std::malloc(run.bufferSize));
  openText(run.input, makeText("in.txt"));
  prepareHeaders(run, settings);
  int64_t bytes = 0;
  for (auto _ : state) {
    // The text starts over when used up; that is a small part of one message.
    if (textAtEnd(run.input)) {
      closeText(run.input);
      openText(run.input, makeText("in.txt"));
      run.partNumber = 0;
    }
    run.messageLength = kMessageHeaderSize;
    composeMessage(run, settings);
    bytes += run.bufferFill;
  }
  state.SetBytesProcessed(bytes);
  closeText(run.input);
  std::free(run.buffer);
  resetFakePlatform();
}

}  // namespace

BENCHMARK_CAPTURE(BM_ComposeMessage, echomail_8kB, 8, false);
BENCHMARK_CAPTURE(BM_ComposeMessage, echomail_60kB, 60, false);
BENCHMARK_CAPTURE(BM_ComposeMessage, netmail_8kB, 8, true);
