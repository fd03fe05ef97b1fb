#!/usr/bin/env bash
# kill_commands.sh [--runs N] [--cases N] [--bin DIR] [COMMAND...]
#
# Every command that must keep all or nothing of its work, or mark only what it
# wrote, killed with SIGKILL at random moments. The demo workspace
# (fssreg-make-demo, FSS files #1 of N cases, 3000 unless --cases) is worked
# through once, cleanly, in the order of the fund's month: each command's
# starting point (the registers and the outgoing folder) is kept, and what its
# clean run leaves. Then each command is started N times (20 unless --runs)
# from its starting point and killed after a random time of up to 1.1 times its
# clean run. After every kill:
#   - the register opens, and the engine's validation (gfix -v -full) of the
#     register as the kill left it finds no error but the one it sets right
#     itself (see repaired_error), after which a second validation finds none;
#   - no half-stored unit: the command's state, read as the program finds the
#     register after the kill (no validation between), is its starting point
#     or its clean end (load-fss1: every person with their case, only persons
#     of the clean run);
#   - a file under its final name is the complete file of the clean run, and
#     nothing is marked unless that file is there;
#   - unless the killed run had finished, a re-run (answering yes to the
#     overwrite question) ends in the state of the clean run.
# COMMAND names some of the commands below (all of them when none is given).
# Exit 0 when every run passed; each run's outcome goes to standard output.
#
# A command is described by functions: <name>_db (the program directory
# whose register it changes), <name>_args (its fssreg-cli arguments),
# <name>_state (what it changes, printed: rows of the register; the final
# files of the outgoing folder are added to it), optionally <name>_prepare
# (what the month does before it, not killed) and, where a unit is smaller
# than the whole command (a person, an insurer's file), <name>_units_whole
# (nothing printed when every unit is whole; each line of the state must then
# be as it was or as the clean run leaves it) and <name>_rerun (the re-run's
# arguments, when they are not those of <name>_args); its name goes into
# `commands` at its place in the month's order.
# The fund's intake of an insurer's answer (load-answer) comes last and works
# in a program directory of its own (see its _prepare).
set -euo pipefail

runs=20
cases=3000
bin="$(cd "$(dirname "$0")/../.." && pwd)/build/bin"
chosen=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    --bin) bin=$(cd "$2" && pwd); shift 2 ;;
    -*) echo "usage: $0 [--runs N] [--cases N] [--bin DIR] [COMMAND...]" >&2; exit 2 ;;
    *) chosen+=("$1"); shift ;;
  esac
done

# The month's order: each command works on what the ones before it left.
commands=(load-fss1 search-cases export-smo1 export-fss load-fss2 export-smo2 load-tfoms-persons load-tfoms-cases
  load-answer)

# The engine's log names a database by its path with no symbolic link in it.
work=$(cd "$(mktemp -d)" && pwd -P)
failed=1
# A failed run keeps its workspace for a look (the path is printed).
trap 'if [ "$failed" = 0 ]; then rm -rf "$work"; else echo "workspace kept in $work" >&2; fi' EXIT
# The engines of this script keep their lock and shared-memory files in a
# folder of their own: a process killed while it sets them up must not hold up
# the embedded engines of other programs on the machine.
export FIREBIRD_LOCK="$work/lock"
mkdir "$FIREBIRD_LOCK"
# isql and gfix run the engine in the programs' shared mode: a tool in the
# engine's default mode that opens a register after a program was killed can damage it.
FIREBIRD=$("$bin/fssreg-cli" engine-root)
export FIREBIRD
ws="$work/ws"
tfoms="$ws/tfoms"
smo="$ws/smo2778"
out="$ws/outgoing"
answer="$ws/answer"

