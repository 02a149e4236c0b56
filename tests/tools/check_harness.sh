# Sourced by the command-line checks with the scratch folder as its argument: it starts the check in
# that folder, emptied, and gives `fail` to count failures and `finish` to report them and exit.
set -u
scratch=$1
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

finish() {
    echo "$failures failed"
    exit $((failures > 0))
}
