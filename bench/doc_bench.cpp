// Saving and loading a large document: 1,000 devices of 48 ports each and 2,000 links; and
// loading documents near and beyond the size caps. Run a filter at a time (--benchmark_filter=Save,
// =Load$, =LoadNearTheCaps or =LoadBeyondTheCaps) to read each one's peak memory; OpenHostile
// opens small files made to exhaust memory, each in a child process of its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "bench_support.h"
#include "doc/document.h"
#include "doc/zip_writer.h"
#include "json/diagram_codec.h"
#include "model/fs.h"
#include "model/id.h"

namespace {

std::shared_ptr<ws::Diagram> largeDiagram() {
  auto d = ws::NewDiagram(ws::NewID());
  std::vector<std::shared_ptr<ws::Device>> devices;
  for (int i = 0; i < 1000; ++i) {
    auto dev = std::make_shared<ws::Device>();
    dev->ID = ws::NewID();
    dev->TemplateID = "cisco-cbs350-48p-4g";
    dev->Icon = "device_icons/switch.png";
    dev->Hostname = "sw-" + std::to_string(i);
    dev->UUID = ws::NewID();
    dev->PosX = (i % 40) * 180.5;
    dev->PosY = (i / 40) * 140.25;
    auto& ports = ws::Ensure(dev->Ports);
    for (int p = 1; p <= 48; ++p) {
      auto port = std::make_shared<ws::Port>();
      port->ID = "gi1-0-" + std::to_string(p);
      port->TemplateID = port->ID;
      port->Name = "Gi1/0/" + std::to_string(p);
      port->Kind = "RJ45";
      port->Side = "bottom";
      port->Order = p;
      port->Speed = "1G";
      port->PoE = true;
      ports[port->ID] = port;
    }
    (*d->Devices)[dev->ID] = dev;
    devices.push_back(dev);
  }
  for (int i = 0; i < 2000; ++i) {
    auto link = std::make_shared<ws::Link>();
    link->ID = ws::NewID();
    const auto& a = devices[i % 1000];
    const auto& b = devices[(i * 7 + 1) % 1000];
    link->PortA = {a->ID, "gi1-0-" + std::to_string(i / 1000 * 2 + 1)};
    link->PortB = {b->ID, "gi1-0-" + std::to_string(i / 1000 * 2 + 2)};
    link->Kind = "copper";
    link->Label = "Gi1/0/1 -> Gi1/0/2";
    (*d->Links)[link->ID] = link;
  }
  return d;
}

std::string benchPath() { return ws::bench::TempPath("ws-bench", ".topox"); }

// Writes an archive with what `add` puts into it.
bool writeZip(const std::string& path, const std::function<bool(ws::ZipWriter&)>& add) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  ws::ZipWriter zip(out);
  const bool ok = add(zip) && zip.Finish().has_value();
  return std::fclose(out) == 0 && ok;
}

