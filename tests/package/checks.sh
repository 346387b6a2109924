# shellcheck shell=bash
# The check helpers of the package checks (sourced): each check prints "ok" or "FAIL" with
# what it checked and counts the failures; finish ends the script with their verdict.
failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what" >&2
    failures=$((failures + 1))
  fi
}
not() { ! "$@"; }
has_line() { grep -qxF -- "$2" "$1"; }
# Whether a program loads a window library (Qt Widgets or Gui, X11, xcb, GL), or none; both
# fail when ldd cannot list what it loads.
window_library='lib(Qt6Widgets|Qt6Gui|X11|xcb|GL|EGL|OpenGL)'
loads_window_library() {
  local libraries
  libraries=$(ldd "$1") && grep -qE "$window_library" <<<"$libraries"
}
loads_no_window_library() {
  local libraries
  libraries=$(ldd "$1") && not grep -qE "$window_library" <<<"$libraries"
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$1: $failures checks failed" >&2
    exit 1
  fi
  echo "$1: every check passed"
}
