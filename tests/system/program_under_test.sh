# Sourced by the end-to-end scripts: checks the tools a script needs, keeps the
# program's output in a log, and ends the program when the script ends.
#   need_tools import xdotool     # exit 2 when one is missing
#   "$program" >"$log" 2>&1 & program_pid=$!
#   alive "while recording"       # exit 1, with the log, when the program ended
script_name="$(basename "$0")"

need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$script_name: $tool is missing (install imagemagick, xdotool and sox)" >&2
      exit 2
    fi
  done
}

log="$(mktemp "${TMPDIR:-/tmp}/osc-program.XXXXXX")"
program_pid=""
# The program's settings live in a configuration folder of the test's own:
# with_xvfb.sh makes one; a script run without it makes its own here.
own_config_home=""
if [ -z "${OSC_TEST_CONFIG_HOME:-}" ]; then
  own_config_home="$(mktemp -d "${TMPDIR:-/tmp}/osc-config.XXXXXX")"
  export XDG_CONFIG_HOME="$own_config_home" OSC_TEST_CONFIG_HOME="$own_config_home"
fi
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  rm -f "$log"
  if [ -n "$own_config_home" ]; then rm -rf "$own_config_home"; fi
}
trap cleanup EXIT

alive() {
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "$script_name: the program ended $1" >&2
    cat "$log" >&2 || true
    exit 1
  fi
}