void setPeak(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void BM_Save(benchmark::State& state) {
  auto doc = ws::NewDocument(largeDiagram(), "0.1.0");
  const std::string path = benchPath();
  for (auto _ : state) {
    if (!ws::Save(path, doc.get())) state.SkipWithError("save failed");
  }
  setPeak(state);
  struct stat st {};
  stat(path.c_str(), &st);
  state.counters["file_KiB"] = static_cast<double>(st.st_size) / 1024.0;
  unlink(path.c_str());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  const std::string path = benchPath();
  {
    auto doc = ws::NewDocument(largeDiagram(), "0.1.0");
    if (!ws::Save(path, doc.get())) state.SkipWithError("save failed");
  }
  for (auto _ : state) {
    auto doc = ws::Load(path);
    if (!doc) state.SkipWithError(doc.error().text().c_str());
    benchmark::DoNotOptimize(doc);
  }
  setPeak(state);
  unlink(path.c_str());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Writes an archive of a manifest, optionally the large diagram, and `count` assets of
// `size` bytes, each mostly zeros after `random` random bytes. A child process writes it, so
// that making it does not count towards the loader's peak memory.
bool writeArchive(const std::string& path, bool diagram, int count, size_t size, size_t random) {
  return ws::bench::InChild([&] {
    return writeZip(path, [&](ws::ZipWriter& zip) {
      auto doc = ws::NewDocument(diagram ? largeDiagram() : ws::NewDiagram("d"), "0.1.0");
      bool ok = zip.Add("manifest.json", ws::EncodeManifest(doc->Manifest)).has_value();
      if (ok && diagram) {
        ok = zip.Add("diagram.json", *ws::json::EncodeDiagram(*doc->Diagram, true)).has_value();
      }
      std::mt19937 rng(1);
      std::string asset(size, '\0');
      for (int i = 0; ok && i < count; ++i) {
        for (size_t k = 0; k < random; ++k) asset[k] = static_cast<char>(rng());
        ok = zip.Add("assets/" + std::to_string(i) + ".bin", asset).has_value();
      }
      return ok;
    });
  });
}

void loadArchive(benchmark::State& state, bool written) {
  const std::string path = benchPath();
  if (!written) {
    state.SkipWithError("writing the archive failed");
    return;
  }
  bool loaded = false;
  for (auto _ : state) {
    auto doc = ws::Load(path);
    loaded = doc.has_value();
    benchmark::DoNotOptimize(doc);
  }
  setPeak(state);
  state.counters["loaded"] = loaded;
  struct stat st {};
  stat(path.c_str(), &st);
  state.counters["file_MB"] = static_cast<double>(st.st_size) / 1e6;
  unlink(path.c_str());
}

// The large diagram and 3,900 assets of 256 KiB: about 990 MiB inflated, just under the total
// cap, from a file of about 25 MB.
void BM_LoadNearTheCaps(benchmark::State& state) {
  loadArchive(state, writeArchive(benchPath(), true, 3900, 256 << 10, 5500));
}
BENCHMARK(BM_LoadNearTheCaps)->Unit(benchmark::kMillisecond)->Iterations(2);

// Six assets of 200 MiB of zeros: 1.2 GiB inflated from a file of about 1.2 MB, beyond the
// total cap.
void BM_LoadBeyondTheCaps(benchmark::State& state) {
  loadArchive(state, writeArchive(benchPath(), false, 6, 200 << 20, 0));
}
BENCHMARK(BM_LoadBeyondTheCaps)->Unit(benchmark::kMillisecond)->Iterations(2);

// Small files made to exhaust memory, each opened in a child process whose address space is held
// to 3 GiB so that a runaway load fails there instead of taking the machine. The counters give
// the child's peak memory and how the load ended: loaded, refused with an error (the label), or
// killed by a signal (an abort on bad_alloc, say).
struct HostileFile {
  const char* name;
  std::function<std::string()> diagram;  // "" for none
  std::function<std::string()> manifest;
  int overlapping;  // entries that all point at one stream of 255 MiB of zeros
};

std::string repeated(const std::string& head, const std::string& item, const std::string& last,
                     size_t bytes) {
  std::string s = head;
  s.reserve(bytes + 64);
  while (s.size() < bytes) s += item;
  return s + last;
}

std::string emptyDevices(size_t bytes) {
  std::string s = R"({"devices":{)";
  for (int i = 0; s.size() < bytes; ++i) s += "\"" + std::to_string(i) + "\":{},";
  return s + R"("last":{}}})";
}

std::string manifestV1() { return R"({"format_version":1,"app_version":"x"})"; }

uint32_t get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
void put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
void put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xff);
  b[at + 1] = static_cast<char>(v >> 8);
}

