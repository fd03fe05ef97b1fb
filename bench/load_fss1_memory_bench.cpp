// Peak memory of `fssreg-cli load-fss1`: a file of 50,000 cases of insured
// persons, and two hostile files of 200 MB, a surname of 200 million letters
// and 26 million empty cases whose file breaks off before its end. The
// command runs as a child process with its address space limited to 8 GB;
// its peak resident memory is what /usr/bin/time reports; the label shows the
// first line the command printed.
// FSSREG_CLI names the program to measure (another build's, to compare);
// the default is this build's.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "LoadFss1Setup.h"
#include "util/CodePage.h"

extern char** environ;

namespace fssreg {
namespace {

constexpr int kRegisterPersons = 100000;
constexpr int kCases = 50000;
constexpr size_t kHostileBytes = 200u << 20;
constexpr uint64_t kAddressSpace = uint64_t{8} << 30;

struct Setup : bench::LoadFss1Setup {
  Setup() : LoadFss1Setup(kRegisterPersons) {
    cases = test::WriteFssXml(home.File("9900_20130301.xml"), Cases(kCases));
    surname =
        WriteHostile("9900_20130302.xml", "<FSS><SLUCH><FAM>", Utf8ToCp1251("ж"), "</FAM></SLUCH></FSS>");
    emptyCases = WriteHostile("9900_20130303.xml", "<FSS>", "<SLUCH/>", "");
  }

  // The XML declaration, `open`, `repeated` until the file holds 200 MB, then `close`.
  std::string WriteHostile(const char* name, const std::string& open, const std::string& repeated,
                           const std::string& close) {
    const std::string path = home.File(name);
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" << open;
    std::string block;
    while (block.size() < (1u << 20)) block += repeated;
    for (size_t written = 0; written < kHostileBytes; written += block.size()) out << block;
    out << close;
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
  }

  std::string cases, surname, emptyCases;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

std::string Cli() {
  const char* named = std::getenv("FSSREG_CLI");
  return named ? named : (test::BinDir() / "fssreg-cli").string();
}

struct ChildRun {
  int exitCode = -1;
  double peakMb = 0;
  double seconds = 0;
  std::string firstLine;  // of what the command printed
};

// Runs the command on `file` with a fresh register, its address space limited,
// under /usr/bin/time, whose own child is the command: a process forked from
// this big one would report this one's peak too.
ChildRun RunLoad(Setup& setup, const std::string& file) {
  setup.FreshRegister();
  const std::string peakFile = setup.home.File("peak.txt");
  const std::string outputFile = setup.home.File("output.txt");
  const std::string script = "ulimit -v " + std::to_string(kAddressSpace / 1024) +
                             " && exec /usr/bin/time -f %M -o \"$0\" \"$1\" --home \"$2\" load-fss1 \"$3\" "
                             "> \"$4\" 2>&1";
  std::vector<std::string> args = {"/bin/sh", "-c",      script, peakFile, Cli(), setup.home.Path().string(),
                                   file,      outputFile};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const test::BenchClock::time_point start = test::BenchClock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start /bin/sh");
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("lost the child");
  ChildRun run;
  run.seconds = test::SecondsSince(start);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The last line of time's report is the peak in kilobytes (a line naming a
  // signal that ended the command may come before it).
  std::ifstream peak(peakFile);
  for (std::string line; std::getline(peak, line);)
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
      run.peakMb = std::stod(line) / 1024;
  std::ifstream output(outputFile);
  std::getline(output, run.firstLine);
  run.firstLine = CharPrefix(run.firstLine, 80);
  return run;
}

void Measure(benchmark::State& state, std::string Setup::*file) {
  Setup& setup = Shared();
  for (auto _ : state) {
    const ChildRun run = RunLoad(setup, setup.*file);
    state.SetIterationTime(run.seconds);
    state.counters["peak_rss_MB"] = run.peakMb;
    state.counters["exit_code"] = run.exitCode;
    state.SetLabel(run.firstLine);
  }
}

void BM_PeakMemory_50000Cases(benchmark::State& state) { Measure(state, &Setup::cases); }
void BM_PeakMemory_200MbSurname(benchmark::State& state) { Measure(state, &Setup::surname); }
void BM_PeakMemory_200MbEmptyCasesCutShort(benchmark::State& state) { Measure(state, &Setup::emptyCases); }

}  // namespace
}  // namespace fssreg

BENCHMARK(fssreg::BM_PeakMemory_50000Cases)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(fssreg::BM_PeakMemory_200MbSurname)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(fssreg::BM_PeakMemory_200MbEmptyCasesCutShort)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
