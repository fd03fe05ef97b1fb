#!/usr/bin/env bash
# kill_load_tfoms.sh BIN_DIR [RUNS] [PERSONS]
#
# Kills `fssreg-cli load-tfoms` with SIGKILL at random moments and checks that
# the insurer's register never keeps a part of the file: after each kill it
# holds either nothing of the file (no person, no case, no tree row of its
# year) or all of it. The fund's copy writes the two files first (export-smo1,
# export-smo2); odd runs load SMO file #1 into an empty insurer's register, even
# runs SMO file #2 into one that holds the persons. Exit 0 when every run
# passed; the figures of each run go to standard output.
set -euo pipefail

bin=$(cd "${1:?usage: kill_load_tfoms.sh BIN_DIR [RUNS] [PERSONS]}" && pwd)
runs=${2:-20}
persons=${3:-20000}
cli="$bin/fssreg-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# isql runs the engine in the programs' shared mode: a tool in the engine's
# default mode that opens a register after a program was killed can damage it.
FIREBIRD=$("$cli" engine-root)
export FIREBIRD
isql() { isql-fb -q -user SYSDBA "$1"; }
# The number `sql` (one count) gives on the register `db`.
count() { echo "$2;" | isql "$1" | awk 'NF == 1 && $1 ~ /^[0-9]+$/ { print $1 }'; }
program_dir() {  # DIR RUNMODE: a program directory with its own register
  mkdir -p "$1/out"
  "$cli" create-register "$1/fss.fdb" > /dev/null
  printf '[Options]\r\nFSSDb=%s\r\nRunMode=%s\r\n' "$1/fss.fdb" "$2" > "$1/FSS.ini"
}

# The fund: one provider, the insurer 2778, $persons persons of July 2013 with one confirmed case each.
program_dir "$work/fund" TFOMS
isql "$work/fund/fss.fdb" > /dev/null <<SQL
insert into lpu (lpu_id, name, ogrn) values (1, 'GB 2', '1027800061234');
insert into smo (smo_id, name, ogrn) values ('2778', 'SMK', '1037800123455');
set term ^;
execute block as
  declare i integer = 1;
begin
  while (i <= $persons) do
  begin
    insert into enter_fss (id, fam, im, ot, dr, d_ins, data_ns, months, years)
    values (:i, 'PETROV' || :i, 'IVAN', 'ILICH', '1960-01-02', '2013-07-10', '2013-06-20', 7, 2013);
    insert into medp (id, n_pp, n_pol, l_ogrn, s_ogrn, kod_d, data_nl, sum_l, fss_check, months, years)
    values (:i, :i, '78000' || :i, '1027800061234', '1037800123455', 'S72.0', '2013-07-01', 100.5, 1, 7, 2013);
    i = i + 1;
  end
end^
set term ;^
commit;
SQL
"$cli" --home "$work/fund" export-smo1 --dir "$work/fund/out" --month 7 --year 2013 > /dev/null
"$cli" --home "$work/fund" export-smo2 --dir "$work/fund/out" > /dev/null
persons_file="$work/fund/out/fss_0713.dbf"
cases_file=$(ls "$work"/fund/out/medp_2778_fss_*.dbf)
# The cases' year is that of the day the fund wrote the file: their tree rows come with them.
cases_year=$((2000 + 10#$(basename "$cases_file" | cut -c17-18)))
cases_tree_rows=13  # the year's node and its months, unless the persons' load brought them
((cases_year == 2013)) && cases_tree_rows=0

# The insurer's registers the runs start from: empty, and with the persons loaded.
program_dir "$work/smo" SMO_2778
isql "$work/smo/fss.fdb" > /dev/null <<SQL
insert into smo (smo_id, name, ogrn) values ('2778', 'SMK', '1037800123455');
insert into lpu (lpu_id, name, ogrn) values (1, 'GB 2', '1027800061234');
commit;
SQL
cp "$work/smo/fss.fdb" "$work/empty.fdb"
start=$(date +%s%N)
"$cli" --home "$work/smo" load-tfoms "$persons_file" > /dev/null
smo1_ms=$((($(date +%s%N) - start) / 1000000))
cp "$work/smo/fss.fdb" "$work/with_persons.fdb"
start=$(date +%s%N)
"$cli" --home "$work/smo" load-tfoms "$cases_file" > /dev/null
smo2_ms=$((($(date +%s%N) - start) / 1000000))
echo "whole loads of $persons records: SMO file #1 ${smo1_ms} ms, SMO file #2 ${smo2_ms} ms"

failed=0 rolled_back=0 complete=0
for ((run = 1; run <= runs; run++)); do
  if ((run % 2)); then
    kind="SMO file #1" file=$persons_file full_ms=$smo1_ms
    cp "$work/empty.fdb" "$work/smo/fss.fdb"
  else
    kind="SMO file #2" file=$cases_file full_ms=$smo2_ms
    cp "$work/with_persons.fdb" "$work/smo/fss.fdb"
  fi
  # A moment anywhere from the start to a little after a whole load would have ended.
  delay_ms=$((RANDOM * 32768 + RANDOM))
  delay_ms=$((delay_ms % (full_ms * 11 / 10 + 1)))
  "$cli" --home "$work/smo" load-tfoms "$file" > /dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -KILL "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true

  db="$work/smo/fss.fdb"
  enter=$(count "$db" "select count(*) from enter_smo")
  medp=$(count "$db" "select count(*) from medp")
  tree=$(count "$db" "select count(*) from tree where years = 2013")
  cases_tree=$(count "$db" "select count(*) from tree where years = $cases_year and years <> 2013")
  if ((run % 2)); then
    state="$enter persons, $tree tree rows of 2013"
    [[ "$enter $medp $tree" == "0 0 0" ]] && outcome=rolled_back
    [[ "$enter $medp $tree" == "$persons 0 13" ]] && outcome=complete
  else
    state="$medp cases, $cases_tree tree rows of $cases_year"
    [[ "$enter $medp $cases_tree" == "$persons 0 0" ]] && outcome=rolled_back
    [[ "$enter $medp $cases_tree" == "$persons $persons $cases_tree_rows" ]] && outcome=complete
  fi
  if [[ -z "${outcome:-}" ]]; then
    echo "run $run: $kind killed after ${delay_ms} ms: PART OF THE FILE STAYED ($state)"
    failed=$((failed + 1))
  else
    echo "run $run: $kind killed after ${delay_ms} ms: $outcome ($state)"
    [[ $outcome == complete ]] && complete=$((complete + 1)) || rolled_back=$((rolled_back + 1))
  fi
  unset outcome
done
echo "$runs runs: $rolled_back rolled back, $complete complete, $failed with part of the file"
((failed == 0))