// Clones the last central record of the archive at path under other names of the same length,
// so that `overlapping` entries in all point at the same data.
bool cloneLastEntry(const std::string& path, int overlapping) {
  auto read = ws::ReadWholeFile(path);
  if (!read) return false;
  std::string& b = *read;
  const size_t end = b.size() - 22;
  const size_t cd = get32(b, end + 16);
  const size_t count = static_cast<uint16_t>(b[end + 10] & 0xff) | (b[end + 11] & 0xff) << 8;
  size_t last = cd;
  for (size_t i = 0; i + 1 < count; ++i) last += 46 + (get32(b, last + 28) & 0xffff);
  const std::string record = b.substr(last, end - last);
  std::string extra;
  for (int i = 1; i < overlapping; ++i) {
    std::string clone = record;
    clone.replace(46 + 7, 2, (i < 10 ? "0" : "") + std::to_string(i));
    extra += clone;
  }
  std::string tailRecord = b.substr(end);
  put16(tailRecord, 8, static_cast<uint16_t>(count + overlapping - 1));
  put16(tailRecord, 10, static_cast<uint16_t>(count + overlapping - 1));
  put32(tailRecord, 12, static_cast<uint32_t>(end - cd + extra.size()));
  std::ofstream out(path, std::ios::binary);
  out << b.substr(0, end) << extra << tailRecord;
  return static_cast<bool>(out.flush());
}

// Writes the archive; with overlapping entries the last central record is cloned.
bool writeHostile(const std::string& path, const HostileFile& h) {
  return ws::bench::InChild([&] {
    const bool written = writeZip(path, [&](ws::ZipWriter& zip) {
      bool ok = zip.Add("manifest.json", h.manifest()).has_value();
      const std::string diagram = h.diagram();
      if (ok && !diagram.empty()) ok = zip.Add("diagram.json", diagram).has_value();
      if (ok && h.overlapping > 0)
        ok = zip.Add("assets/00", std::string(255u << 20, '\0')).has_value();
      return ok;
    });
    return written && (h.overlapping <= 1 || cloneLastEntry(path, h.overlapping));
  });
}

const HostileFile kHostile[] = {
    {"4 overlapping 255 MiB assets", [] { return std::string("{}"); }, manifestV1, 4},
    {"17 overlapping 255 MiB assets", [] { return std::string("{}"); }, manifestV1, 17},
    {"250 MB of {} under an unknown key",
     [] { return repeated(R"({"x":[)", "{},", "{}]}", 250'000'000); }, manifestV1, 0},
    {"250 MB of 0 under an unknown key",
     [] { return repeated(R"({"x":[)", "0,", "0]}", 250'000'000); }, manifestV1, 0},
    {"250 MB of empty devices", [] { return emptyDevices(250'000'000); }, manifestV1, 0},
    {"250 MB of {} in the manifest", [] { return std::string("{}"); },
     [] { return repeated(R"({"format_version":1,"x":[)", "{},", "{}]}", 250'000'000); }, 0},
    // The most both caps let through together: three quarters of the total in assets and
    // empty devices just within the decoding allowance.
    {"3 overlapping 255 MiB assets and 10 MB of empty devices",
     [] { return emptyDevices(10'000'000); }, manifestV1, 3},
};

void BM_OpenHostile(benchmark::State& state) {
  const HostileFile& h = kHostile[state.range(0)];
  const std::string path = benchPath();
  if (!writeHostile(path, h)) return state.SkipWithError("writing the archive failed");
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return state.SkipWithError("pipe failed");
  rusage ru{};
  int status = 0;
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid < 0) {
      state.SkipWithError("fork failed");
      break;
    }
    if (pid == 0) {
      close(pipeFds[0]);
      rlimit limit{3ull << 30, 3ull << 30};
      setrlimit(RLIMIT_AS, &limit);
      auto doc = ws::Load(path);
      const std::string text = doc ? "loaded" : doc.error().text();
      if (write(pipeFds[1], text.data(), text.size()) < 0) _exit(2);
      _exit(0);
    }
    wait4(pid, &status, 0, &ru);
  }
  close(pipeFds[1]);
  char buf[256] = {};
  const ssize_t n = read(pipeFds[0], buf, sizeof buf - 1);
  close(pipeFds[0]);
  state.SetLabel(std::string(h.name) + ": " +
                 (WIFSIGNALED(status) ? "killed by " + std::string(strsignal(WTERMSIG(status)))
                                      : std::string(buf, n > 0 ? static_cast<size_t>(n) : 0)));
  state.counters["child_peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  struct stat st {};
  stat(path.c_str(), &st);
  state.counters["file_MB"] = static_cast<double>(st.st_size) / 1e6;
  unlink(path.c_str());
}
BENCHMARK(BM_OpenHostile)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
