#!/usr/bin/env bash
# A balance on a real Slurm: starts munge, slurmctld and slurmd for this machine alone (ports,
# sockets, state and logs in a temporary folder, so other copies of the test can run alongside),
# runs a 4-shard job array of a 2-level, 8-run balance through tools/cluster/balance_cluster.sh and
# checks that the merged table is the local balance's, byte for byte. Then one shard fails and one is
# cancelled mid-run: the driver names them, and re-running only those completes the same table.
#   slurm_balance_test.sh EXE SOURCE_DIR
# Exit status 77 (skipped) without Slurm and munge or without root, unless SQUADRUN_REQUIRE_SLURM=1.
set -uo pipefail

EXE="$(realpath "$1")" SRC="$(realpath "$2")"
CONTENT="$SRC/content"
DRIVER="$SRC/tools/cluster/balance_cluster.sh"
BALANCE=(--levels 1-2 --runs 4 --max-seconds 30)

skip() {
    if [[ "${SQUADRUN_REQUIRE_SLURM:-0}" == 1 ]]; then
        echo "FAIL: $* (SQUADRUN_REQUIRE_SLURM=1)" >&2
        exit 1
    fi
    echo "skipped: $*" >&2
    exit 77
}
for tool in munged munge slurmctld slurmd sbatch squeue scancel sinfo scontrol; do
    command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin" command -v "$tool" >/dev/null ||
        skip "no $tool here (Debian packages slurm-wlm and munge)"
done
PATH="$PATH:/usr/sbin"
[[ "$(id -u)" -eq 0 ]] || skip "slurmd needs root"

T="$(mktemp -d "${TMPDIR:-/tmp}/squadrun-slurm-XXXXXX")"
chmod 755 "$T"  # munged wants its socket's folders open to everyone
export SLURM_CONF="$T/slurm.conf"

