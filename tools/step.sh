# Sourced by the set-up scripts. step TITLE COMMAND...: runs the command with its
# output in "$log" and prints one line, "$step_prefix: TITLE... done (N s)"; when
# the command fails, the end of the log follows and the script exits with its code.
step() {
  local title="$1" start=$SECONDS code=0
  shift
  printf '%s: %s... ' "$step_prefix" "$title"
  "$@" >>"$log" 2>&1 || code=$?
  if [ "$code" -eq 0 ]; then
    echo "done ($((SECONDS - start)) s)"
    return 0
  fi
  echo "failed"
  echo "$step_prefix: the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit "$code"
}
