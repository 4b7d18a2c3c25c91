#!/usr/bin/env bash
# The cluster driver refuses bad usage before it submits anything (exit status 2, a message naming
# the option); a stand-in sbatch notes any submission, so none may happen.
#   cluster_driver_usage_test.sh EXE SOURCE_DIR
set -uo pipefail

EXE="$(realpath "$1")" SRC="$(realpath "$2")"
DRIVER="$SRC/tools/cluster/balance_cluster.sh"
T="$(mktemp -d "${TMPDIR:-/tmp}/squadrun-driver-XXXXXX")"
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/bin"
for tool in sbatch squeue scancel; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/submitted"\nexit 1\n' "$tool" "$T" >"$T/bin/$tool"
    chmod 755 "$T/bin/$tool"
done
export PATH="$T/bin:$PATH"

failed=0
# expect MESSAGE ARGS...: exit status 2, MESSAGE on standard error, nothing submitted.
expect() {
    local message="$1"
    shift
    local err status
    err="$("$DRIVER" "$@" 2>&1 >/dev/null)"
    status=$?
    if [[ $status -ne 2 || "$err" != *"$message"* || -e "$T/submitted" ]]; then
        echo "FAIL: balance_cluster.sh $* gave status $status and '$err' (wanted 2 and '$message')" >&2
        failed=1
    fi
    rm -f "$T/submitted"
}
ok=(--exe "$EXE" --content "$SRC/content" --results "$T/results")
expect "--shards must be a whole number" "${ok[@]}" -- --levels 1-2
expect "--shards must be a whole number from 1, not '0'" --shards 0 "${ok[@]}"
expect "--shards must be a whole number from 1, not 'x'" --shards x "${ok[@]}"
expect "--results DIR is needed" --shards 4 --exe "$EXE" --content "$SRC/content"
expect "--results must not hold '%'" --shards 4 --exe "$EXE" --content "$SRC/content" --results "$T/100%"
expect "--cpus must be a whole number from 1, not '-2'" --shards 4 --cpus -2 "${ok[@]}"
expect "--only takes shards 1 to 4" --shards 4 --only 2,5 "${ok[@]}"
expect "--only takes shards 1 to 4" --shards 4 --only 0 "${ok[@]}"
expect "--only takes shards 1 to 4" --shards 4 --only '2;rm' "${ok[@]}"
expect "--wait must be a number of seconds" --shards 4 --wait soon "${ok[@]}"
expect "no executable at $T/nothing" --shards 4 --exe "$T/nothing" --content "$SRC/content" --results "$T/r"
expect "no content folder at $T" --shards 4 --exe "$EXE" --content "$T" --results "$T/r"
expect "--jobs is set by the driver" --shards 4 "${ok[@]}" -- --levels 1-2 --jobs 3
expect "--shard is set by the driver" --shards 4 "${ok[@]}" -- --shard 1/2
expect "--time needs a value" --shards 4 "${ok[@]}" --time
[[ ! -e "$T/results" ]] || { echo "FAIL: a refused run made its results folder" >&2; failed=1; }
exit $failed
