#!/bin/sh
# `make build` only builds: none of the commands it would run installs packages, so that a
# tree already set up never asks for root. `make test` still installs them first.
#   check-make-build.sh SOURCE_DIR
set -e
SRC="$1"
fail() { echo "check-make-build: $*" >&2; exit 1; }

commands=$(make -n -C "$SRC" --no-print-directory build BUILD=/nonexistent/build)
echo "$commands" | grep -q "cmake --build" || fail "make build does not build: $commands"
if echo "$commands" | grep -Eq "install-deps|apt-get|sudo"; then
    fail "make build would install packages: $commands"
fi
make -n -C "$SRC" --no-print-directory test BUILD=/nonexistent/build 2>/dev/null | grep -q "install-deps" ||
    fail "make test no longer installs the packages it needs"
echo "check-make-build: ok"
