#!/usr/bin/env bash
# Runs a balance on a Slurm cluster as a job array, one task per shard, waits for it and merges the
# parts into the table a local `squadrun balance` prints. See docs/balance.md, "Balance on a cluster".
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"

usage() {
    cat <<'USAGE'
Usage: tools/cluster/balance_cluster.sh --shards N --results DIR [options] [--] [BALANCE-OPTIONS...]

  --shards N        split the runs into N shards, one array task each
  --results DIR     folder for the parts, the task logs and the merged table (shared file system)
  --exe PATH        the squadrun every node runs (default: build/release/squadrun of this checkout)
  --content DIR     the content folder every node reads (default: content/ of this checkout)
  --cpus C          CPUs per task, games played at once by each task (default 1)
  --partition P     the Slurm partition (default: the cluster's default one)
  --time LIMIT      time limit per task, as sbatch takes it (such as 30, 1:30:00, 2-00:00:00)
  --only LIST       submit only these shards (such as 3,7), keeping the other parts: re-runs
                    shards that failed or timed out
  --wait SECONDS    give up (and cancel the job) after this long; default: wait for ever
  --poll SECONDS    how often to ask Slurm about the job (default 10)

BALANCE-OPTIONS go to every shard's `squadrun balance` (--levels, --runs, --max-seconds); --jobs
comes from --cpus. The table goes to standard output and to DIR/balance.md, the JSON to
DIR/balance.json. Exit status 0 when merged, 1 when shards are missing (re-run them with
--only), 2 for bad usage.
USAGE
}

say() { printf 'balance_cluster: %s\n' "$*" >&2; }
die() {
    say "$*"
    exit 2
}
whole() { [[ "$1" =~ ^[1-9][0-9]{0,8}$ ]]; }

shards="" results="" exe="$ROOT/build/release/squadrun" content="$ROOT/content" cpus=1
partition="" limit="" only="" wait=0 poll=10
while (($#)); do
    case "$1" in
        --shards | --results | --exe | --content | --cpus | --partition | --time | --only | --wait | --poll)
            (($# >= 2)) || die "$1 needs a value"
            case "$1" in
                --shards) shards="$2" ;;
                --results) results="$2" ;;
                --exe) exe="$2" ;;
                --content) content="$2" ;;
                --cpus) cpus="$2" ;;
                --partition) partition="$2" ;;
                --time) limit="$2" ;;
                --only) only="$2" ;;
                --wait) wait="$2" ;;
                --poll) poll="$2" ;;
            esac
            shift 2
            ;;
        -h | --help)
            usage
            exit 0
            ;;
        --)
            shift
            break
            ;;
        *) break ;;
    esac
done
for arg in "$@"; do
    [[ "$arg" != --jobs && "$arg" != --shard && "$arg" != --json && "$arg" != --content ]] ||
        die "$arg is set by the driver (use --cpus, --shards, --results, --content)"
done

whole "$shards" || die "--shards must be a whole number from 1, not '$shards'"
[[ -n "$results" ]] || die "--results DIR is needed"
[[ "$results" != *%* ]] || die "--results must not hold '%' (sbatch reads it in log file names as a pattern)"
whole "$cpus" || die "--cpus must be a whole number from 1, not '$cpus'"
[[ "$wait" =~ ^[0-9]+$ ]] || die "--wait must be a number of seconds, not '$wait'"
whole "$poll" || die "--poll must be a whole number of seconds from 1, not '$poll'"
[[ -x "$exe" ]] || die "no executable at $exe (build it, or name it with --exe)"
[[ -f "$content/project.json" ]] || die "no content folder at $content (name it with --content)"

todo=()
if [[ -n "$only" ]]; then
    IFS=',' read -r -a todo <<<"$only"
    for k in "${todo[@]}"; do
        whole "$k" && ((k <= shards)) || die "--only takes shards 1 to $shards, such as 2,5, not '$only'"
    done
else
    for ((k = 1; k <= shards; ++k)); do todo+=("$k"); done
fi

command -v sbatch >/dev/null && command -v squeue >/dev/null || die "sbatch and squeue are not here: run this on a Slurm submit host"

mkdir -p "$results/logs"
# The tasks run elsewhere, in other folders: every path they get is absolute.
results="$(cd "$results" && pwd)"
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
content="$(cd "$content" && pwd)"
# A shard about to run again must not leave an old part behind if it fails this time.
for k in "${todo[@]}"; do rm -f "$results/part-$k.json"; done
rm -f "$results/balance.md" "$results/balance.json"

array="$(IFS=,; echo "${todo[*]}")"
submit=(sbatch --parsable --array="$array" --job-name=squadrun-balance --cpus-per-task="$cpus"
        --output="$results/logs/shard-%a.out" --chdir="$results")
[[ -n "$partition" ]] && submit+=(--partition="$partition")
[[ -n "$limit" ]] && submit+=(--time="$limit")
job="$("${submit[@]}" "$HERE/balance_array.sh" "$shards" "$results" "$exe" "$content" "$@")" ||
    die "sbatch refused the job array"
job="${job%%;*}"
say "job $job: shards $array of $shards submitted; logs in $results/logs"

# squeue lists the array's tasks while any is pending or running.
start=$SECONDS misses=0
while true; do
    if left="$(squeue -h -j "$job" -o %i 2>/dev/null)"; then
        misses=0
        [[ -z "$left" ]] && break
    elif ((++misses >= 3)); then
        break  # the controller no longer knows the job: it ended long enough ago
    fi
    if ((wait > 0 && SECONDS - start >= wait)); then
        scancel "$job" || true
        say "gave up after $wait s and cancelled job $job"
        break
    fi
    sleep "$poll"
done

missing=()
for ((k = 1; k <= shards; ++k)); do
    [[ -f "$results/part-$k.json" ]] || missing+=("$k")
done
for k in "${missing[@]}"; do
    say "shard $k/$shards wrote no part; the end of its log ($results/logs/shard-$k.out):"
    tail -n 5 "$results/logs/shard-$k.out" 2>/dev/null | sed 's/^/    /' >&2 || true
done
if ((${#missing[@]} == shards)); then
    say "no shard finished"
    exit 1
fi

status=0
"$exe" balance merge "$results"/part-*.json --json "$results/balance.json" >"$results/balance.md" || status=$?
cat "$results/balance.md"
if ((status != 0)); then
    if ((${#missing[@]})); then
        say "re-run the missing shards with: $0 --shards $shards --results $results --only $(IFS=,; echo "${missing[*]}") ... (the same options)"
    fi
    exit 1
fi
say "merged $shards shards into $results/balance.md and $results/balance.json"
