#!/usr/bin/env bash
# load-answer killed with SIGKILL at random moments never leaves part of an
# insurer's answer in the fund's register: after every kill either nothing of
# the answer is there (no service stored, no case answered, no cost set) or
# all of it.
#   tests/reliability/load_answer_kill.sh [--runs N] [--cases N] [--services N] [--bin DIR]
# fssreg-make-answer makes the register, the 2013 treatment databases and an
# answer of N services (5000 unless --services) over N cases (2000 unless
# --cases); each run starts load-answer on it and kills it after a random time
# of up to 1.2 times a whole intake.
set -euo pipefail

runs=20
cases=2000
services=5000
bin="$(cd "$(dirname "$0")/../.." && pwd)/build/bin"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    --services) services=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--cases N] [--services N] [--bin DIR]" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d)
# A failed run keeps its register for a look (the path is printed).
trap 'if [ "${failed:-1}" = 0 ]; then rm -rf "$work"; else echo "register kept in $work" >&2; fi' EXIT
# The engines of this script keep their lock and shared-memory files in a folder
# of their own, so that a process killed while it sets them up holds up no
# embedded engine of other programs on the machine.
export FIREBIRD_LOCK="$work/lock"
mkdir "$FIREBIRD_LOCK"
# isql runs the engine in the programs' shared mode: a tool in the engine's
# default mode that opens a register after a program was killed can damage it.
FIREBIRD=$("$bin/fssreg-cli" engine-root)
export FIREBIRD

home="$work/fund"
timeout 600 "$bin/fssreg-make-answer" --cases "$cases" --services "$services" "$home" > /dev/null
db="$home/fss.fdb"
answer="$home/incoming/opl_2778_0113.dbf"
cp "$db" "$work/before.fdb"

# "services cases costs": stored services, answered cases, cases with a cost; "error: ..." when unreadable.
state() {
  local out
  if out=$(timeout 120 isql-fb -user SYSDBA -q -bail "$db" 2>&1 << 'SQL'
select 'N=' || (select count(*) from findeduslug) || ' ' ||
       (select count(*) from medp where oms_upload is not null or n_st is not null) || ' ' ||
       (select count(*) from medp where sum_l is not null) from rdb$database;
SQL
  ); then
    echo "$out" | sed -n 's/^N=//p' | tr -s ' ' | sed 's/ *$//'
  else
    echo "error: $out" | tr '\n' ' '
  fi
}
none="0 0 0"
all="$services $cases $cases"

cli() { timeout 300 "$bin/fssreg-cli" --home "$home" "$@"; }
# One whole intake, timed, sets the range of the kill moments.
start=$(date +%s%N)
cli load-answer "$answer" > /dev/null
whole_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$(state)" = "$all" ] || { echo "FAIL: the whole intake left $(state), not $all"; exit 1; }
cp "$work/before.fdb" "$db"

killed=0
completed=0
for run in $(seq 1 "$runs"); do
  delay_ms=$(( RANDOM * whole_ms * 12 / 10 / 32768 ))
  "$bin/fssreg-cli" --home "$home" load-answer "$answer" > /dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  if kill -KILL "$pid" 2> /dev/null; then killed=$((killed + 1)); fi
  wait "$pid" 2> /dev/null || true
  s=$(state)
  echo "run $run: killed after ${delay_ms} ms: $s (services, answered cases, costed cases)"
  if [ "$s" != "$none" ] && [ "$s" != "$all" ]; then
    echo "FAIL: part of the answer stayed in the register"
    exit 1
  fi
  if [ "$s" = "$all" ]; then
    completed=$((completed + 1))
    cp "$work/before.fdb" "$db"
  fi
done
failed=0
echo "OK: $runs runs (a whole intake takes ${whole_ms} ms), $killed killed, $completed completed before the kill;" \
  "never part of the answer in the register"
