#!/usr/bin/env bash
# The burst on a cluster: brings up a single-node Slurm (munge and both Slurm daemons, all in
# a temporary folder, ended by this script), submits scripts/slurm/burst.sbatch as an array of
# 4 tasks over a burst of 2 000 invoices, and checks that every report exists exactly once and
# is byte for byte the report a single process makes. Exits 77 (skipped), saying why, where
# Slurm cannot start.
#   slurm_test.sh TAGSIFT_CLI SOURCE_DIR
set -uo pipefail
CLI=$1
SRC=$2
REPORTS=2000
TASKS=4

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*"
  exit 1
}

for P in munged slurmctld slurmd sbatch sinfo sqlite3; do
  command -v "$P" >/dev/null || skip "$P is not installed (scripts/install-deps.sh --test installs it)"
done

T=$(mktemp -d /tmp/tagsift-slurm.XXXXXX)
chmod 700 "$T"
PIDS=()
cleanup() {
  for P in "${PIDS[@]}"; do kill "$P" 2>/dev/null; done
  for P in "${PIDS[@]}"; do
    for _ in $(seq 50); do kill -0 "$P" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$P" 2>/dev/null
  done
  rm -rf "$T"
}
trap cleanup EXIT
logs() {
  for F in "$T"/*.log; do echo "== $F"; tail -n 15 "$F"; done
}

# munge, with its own key and socket.
mkdir -m 700 "$T/munge"
head -c 1024 /dev/urandom > "$T/munge/munge.key"
chmod 400 "$T/munge/munge.key"
munged --foreground --force --key-file="$T/munge/munge.key" --socket="$T/munge/socket" \
  --pid-file="$T/munge/munged.pid" --log-file="$T/munged.log" --seed-file="$T/munge/seed" \
  >"$T/munged.out.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [ -S "$T/munge/socket" ] && break; sleep 0.1; done
[ -S "$T/munge/socket" ] || { logs; skip "munged did not start"; }

# Slurm: one node, this machine, on ports picked at random.
HOST=$(hostname -s)
USER_NAME=$(id -un)
PORT=$((20000 + RANDOM % 20000))
mkdir -p "$T/state" "$T/spool" "$T/run" "$T/out" "$T/ref"
cat > "$T/slurm.conf" <<CONF
ClusterName=tagsift
SlurmctldHost=$HOST(127.0.0.1)
SlurmctldPort=$PORT
SlurmdPort=$((PORT + 1))
SlurmUser=$USER_NAME
SlurmdUser=$USER_NAME
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$T/munge/socket
StateSaveLocation=$T/state
SlurmdSpoolDir=$T/spool
SlurmctldPidFile=$T/slurmctld.pid
SlurmdPidFile=$T/slurmd.pid
SlurmctldLogFile=$T/slurmctld.log
SlurmdLogFile=$T/slurmd.log
ProctrackType=proctrack/pgid
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
NodeName=$HOST NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=batch Nodes=$HOST Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$T/slurm.conf"
slurmctld -D -c -f "$SLURM_CONF" >"$T/slurmctld.out.log" 2>&1 &
PIDS+=($!)
slurmd -D -f "$SLURM_CONF" >"$T/slurmd.out.log" 2>&1 &
PIDS+=($!)
STATE=""
for _ in $(seq 120); do
  STATE=$(sinfo -h -N -o %t 2>/dev/null | head -n 1)
  [ "$STATE" = "idle" ] && break
  sleep 0.5
done
[ "$STATE" = "idle" ] || { logs; skip "the Slurm node did not come up (state \"$STATE\")"; }

# The data and the reference: the same burst by one process.
bash "$SRC/scripts/make_shop_db.sh" "$T/shop.db" "$REPORTS" || fail "cannot make the database"
ARGS=("$SRC/examples/order_invoice.rtf" --burst A.id
  --db "$T/shop.db"
  --query "A=SELECT o.id, o.number, o.ordered, c.name AS customer, c.street, c.zip, c.city, c.country FROM orders o JOIN customers c ON c.id = o.customer_id ORDER BY o.id"
  --query "B=SELECT * FROM invoice_lines WHERE order_id = :A.id ORDER BY code")
LANG=C LC_ALL=C "$CLI" render "${ARGS[@]}" -o "$T/ref/invoice-{A.number}.rtf" -j 2 \
  || fail "the single-process burst failed"

# The array: 4 shards into one folder.
cd "$T/run" || fail "no run folder"
LANG=C LC_ALL=C TAGSIFT_CLI="$CLI" timeout 600 sbatch --wait --array=0-$((TASKS - 1)) \
  --output="$T/run/task-%a.log" "$SRC/scripts/slurm/burst.sbatch" \
  "${ARGS[@]}" -o "$T/out/invoice-{A.number}.rtf" >"$T/sbatch.log" 2>&1
RC=$?
[ $RC -eq 0 ] || { logs; cat "$T"/run/*.log; fail "the job array failed (sbatch exit $RC)"; }

SUMMARIES=$(ls "$T"/run/summary-*.jsonl 2>/dev/null | wc -l)
[ "$SUMMARIES" -eq "$TASKS" ] || fail "$SUMMARIES summaries for $TASKS tasks"
KEYS=$(cat "$T"/run/summary-*.jsonl | grep -o '"key":"[^"]*"' | sort)
[ "$(echo "$KEYS" | wc -l)" -eq "$REPORTS" ] || fail "the summaries list $(echo "$KEYS" | wc -l) reports, not $REPORTS"
[ -z "$(echo "$KEYS" | uniq -d)" ] || fail "a report was rendered by two tasks: $(echo "$KEYS" | uniq -d | head -n 3)"
grep -h -v '"status":"ok"' "$T"/run/summary-*.jsonl && fail "a report failed"
[ "$(ls "$T/out" | wc -l)" -eq "$REPORTS" ] || fail "$(ls "$T/out" | wc -l) reports written, not $REPORTS"
diff -r -q "$T/ref" "$T/out" || fail "the shards' reports differ from the single process's"
echo "OK: $REPORTS reports from $TASKS Slurm tasks, identical to one process"
