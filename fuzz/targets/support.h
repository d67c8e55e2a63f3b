#pragma once

// What the target bodies share: reporting findings, a scratch folder, the Qt application.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ws::fuzz {

// Hands a finding to the installed handler (fuzz_targets.h).
void Report(std::string_view target, std::string_view what);

// With WIRESCAPE_FUZZ_VERBOSE set, prints why an input went no further (refused by the reader,
// a save that was declined): how a seed file is checked to reach the deep end of a target.
void Note(std::string_view target, std::string_view what);

// A folder of this process for the files a target reads and writes, removed at exit.
const std::string& ScratchDir();
// Writes the input to name inside ScratchDir() and returns the path; empty when it cannot.
std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size);

// Creates the process's QApplication (offscreen platform unless one is chosen) when there is
// none yet: graphics items need one.
void EnsureApplication();

// JSON text with every negative-zero number ("-0") written as 0. The writer writes a negative
// zero as -0, which the reader takes for the integer 0: a reopened document holds 0 where the
// saved one held -0. The same number either way; comparisons go through this so that fuzzing
// goes past that difference (fuzz/pending/README.md) to find others.
std::string WithoutNegativeZero(std::string_view json);

// Where two texts first differ, with a little of each side, for a finding's message.
std::string FirstDifference(std::string_view a, std::string_view b);

}  // namespace ws::fuzz
