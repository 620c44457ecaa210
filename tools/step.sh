# Sourced by the set-up scripts. step TITLE COMMAND...: runs the command with its
# output in "$log" and prints one line, "$step_prefix: TITLE... done (N s)"; when
# the command fails, the end of the log follows and the script exits with its code.
# build_step TITLE COMMAND...: the same for a build that ninja runs, with its
# progress ("[120/337]", ninja's count of steps done and in all) on the way:
# rewritten in place on a terminal, a plain line at each tenth of the build elsewhere.
step() {
  local title="$1" start=$SECONDS code=0
  shift
  printf '%s: %s... ' "$step_prefix" "$title"
  "$@" >>"$log" 2>&1 || code=$?
  step_end "$title" "$start" "$code"
}

build_step() {
  local title="$1" start=$SECONDS statuses=()
  shift
  printf '%s: %s... ' "$step_prefix" "$title"
  { NINJA_STATUS="[%f/%t] " "$@" 2>&1 | step_progress "$title"; statuses=("${PIPESTATUS[@]}"); } || true
  step_end "$title" "$start" "${statuses[0]:-1}"
}

# Copies the build's output into "$log" and shows its progress.
step_progress() {
  local title="$1" line total=0 tenth shown=-1 terminal=0
  [ -t 1 ] && terminal=1
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\  ]] || continue
    # A build that first rechecks its configuration counts twice, from 0 each time.
    if [ "${BASH_REMATCH[2]}" != "$total" ]; then shown=-1; fi
    total="${BASH_REMATCH[2]}"
    if [ "$terminal" -eq 1 ]; then
      printf '\r\033[K%s: %s... [%s/%s]' "$step_prefix" "$title" "${BASH_REMATCH[1]}" "$total"
      continue
    fi
    tenth=$((BASH_REMATCH[1] * 10 / (total > 0 ? total : 1)))
    if [ "$tenth" -gt "$shown" ]; then
      shown=$tenth
      printf '[%s/%s]\n%s: %s... ' "${BASH_REMATCH[1]}" "$total" "$step_prefix" "$title"
    fi
  done
  if [ "$terminal" -eq 1 ] && [ "$total" != 0 ]; then printf '\r\033[K%s: %s... ' "$step_prefix" "$title"; fi
}

step_end() {
  local title="$1" start="$2" code="$3"
  if [ "$code" -eq 0 ]; then
    echo "done ($((SECONDS - start)) s)"
    return 0
  fi
  echo "failed"
  echo "$step_prefix: the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit "$code"
}

# counted N ONE MANY: "1 job", "4 jobs".
counted() {
  if [ "$1" = 1 ]; then echo "1 $2"; else echo "$1 $3"; fi
}
