#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# then builds the libFuzzer targets in fuzz/ and runs each for FUZZ_SECONDS (default 30) from a
# copy of its seed corpus. Crashes land in build-fuzz/crashes/<name>/. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh

fuzz_seconds="${FUZZ_SECONDS:-30}"
jobs="$(nproc)"

panelsnap_install_deps clang
# libFuzzer's runtime is a separate package on some Debian releases.
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$probe_dir/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" 2>/dev/null; then
  clang_major="$(clang++ -dumpversion | cut -d. -f1)"
  panelsnap_install_deps "libclang-rt-${clang_major}-dev"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
san_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -g"

echo "== sanitizer build (build-asan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$san_flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan -- -j"$jobs"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

echo "== tests under the sanitizers"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== fuzz build (build-fuzz)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="-O1" -DPANELSNAP_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzz_all -- -j"$jobs"

failed=()
for src in fuzz/fuzz_*.cpp; do
  name="$(basename "$src" .cpp)"
  name="${name#fuzz_}"
  work="build-fuzz/corpus/$name"
  crashes="build-fuzz/crashes/$name"
  rm -rf "$work"
  mkdir -p "$work" "$crashes"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  echo "== fuzz $name for ${fuzz_seconds}s"
  if ! "build-fuzz/fuzz/fuzz_$name" "$work" "${dict[@]}" -max_total_time="$fuzz_seconds" \
    -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
    >"build-fuzz/$name.log" 2>&1; then
    tail -n 40 "build-fuzz/$name.log"
    failed+=("$name")
  else
    grep -E '^stat::number_of_executed_units' "build-fuzz/$name.log" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found crashes in: ${failed[*]} (inputs in build-fuzz/crashes/)"
  exit 1
fi
echo "Sanitizer tests and fuzzing passed."
