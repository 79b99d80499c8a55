// The line reader over a text held in memory: bytes per second through
// readTextLines one line at a time (a room of one byte), and as the one pass
// that fills a message body with lines, for the kinds of line ends and lengths
// that come in: long lines broken into pieces, and lines so short that their
// ends are most of the work.
#include <benchmark/benchmark.h>

#include "fake_platform.h"
#include "sample_text.h"
#include "text/text_file.h"

namespace {

constexpr size_t kTextSize = 1 << 20;
constexpr uint32_t kBodyRoom = 8 * 1024;  // a message of the default size

void BM_ReadLineByLine(benchmark::State& state, std::string (*sample)(size_t)) {
  const std::string text = sample(kTextSize);
  putFakeFile("in.txt", text);
  static char line[1 + kTextLinesSlack];
  for (auto _ : state) {
    TextFile file;
    openText(file, makeText("in.txt"));
    while (!textAtEnd(file)) benchmark::DoNotOptimize(readTextLines(file, line, 1));
    closeText(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  resetFakePlatform();
}

void BM_ReadTextLines(benchmark::State& state, std::string (*sample)(size_t)) {
  const std::string text = sample(kTextSize);
  putFakeFile("in.txt", text);
  static char body[kBodyRoom + kTextLinesSlack];
  for (auto _ : state) {
    TextFile file;
    openText(file, makeText("in.txt"));
    while (!textAtEnd(file)) benchmark::DoNotOptimize(readTextLines(file, body, kBodyRoom));
    closeText(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  resetFakePlatform();
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReadLineByLine, typical_lines, typicalText);
BENCHMARK_CAPTURE(BM_ReadLineByLine, long_lines, longLineText);
BENCHMARK_CAPTURE(BM_ReadLineByLine, lf_only, unixText);
BENCHMARK_CAPTURE(BM_ReadTextLines, typical_lines, typicalText);
BENCHMARK_CAPTURE(BM_ReadTextLines, long_lines, longLineText);
BENCHMARK_CAPTURE(BM_ReadTextLines, lf_only, unixText);
BENCHMARK_CAPTURE(BM_ReadTextLines, paragraphs_in_pieces, paragraphText);
BENCHMARK_CAPTURE(BM_ReadTextLines, short_lines, shortLineText);
