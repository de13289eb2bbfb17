# The part check-readme-cpp and check-readme-java share, sourced by them once
# README and NAME are set: a work folder removed when the script ends, the
# README's marked blocks of the sample NAME, and the run of its commands.
#   . "$(dirname "$0")/readme-samples.sh"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# dash runs no EXIT trap on a signal it does not trap.
trap 'exit 130' INT
trap 'exit 143' TERM

# The lines of the fenced block after the marker line, fences left out.
block_after() {
  awk -v marker="$1" '
    $0 == marker { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }' "$README"
}

# The sample, the block after "<!-- KIND sample: NAME -->", as $WORK/sample,
# and its commands as $WORK/commands; exits when either is missing.
#   extract_sample KIND LANGUAGE
extract_sample() {
  block_after "<!-- $1 sample: $NAME -->" >"$WORK/sample"
  block_after "<!-- commands of $NAME -->" >"$WORK/commands"
  for part in sample commands; do
    if [ ! -s "$WORK/$part" ]; then
      echo "no $part of the $2 sample $NAME in $README" >&2
      exit 1
    fi
  done
}

# Runs the commands in the folder with BIN first on the PATH, each to end with
# status 0, and prints what they print; when the README gives the output, in
# the block after "<!-- output of NAME -->", exits unless they printed it.
#   run_commands FOLDER BIN
run_commands() {
  (cd "$1" && PATH="$2:$PATH" sh -eu "$WORK/commands") >"$WORK/output"
  cat "$WORK/output"
  block_after "<!-- output of $NAME -->" >"$WORK/expected"
  if [ -s "$WORK/expected" ]; then
    diff -u "$WORK/expected" "$WORK/output" || { echo "$NAME printed other than the README shows"; exit 1; }
    echo "$NAME printed what the README shows"
  fi
}
