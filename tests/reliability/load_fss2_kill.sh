#!/usr/bin/env bash
# load-fss2 killed with SIGKILL at random moments never leaves part of a file
# in the register: after every kill either none or all of the file's cases are
# confirmed by FSS.
#   tests/reliability/load_fss2_kill.sh [--runs N] [--cases N] [--bin DIR]
# The register gets N cases (5000 unless --cases), export-fss writes their
# upload file, fssreg-play-fss answers it, and each run starts load-fss2 on the
# answer and kills it after a random time of up to 1.2 times a whole load.
set -euo pipefail

runs=20
cases=5000
bin="$(cd "$(dirname "$0")/../.." && pwd)/build/bin"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--cases N] [--bin DIR]" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d)
# A failed run keeps its register for a look (the path is printed).
trap 'if [ "${failed:-1}" = 0 ]; then rm -rf "$work"; else echo "register kept in $work" >&2; fi' EXIT
db="$work/fss.fdb"
# The engines of this script keep their lock and shared-memory files in a folder
# of their own: a process killed while it sets them up must not hold up the
# embedded engines of other programs on the machine, which share /tmp/firebird.
# Every process that opens the register here runs with the same folder.
export FIREBIRD_LOCK="$work/lock"
mkdir "$FIREBIRD_LOCK"

# isql runs the engine in the programs' shared mode: a tool in the engine's
# default mode that opens a register after a program was killed can damage it.
FIREBIRD=$("$bin/fssreg-cli" engine-root)
export FIREBIRD
# A register that cannot be opened within two minutes fails the run instead of hanging it.
sql() { timeout 120 isql-fb -user SYSDBA -q -bail "$db"; }
# The number of confirmed cases; "error: ..." when the register cannot be read.
confirmed() {
  local out
  if out=$(echo "select 'N=' || count(*) from medp where fss_check = 1;" | sql 2>&1); then
    echo "$out" | sed -n 's/^N=//p' | tr -d ' '
  else
    echo "error: $out" | tr '\n' ' '
  fi
}

cli() { timeout 120 "$bin/fssreg-cli" "$@"; }
cli create-register "$db" > /dev/null
printf '[Options]\r\nFSSDb=%s\r\nRunMode=TFOMS\r\n' "$db" > "$work/FSS.ini"
sql << SQL
set term ^ ;
execute block as
  declare i integer = 0;
  declare p integer;
begin
  while (i < $cases) do
  begin
    insert into enter_fss (fam, im, ot, dr, months, years)
    values ('PETROV', 'IVAN', 'ILYICH', dateadd(mod(:i, 9000) day to date '1950-01-01'), 1, 2013)
    returning id into :p;
    insert into medp (n_pp, months, years) values (:p, 1, 2013);
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL

mkdir "$work/out"
cli --home "$work" export-fss --dir "$work/out" > /dev/null
upload=$(ls "$work"/out/RS99000*.dbf)
answer="$work/PR99000.dbf"
"$bin/fssreg-play-fss" "$upload" "$answer" > /dev/null

reset() { echo "update medp set fss_check = 0, comments = null; commit;" | sql; }

# One whole load, timed, sets the range of the kill moments.
start=$(date +%s%N)
cli --home "$work" load-fss2 "$answer" > /dev/null
whole_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$(confirmed)" = "$cases" ] || { echo "FAIL: the whole load confirmed $(confirmed) of $cases cases"; exit 1; }
reset

killed=0
completed=0
for run in $(seq 1 "$runs"); do
  delay_ms=$(( RANDOM * whole_ms * 12 / 10 / 32768 ))
  "$bin/fssreg-cli" --home "$work" load-fss2 "$answer" > /dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  if kill -KILL "$pid" 2> /dev/null; then killed=$((killed + 1)); fi
  wait "$pid" 2> /dev/null || true
  n=$(confirmed)
  echo "run $run: killed after ${delay_ms} ms, $n of $cases cases confirmed"
  if [ "$n" != 0 ] && [ "$n" != "$cases" ]; then
    echo "FAIL: part of the file stayed in the register"
    exit 1
  fi
  if [ "$n" = "$cases" ]; then
    completed=$((completed + 1))
    reset
  fi
done
failed=0
echo "OK: $runs runs (a whole load takes ${whole_ms} ms), $killed killed, $completed completed before the kill;" \
  "never part of the file in the register"
