#pragma once

// The main of benchmarks whose subjects are graphics items: those need a QApplication, which
// Google Benchmark's own main does not make. Offscreen unless a platform is asked for.

#include <benchmark/benchmark.h>

#include <QApplication>

namespace ws::bench {

inline int RunQtBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace ws::bench