cli() { timeout 300 "$bin/fssreg-cli" "$@"; }
# The rows `sql` selects from the register of program directory $1, without headings; a line
# "cannot read the register" when isql fails (the state then differs from every expected one).
rows() {
  printf 'set heading off;\n%s;\n' "$2" | timeout 120 isql-fb -q -user SYSDBA -bail "$1/fss.fdb" 2>&1 ||
    echo "cannot read the register"
}
# The files of the outgoing folder under their final names, each with the checksum of what the DBF
# layer reads of it: its fields and records (the header's change stamp differs from one writing to the next).
final_files() {
  local file
  for file in $(cd "$out" && find . -maxdepth 1 -type f ! -name '*.part' -printf '%f\n' | sort); do
    echo "$file $("$bin/fssreg-cli" dbf-show "$out/$file" | sed 1d | md5sum)"
  done
}

# --- the commands -----------------------------------------------------------
# FSS file #1 of July: person by person.
load-fss1_db() { echo "$tfoms"; }
load-fss1_args() { echo --home "$tfoms" load-fss1 "$ws/incoming/9900_20130701.xml"; }
load-fss1_state() {
  rows "$tfoms" "select e.fam, e.im, e.ot, e.dr, e.data_ns, m.n_pol, m.kod_d, m.data_nl, m.l_ogrn from enter_fss e
                 join medp m on m.n_pp = e.id where e.months = 7 and e.years = 2013
                 order by e.fam, e.im, e.ot, e.dr, m.kod_d"
}
load-fss1_units_whole() {
  rows "$tfoms" "select 'person without a case: ' || e.id from enter_fss e
                 where not exists (select 1 from medp m where m.n_pp = e.id)
                 union all
                 select 'case without a person: ' || m.id from medp m
                 where not exists (select 1 from enter_fss e where e.id = m.n_pp)" | grep -v '^$' || true
}
# The cases of the year's treatment databases: one unit.
search-cases_db() { echo "$tfoms"; }
search-cases_args() { echo --home "$tfoms" search-cases --year 2013; }
search-cases_state() {
  rows "$tfoms" "select n_pp, n_pol, l_ogrn, type_h, data_nl, data_ol, kod_d, sum_l from medp
                 order by n_pp, data_nl, type_h, kod_d, sum_l, data_ol, l_ogrn"
}
# SMO file #1 of July and the persons marked as sent.
export-smo1_db() { echo "$tfoms"; }
export-smo1_args() { echo --home "$tfoms" --yes export-smo1 --dir "$out" --month 7 --year 2013; }
export-smo1_state() { rows "$tfoms" "select id, upload from enter_fss order by id"; }
# The FSS upload file and the cases marked as sent to FSS.
export-fss_db() { echo "$tfoms"; }
export-fss_args() { echo --home "$tfoms" --yes export-fss --dir "$out"; }
export-fss_state() { rows "$tfoms" "select id, fss_upload from medp order by id"; }
# FSS file #2 (FSS's answer to the upload file): all or nothing.
load-fss2_prepare() { "$bin/fssreg-play-fss" "$(ls "$out"/RS99000*.dbf)" "$work/PR99000.dbf" > /dev/null; }
load-fss2_db() { echo "$tfoms"; }
load-fss2_args() { echo --home "$tfoms" load-fss2 "$work/PR99000.dbf"; }
load-fss2_state() { rows "$tfoms" "select id, fss_check, comments from medp order by id"; }
# SMO file #2 of each insurer (2778, then 2779) and the cases marked as sent to it: one unit an insurer.
export-smo2_db() { echo "$tfoms"; }
export-smo2_args() { echo --home "$tfoms" --yes export-smo2 --dir "$out"; }
export-smo2_state() {
  rows "$tfoms" "select m.id, s.smo_id, m.smo_upload from medp m left join smo s on s.ogrn = m.s_ogrn order by m.id"
}
# The insurers with cases marked since the command's start.
export-smo2_marked() {
  comm -13 <(register_part < "$work/at/export-smo2/before.state" | sort) <(export-smo2_state | sort) |
    awk 'NF >= 3 { print $2 }' | sort -u
}
# Every insurer with a case marked by the killed run has its file under its final name.
export-smo2_units_whole() {
  local insurer
  for insurer in $(export-smo2_marked); do
    grep -q "^medp_${insurer}_fss_" <<< "$(final_files)" || echo "cases of $insurer marked without its file"
  done
}
# The re-run keeps the file of an insurer whose cases are marked as sent (a file replaced now would
# lose them for the insurer) and writes the others anew: the user answers the overwrite question
# per file so; here the files to write anew go first and the question is answered no.
export-smo2_rerun() {
  local file marked
  marked=$(export-smo2_marked)
  for file in "$out"/medp_*_fss_*.dbf; do
    [ -e "$file" ] || continue
    grep -qx "$(basename "$file" | cut -d_ -f2)" <<< "$marked" || rm "$file"
  done
  echo --home "$tfoms" --no export-smo2 --dir "$out"
}
# The insurer loads the two files: each all or nothing, with the period tree rows it brings.
# May's persons, whose cases SMO file #2 brings too, reached the insurer a month before.
load-tfoms-persons_prepare() {
  mkdir -p "$work/may"
  cli --home "$tfoms" export-smo1 --dir "$work/may" --month 5 --year 2013 > /dev/null
  cli --home "$smo" load-tfoms "$work/may/fss_0513.dbf" > /dev/null
}
load-tfoms-persons_db() { echo "$smo"; }
load-tfoms-persons_args() { echo --home "$smo" load-tfoms "$out/fss_0713.dbf"; }
load-tfoms-persons_state() {
  rows "$smo" "select n_pp, fam, im, ot, dr from enter_smo order by n_pp"
  rows "$smo" "select years, months from tree order by years, months"
}
load-tfoms-cases_db() { echo "$smo"; }
load-tfoms-cases_args() { echo --home "$smo" load-tfoms "$(ls "$out"/medp_2778_fss_*.dbf)"; }
load-tfoms-cases_state() {
  rows "$smo" "select n_id, n_pp, kod_d, data_nl, sum_l from medp order by n_id"
  rows "$smo" "select years, months from tree order by years, months"
}

