#!/usr/bin/env bash
# Builds the libFuzzer programs (clang, with the address and undefined-behaviour sanitizers) in
# build/fuzz and runs one of them for a while, then prints what the run found:
#   scripts/fuzz.sh document|templates|json|neighbours SECONDS [more libFuzzer options]
# New inputs go to build/fuzz/corpus/TARGET (the seeds in fuzz/corpus/TARGET are only read);
# inputs that crash, time out or run out of memory go to build/fuzz/findings/TARGET/. The run
# goes on past a finding (libFuzzer's fork mode), so one known fault does not end it; pass
# -fork=0 to stop at the first.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh document|templates|json|neighbours SECONDS [libFuzzer options]" >&2
  exit 2
}
(($# >= 2)) || usage
target=$1
seconds=$2
shift 2
case "$target" in
  document) max_len=262144 ;;  # archives: room for entries that inflate far beyond their size
  templates | json | neighbours) max_len=65536 ;;
  *) usage ;;
esac
[[ "$seconds" =~ ^[0-9]+$ ]] || usage

# libstdc++ 12 offers std::expected only to compilers that claim the C++20 concepts level
# (__cpp_concepts 202002), which Debian 12's clang 14 and 16 do not; its clang 19 does.
# libclang-rt brings libFuzzer and the sanitizer runtimes.
scripts/deps.sh clang-19 libclang-rt-19-dev

build=build/fuzz
# -O1 with assertions on: findings should stop where the fault is, with a readable stack.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DWIRESCAPE_FUZZ=ON -DWIRESCAPE_TESTS=OFF \
  -DWIRESCAPE_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "fuzz_$target"

corpus=$build/corpus/$target
findings=$build/findings/$target
log=$build/logs/$target.log
mkdir -p "$corpus" "$findings" "$(dirname "$log")" "$build/tmp"
dict=()
[ -f "fuzz/dict/$target.dict" ] && dict=("-dict=fuzz/dict/$target.dict")

echo "Fuzzing $target for ${seconds}s (log: $log)"
status=0
# The scratch files of each input live in build/fuzz/tmp, not in the system's temporary folder.
TMPDIR=$PWD/$build/tmp QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp} \
  ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true) \
  "$build/fuzz/fuzz_$target" "$corpus" "fuzz/corpus/$target" \
  -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=10 \
  -max_len="$max_len" -artifact_prefix="$findings/" -print_final_stats=1 "${dict[@]}" \
  -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 "$@" \
  >"$log" 2>&1 || status=$?

echo "--- summary ($target, ${seconds}s, exit status $status)"
# The last progress line: executions, coverage (cov: edges, ft: features), corpus size and,
# in fork mode, the oom/timeout/crash counts.
grep -E '^#[0-9]+' "$log" | tail -n 1 || true
grep -E '^stat::' "$log" || true
# What went wrong, each kind once with its count.
grep -E '^(==[0-9]+== ?ERROR|SUMMARY:|fuzz finding|ALARM)' "$log" | sed -E 's/^==[0-9]+==/==/' |
  sort | uniq -c | sort -rn | head -n 20 || true
echo "inputs kept: $(find "$corpus" -type f | wc -l) in $corpus"
if [ -n "$(ls -A "$findings")" ]; then
  echo "findings in $findings:"
  ls -l "$findings"
fi
exit "$status"
