#!/usr/bin/env bash
# One task of a balance job array: runs the shard numbered by the array task and writes its part
# into the results folder. Submitted by balance_cluster.sh; by hand:
#   sbatch --array=1-N --cpus-per-task=C tools/cluster/balance_array.sh N RESULTS EXE CONTENT [BALANCE-OPTIONS...]
# RESULTS, EXE and CONTENT must be on a file system every node shares. The task runs C games at once.
#SBATCH --job-name=squadrun-balance
set -euo pipefail

if (($# < 4)); then
    echo "usage: balance_array.sh SHARDS RESULTS EXE CONTENT [BALANCE-OPTIONS...]" >&2
    exit 2
fi
shards="$1" results="$2" exe="$3" content="$4"
shift 4
if [[ -z "${SLURM_ARRAY_TASK_ID:-}" ]]; then
    echo "balance_array.sh: not a task of a job array (submit it with sbatch --array=1-$shards)" >&2
    exit 2
fi
shard="$SLURM_ARRAY_TASK_ID"
jobs="${SLURM_CPUS_PER_TASK:-1}"

echo "squadrun balance: shard $shard/$shards on $(hostname), $jobs at once, job ${SLURM_ARRAY_JOB_ID:-?}"
# balance writes the part whole (through a temporary file) or not at all, so a task killed at its
# time limit leaves no part and the merge names its shard as missing.
"$exe" balance "$@" --content "$content" --jobs "$jobs" --shard "$shard/$shards" --json "$results/part-$shard.json"