# The fund's intake of an insurer's answer: all or nothing. fssreg-make-answer makes its program
# directory: a fund's register whose 2000 cases went to insurer 2778, the 2013 treatment databases
# and the insurer's answer pair of 5000 services, every one of which the fund finds again.
load-answer_prepare() {
  timeout 600 "$bin/fssreg-make-answer" --cases 2000 --services 5000 "$answer" > /dev/null
}
load-answer_db() { echo "$answer"; }
load-answer_args() { echo --home "$answer" load-answer "$answer/incoming/opl_2778_0113.dbf"; }
# The answered cases (invoice, costs, answer mark) and the services stored with the fund's cost.
load-answer_state() {
  rows "$answer" "select id, n_st, d_st, sum_s, lpu_remove, type_h, sum_l, iif(oms_upload is null, 0, 1)
                  from medp order by id"
  rows "$answer" "select medp_id, vidpom, startd, finish, diag, cost, lpu_id, selected, cost_tfoms
                  from findeduslug order by medp_id, startd, finish, vidpom, diag, cost"
}

# The command's whole state: what it changes in the register and the final files.
state() { "$1_state"; echo "--- files"; final_files; }

# --- the clean month ----------------------------------------------------------
"$bin/fssreg-make-demo" --persons 20000 --cases "$cases" --bin "$bin" "$ws" > /dev/null
snapshot() {  # NAME: the registers (of the program directories made so far) and the outgoing folder
  local dir
  mkdir -p "$work/at/$1"
  for dir in "$tfoms" "$smo" "$answer"; do
    if [ -e "$dir/fss.fdb" ]; then cp "$dir/fss.fdb" "$work/at/$1/${dir##*/}.fdb"; fi
  done
  cp -r "$out" "$work/at/$1/outgoing"
}
restore() {  # NAME
  local dir
  for dir in "$tfoms" "$smo" "$answer"; do
    if [ -e "$work/at/$1/${dir##*/}.fdb" ]; then cp "$work/at/$1/${dir##*/}.fdb" "$dir/fss.fdb"; fi
  done
  rm -rf "$out"
  cp -r "$work/at/$1/outgoing" "$out"
}
declare -A whole_ms
for name in "${commands[@]}"; do
  if declare -F "${name}_prepare" > /dev/null; then "${name}_prepare"; fi
  snapshot "$name"
  state "$name" > "$work/at/$name/before.state"
  start=$(date +%s%N)
  # shellcheck disable=SC2046  # the arguments are words without blanks
  cli $("${name}_args") > "$work/at/$name/clean.out" 2>&1 || true
  whole_ms[$name]=$((($(date +%s%N) - start) / 1000000))
  state "$name" > "$work/at/$name/clean.state"
  if cmp -s "$work/at/$name/before.state" "$work/at/$name/clean.state"; then
    echo "FAIL: the clean run of $name changed nothing:"; head -n 20 "$work/at/$name/clean.out"; exit 1
  fi
  echo "$name: a clean run takes ${whole_ms[$name]} ms"
