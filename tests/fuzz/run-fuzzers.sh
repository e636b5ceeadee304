#!/usr/bin/env bash
# Builds the recovery journal's fuzz targets with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for SECONDS (default 60).
# Usage: tests/fuzz/run-fuzzers.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
out=$(realpath -m "${2:-build/fuzz}")
mkdir -p "$out"
sources=(document/journal/*.cpp toolkit/crc32c.cpp toolkit/text_edits.cpp toolkit/failure.cpp toolkit/file_identity.cpp toolkit/folders.cpp)
flags=(-std=c++20 -O1 -g -I. -DTEMBRA_VERSION=\"fuzz\" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
for target in journal_reader_fuzzer edit_round_trip_fuzzer; do
    clang++ "${flags[@]}" "tests/fuzz/$target.cpp" "${sources[@]}" -o "$out/$target"
done
printf '"TBJRNL01"\n"H"\n"E"\n"B"\n"R"\n"S"\n' > "$out/journal.dict"
mkdir -p "$out/reader-corpus" "$out/edits-corpus" "$out/reader-seeds"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
# The round trips first: their whole journals (a CRC in every record) are where the
# reader's fuzzing starts from.
echo "== edits kept in a journal and read back"
JOURNAL_FUZZ_SEEDS="$out/reader-seeds" "$out/edit_round_trip_fuzzer" -max_total_time="$seconds" -max_len=2048 -artifact_prefix="$out/" \
    "$out/edits-corpus" 2>&1 | grep -E '^(#[0-9]+[[:space:]]+DONE|Done|==|SUMMARY)'
echo "== any bytes read as a journal"
"$out/journal_reader_fuzzer" -max_total_time="$seconds" -max_len=8192 -artifact_prefix="$out/" -dict="$out/journal.dict" \
    "$out/reader-corpus" "$out/reader-seeds" 2>&1 | grep -E '^(#[0-9]+[[:space:]]+DONE|Done|==|SUMMARY)'

