#!/usr/bin/env bash
# Runs tavo-json on a few inputs and checks the line it prints and its exit
# status. Usage: cli-test.sh path/to/tavo-json
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect STATUS LINE INPUT [OPTION...]: INPUT goes through a file and through
# standard input.
expect() {
  local status=$1 line=$2 input=$3
  shift 3
  printf '%s' "$input" > "$work/input"
  for source in file stdin; do
    local actual code
    if [ $source = file ]; then
      actual=$("$tool" "$@" "$work/input")
    else
      actual=$("$tool" "$@" - < "$work/input")
    fi
    code=$?
    if [ "$actual" != "$line" ] || [ $code -ne "$status" ]; then
      echo "FAIL ($source, $*): input [$input]"
      echo "  expected [$line] exit $status"
      echo "  got      [$actual] exit $code"
      failures=$((failures + 1))
    fi
  done
}

expect 0 '[1,2.5,"a\\\/\""]' ' [1, 2.5, "a\\/\""] trailing'
expect 0 '{"b":[true,null,"x"],"a":1}' '{"b":[true,null,"x"],"a":1}' --dictionary
expect 1 "error CJSONScannerErrorDomain -3 Could not scan dictionary. Key was not terminated with a ':' character." '{"a" 1}' --dictionary
expect 1 "error CJSONScannerErrorDomain -1 Could not scan dictionary. Dictionary that does not start with '{' character." ' {}' --dictionary
expect 1 "error CJSONScannerErrorDomain -9 Could not scan array. Array not terminated by a ']' character." '[1e+5]'
expect 0 'nothing' 'xyz'
expect 1 "error CJSONDeserializerErrorDomain -1 The operation couldn't be completed. (CJSONDeserializerErrorDomain error -1.)" ''
expect 0 '"café \ud83d"' '"caf\u00e9 \ud83d"'

"$tool" > /dev/null 2>&1
[ $? -eq 2 ] || { echo "FAIL: no argument should be a usage error"; failures=$((failures + 1)); }
"$tool" "$work/missing" > /dev/null 2>&1
[ $? -eq 2 ] || { echo "FAIL: a missing file should be a usage error"; failures=$((failures + 1)); }

[ $failures -eq 0 ] && echo "all tavo-json checks passed"
exit $((failures > 0))