done

# --- the kills ----------------------------------------------------------------
# The engine's log, read through the engine's own service (wherever the installation keeps the
# file); nothing when it cannot be read.
engine_log() {
  local text
  for _ in 1 2 3; do
    if text=$(timeout 60 fbsvcmgr service_mgr -user SYSDBA action_get_fb_log 2> /dev/null); then
      printf '%s\n' "$text"
      return
    fi
  done
}
# The messages the engine logged about the database file $1 in its validation number $2 of that
# file (the log names the database before each message), from "Validation started" to
# "Validation finished: E errors, W warnings, F fixed".
validation_messages() {
  engine_log | awk -v db="$1" -v nth="$2" '
    /^[^\t]/ { ours = 0 }
    $0 == "\tDatabase: " db { ours = 1; next }
    ours && $0 == "\tValidation started" { ++seen }
    ours && seen == nth && /^\t./ { sub(/^\t/, ""); print }'
}
# The one error a kill may leave that the engine's validation sets right itself. A transaction that
# changes rows keeps their earlier versions on data pages it adds to the table; the pointer page that
# lists the table's pages is written after them. Killed in between, the new page is reached from the
# changed rows but missing from its pointer page. The committed rows are whole (read before any
# validation they are the starting point; the engine's own undoing of the killed transaction, at the
# first read of its rows, takes the page away again) and validation enters the page in its pointer
# page. Seen after kills of the commands that change many MEDP rows at once (load-fss2, load-answer):
# 2 to 37 such pages, after a third to two thirds of their kills.
repaired_error='^Error: Data page [0-9]+ is not in PP \([0-9]+\)\. Slot \([0-9]+\) is not found in table [A-Z0-9_$]+ \([0-9]+\)$'
# gfix -v -full on the database file $1, the file's validation number $2: its problems, one a line.
# An error is one when its message does not match $3 (every error when $3 is empty), or when the
# engine counts errors that its messages do not name; warnings (the record versions of the killed
# transaction, pages it took and never linked, a pointer page's bits that lag behind a data page)
# are counted in $work/validation_warnings, errors that match $3 in $work/validation_repaired.
validation_problems() {
  local db=$1 nth=$2 allowed=${3:-'^$'} said messages finished counted named
  said=$(timeout 300 gfix -v -full -user SYSDBA "$db" 2>&1) || {
    echo "gfix failed: $(tr '\n' ' ' <<< "$said")"
    return
  }
  messages=$(validation_messages "$db" "$nth")
  finished=$(grep -E '^Validation finished: [0-9]+ errors, [0-9]+ warnings' <<< "$messages" || true)
  if [ -z "$finished" ]; then
    echo "validation $nth: the engine's log shows no end of it; gfix: $(tr '\n' ' ' <<< "$said")"
    return
  fi
  counted=$(sed -E 's/^Validation finished: ([0-9]+) errors.*/\1/' <<< "$finished")
  named=$(grep -c '^Error: ' <<< "$messages" || true)
  [ "$counted" = "$named" ] || echo "validation $nth: $finished, but the engine's messages name $named errors"
  grep '^Error: ' <<< "$messages" | grep -Ev "$allowed" | head -n 5 | sed "s/^/validation $nth: /" || true
  grep '^Warning: ' <<< "$messages" | sed "s/^/$name $run: /" >> "$work/validation_warnings" || true
  if [ "$named" -gt 0 ] && [ -n "${3:-}" ]; then
    grep -E "$allowed" <<< "$messages" | sed "s/^/$name $run: /" >> "$work/validation_repaired" || true
  fi
}
# How many kills of $name the file $work/$1 ("COMMAND RUN: MESSAGE" lines) names.
kills_in() { awk -v n="$name" '$1 == n { print $2 }' "$work/$1" 2> /dev/null | sort -u | wc -l; }
# The problems of the state after a kill, one per line; nothing when there are none.
problems() {
  local name=$1 db now
  db="$("${name}_db")/fss.fdb"
  # The register as the kill left it, for the engine's validation: a copy of its own (the program
  # goes on with the register itself, as a user would, without a validation between).
  local killed="$work/killed/$name-$run.fdb"
  mkdir -p "$work/killed"
  cp "$db" "$killed"
  local opened
  opened=$(rows "$("${name}_db")" "select 'opens' from rdb\$database")
  if grep -q "cannot read the register" <<< "$opened"; then
    echo "the register does not open: $(tr '\n' ' ' <<< "$opened")"
    return
  fi
  # The engine's validation of what the kill left: no error but the one it sets right itself, and
  # after such a repair a second validation without any error.
  local validation
  validation=$(validation_problems "$killed" 1 "$repaired_error")
  if [ -z "$validation" ] && grep -qs "^$name $run: " "$work/validation_repaired"; then
    validation=$(validation_problems "$killed" 2)
  fi
  if [ -n "$validation" ]; then echo "$validation"; fi
  now=$(state "$name")
  if declare -F "${name}_units_whole" > /dev/null; then
    "${name}_units_whole"
    # Each line (a row of the register, a final file with its checksum) as it was or as the clean
    # run leaves it, and no more often than there (a person stored twice is a fault). The names
    # come in the register's code page: grep reads them as text (-a), every line of them.
    comm -23 <(grep -av '^$' <<< "$now" | sort) \
      <(grep -ahv '^$' "$work/at/$name/before.state" "$work/at/$name/clean.state" | sort) |
      sed 's/^/neither as it was nor as the clean run leaves it: /'
  else
    local before clean
    before=$(cat "$work/at/$name/before.state")
    clean=$(cat "$work/at/$name/clean.state")
    [ "$(register_part <<< "$now")" = "$(register_part <<< "$before")" ] ||
      [ "$(register_part <<< "$now")" = "$(register_part <<< "$clean")" ] ||
      echo "part of the unit stayed in the register"
    [ "$(files_part <<< "$now")" = "$(files_part <<< "$before")" ] ||
      [ "$(files_part <<< "$now")" = "$(files_part <<< "$clean")" ] ||
      echo "a file under its final name is not the clean run's: $(files_part <<< "$now" | tr '\n' ' ')"
    if [ "$(register_part <<< "$now")" != "$(register_part <<< "$before")" ] &&
      [ "$(files_part <<< "$now")" != "$(files_part <<< "$clean")" ]; then
      echo "marked without its complete file: $(files_part <<< "$now" | tr '\n' ' ')"
    fi
  fi
}
# The register's and the files' parts of a state.
register_part() { sed '/^--- files$/,$d'; }
files_part() { sed -n '/^--- files$/,$p'; }