logs() {
    local f
    for f in "$T"/log/*.log "$T"/munge/munged.log; do
        [[ -f "$f" ]] || continue
        echo "---- end of $f" >&2
        tail -n 15 "$f" >&2
    done
}
fail() {
    echo "FAIL: $*" >&2
    logs
    exit 1
}

# pidfile NAME -> the daemon's pid, if it is still alive.
alive() {
    local pid
    pid="$(cat "$1" 2>/dev/null)" || return 1
    [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}
stop_daemon() {
    local pidfile="$1" pid i
    pid="$(alive "$pidfile")" || return 0
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 100; ++i)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    echo "warning: pid $pid ($pidfile) did not stop on SIGTERM; killing it" >&2
    kill -KILL "$pid" 2>/dev/null
}
driver=""
cleanup() {
    if [[ -n "$driver" ]]; then
        kill "$driver" 2>/dev/null
        wait "$driver" 2>/dev/null
    fi
    if [[ -f "$SLURM_CONF" ]] && alive "$T/slurmctld.pid" >/dev/null; then
        timeout 10 scancel --full --quiet --user=root 2>/dev/null
        timeout 10 scontrol shutdown >/dev/null 2>&1
    fi
    stop_daemon "$T/slurmd.pid"
    stop_daemon "$T/slurmctld.pid"
    if alive "$T/munge/munged.pid" >/dev/null; then
        timeout 10 munged --stop --socket="$T/munge/munge.socket" >/dev/null 2>&1
        stop_daemon "$T/munge/munged.pid"
    fi
    rm -rf "$T"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Two free ports next to each other, for slurmctld and slurmd.
free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=""
for ((i = 0; i < 50; ++i)); do
    p=$((20000 + RANDOM % 30000))
    if free "$p" && free $((p + 1)); then
        port=$p
        break
    fi
done
[[ -n "$port" ]] || fail "no two free ports found"

# munge: its own key, socket and files.
mkdir -p "$T/munge" "$T/key" "$T/state" "$T/spool" "$T/log"
chmod 700 "$T/key"
dd if=/dev/urandom of="$T/key/munge.key" bs=1024 count=1 status=none
chmod 600 "$T/key/munge.key"
munged --socket="$T/munge/munge.socket" --key-file="$T/key/munge.key" --pid-file="$T/munge/munged.pid" \
    --log-file="$T/munge/munged.log" --seed-file="$T/munge/munged.seed" ||
    fail "munged did not start"
echo ok | timeout 10 munge --socket="$T/munge/munge.socket" | timeout 10 unmunge --socket="$T/munge/munge.socket" \
    >/dev/null || fail "munge cannot encode and decode a credential"

# The ordinary single-node configuration: this machine is controller and compute node, 4 CPUs.
cat >"$SLURM_CONF" <<CONF
ClusterName=squadrun
SlurmctldHost=localhost(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
AuthInfo=socket=$T/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$T/state
SlurmdSpoolDir=$T/spool
SlurmctldPidFile=$T/slurmctld.pid
SlurmdPidFile=$T/slurmd.pid
SlurmctldLogFile=$T/log/slurmctld.log
SlurmdLogFile=$T/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
KillWait=5
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
NodeName=localhost NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN
PartitionName=debug Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -f "$SLURM_CONF" || fail "slurmctld did not start"
slurmd -f "$SLURM_CONF" -N localhost || fail "slurmd did not start"
state=""
for ((i = 0; i < 120; ++i)); do
    state="$(timeout 10 sinfo -h -n localhost -o %T 2>/dev/null)"
    [[ "$state" == idle ]] && break
    sleep 0.5
done
[[ "$state" == idle ]] || fail "the node is '$state', not idle, after 60 s"
echo "slurm up on ports $port-$((port + 1)) in $T"

# The local balance of the same runs.
timeout 300 "$EXE" balance "${BALANCE[@]}" --jobs 4 --content "$CONTENT" >"$T/local.md" 2>"$T/local.err" ||
    { cat "$T/local.err" >&2; fail "the local balance failed"; }
grep -q '^| 2 | 4 | ' "$T/local.md" || fail "the local table has no level 2 row: $(cat "$T/local.md")"

# Each step has a bound, and all of them together stay inside the test's CTest time limit.
drive() { timeout 300 "$DRIVER" --shards 4 --cpus 1 --poll 1 --wait 240 --content "$CONTENT" "$@"; }

# 1. The whole array.
drive --results "$T/run1" --exe "$EXE" -- "${BALANCE[@]}" >"$T/run1.md" 2>"$T/run1.err" ||
    { cat "$T/run1.err" >&2; fail "the job array did not complete"; }
for k in 1 2 3 4; do [[ -f "$T/run1/part-$k.json" ]] || fail "no part-$k.json"; done
diff -u "$T/local.md" "$T/run1.md" >&2 || fail "the merged table differs from the local one"
diff -u "$T/local.md" "$T/run1/balance.md" >&2 || fail "balance.md differs from the local table"
echo "4-shard array merged: the local table, byte for byte"

# 2. Shard 3 fails (its executable refuses) and shard 2 is cancelled while it plays, as Slurm does at
# a time limit; the merge names both, and re-running only those two completes the same table.
flaky="$T/flaky-squadrun"
cat >"$flaky" <<FLAKY
#!/bin/sh
case " \$* " in
*" --shard 3/4 "*) if [ -e "$T/break-shard-3" ]; then echo "made to fail" >&2; exit 3; fi ;;
*" --shard 2/4 "*) if [ -e "$T/hang-shard-2" ]; then echo "\$SLURM_ARRAY_JOB_ID" >"$T/shard-2-hangs"; exec sleep 600; fi ;;
esac
exec "$EXE" "\$@"
FLAKY
chmod 755 "$flaky"
touch "$T/break-shard-3" "$T/hang-shard-2"
# Started straight from this shell (no subshell of it that would run its traps), stopped on failure.
timeout 300 "$DRIVER" --shards 4 --cpus 1 --poll 1 --wait 240 --content "$CONTENT" --results "$T/run2" \
    --exe "$flaky" -- "${BALANCE[@]}" >"$T/run2.md" 2>"$T/run2.err" &
driver=$!
for ((i = 0; i < 1200; ++i)); do
    [[ -s "$T/shard-2-hangs" ]] && break
    sleep 0.1
done
[[ -s "$T/shard-2-hangs" ]] || fail "shard 2 did not start within 120 s"
timeout 10 scancel "$(cat "$T/shard-2-hangs")_2" || fail "scancel refused shard 2"
wait "$driver"
status=$?
driver=""
[[ $status -eq 1 ]] || { cat "$T/run2.err" >&2; fail "failed shards gave exit status $status, not 1"; }
for k in 1 4; do [[ -f "$T/run2/part-$k.json" ]] || fail "no part-$k.json beside the failed shards"; done
[[ ! -e "$T/run2/part-2.json" && ! -e "$T/run2/part-3.json" ]] || fail "a failed shard left a part"
for line in 'shard 2/4 (no part): missing 2 runs: level 1 seed 2, level 2 seed 2' \
    'shard 3/4 (no part): missing 2 runs: level 1 seed 3, level 2 seed 3' 'made to fail' '--only 2,3'; do
    grep -q -- "$line" "$T/run2.err" || { cat "$T/run2.err" >&2; fail "the driver did not say '$line'"; }
done
rm "$T/break-shard-3" "$T/hang-shard-2"
stamp="$(stat -c %Y.%s "$T/run2/part-1.json")"
drive --results "$T/run2" --exe "$flaky" --only 2,3 -- "${BALANCE[@]}" >"$T/run3.md" 2>"$T/run3.err" ||
    { cat "$T/run3.err" >&2; fail "re-running shards 2 and 3 did not complete the balance"; }
[[ "$(stat -c %Y.%s "$T/run2/part-1.json")" == "$stamp" ]] || fail "re-running shards 2 and 3 touched shard 1"
diff -u "$T/local.md" "$T/run3.md" >&2 || fail "the table after re-running shards 2 and 3 differs from the local one"
echo "failed and cancelled shards named; re-running only them gave the local table"