failures=0
for name in "${commands[@]}"; do
  if [ ${#chosen[@]} -gt 0 ] && [[ " ${chosen[*]} " != *" $name "* ]]; then continue; fi
  complete=0 rolled_back=0 partial=0 rerun=0
  for run in $(seq 1 "$runs"); do
    restore "$name"
    delay_ms=$(((RANDOM * 32768 + RANDOM) % (whole_ms[$name] * 11 / 10 + 1)))
    # shellcheck disable=SC2046
    "$bin/fssreg-cli" $("${name}_args") > /dev/null 2>&1 &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -KILL "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true

    found=$(problems "$name")
    now=$(state "$name")
    if [ "$now" = "$(cat "$work/at/$name/clean.state")" ]; then
      outcome="complete"
      complete=$((complete + 1))
    else
      if [ "$now" = "$(cat "$work/at/$name/before.state")" ]; then
        outcome="nothing kept"
        rolled_back=$((rolled_back + 1))
      else
        outcome="in between (persons stored one by one, an insurer's file and its marks, or a file not yet marked)"
        partial=$((partial + 1))
      fi
      if [ -z "$found" ]; then
        # The re-run: the command again, answering yes to the overwrite question, unless it says otherwise.
        rerun_args=$("${name}_args")
        if declare -F "${name}_rerun" > /dev/null; then rerun_args=$("${name}_rerun"); fi
        # shellcheck disable=SC2086
        cli $rerun_args > "$work/rerun.out" 2>&1 || true
        rerun=$((rerun + 1))
        state "$name" > "$work/rerun.state"
        if ! cmp -s "$work/rerun.state" "$work/at/$name/clean.state"; then
          found="the re-run ends elsewhere than the clean run: $( (diff "$work/rerun.state" \
            "$work/at/$name/clean.state" || true) | sed -n '1,6p' | tr '\n' ' ')"
        fi
      fi
    fi
    if [ -n "$found" ]; then
      failures=$((failures + 1))
      echo "$name run $run: killed after ${delay_ms} ms, $outcome: FAIL"
      sed 's/^/    /' <<< "$found"
      mkdir -p "$work/failed/$name-$run" && cp "$("${name}_db")/fss.fdb" "$work/failed/$name-$run/"
      mv "$work/killed/$name-$run.fdb" "$work/failed/$name-$run/as-killed.fdb"
    else
      echo "$name run $run: killed after ${delay_ms} ms, $outcome"
      rm "$work/killed/$name-$run.fdb"
    fi
  done
  echo "$name: $runs kills (${whole_ms[$name]} ms a clean run): $complete complete, $rolled_back nothing kept," \
    "$partial in between, $rerun re-runs ending as the clean run; validation: warnings after" \
    "$(kills_in validation_warnings) kills, a data page missing from its pointer page after" \
    "$(kills_in validation_repaired)"
done
failed=$((failures > 0))
# Each kind of validation message (numbers as N) with how often it came.
kinds() { cut -d' ' -f3- "$work/$1" | sed -E 's/[0-9]+/N/g' | sort | uniq -c | sort -rn | sed 's/^/    /'; }
if [ -s "$work/validation_repaired" ]; then
  echo "pages missing from their pointer page that the first validation after a kill entered (kill: pages):"
  cut -d: -f1 "$work/validation_repaired" | uniq -c | awk '{ print "    " $2 " run " $3 ": " $1 }'
  echo "    for one: $(head -n 1 "$work/validation_repaired" | cut -d' ' -f3-)"
fi
if [ -s "$work/validation_warnings" ]; then
  echo "the validations' warnings:"
  kinds validation_warnings
fi
echo "$failures failed runs"
exit "$failed"
