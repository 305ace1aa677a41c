#!/bin/sh
# Runs a ThreadSanitizer-built test. Where the kernel's address-space
# randomisation leaves the sanitizer no room for its shadow memory, it stops
# with "unexpected memory mapping"; then run it again with randomisation off
# for that one process.
output=$("$@" 2>&1)
status=$?
case "$output" in
*"unexpected memory mapping"*)
    output=$(setarch "$(uname -m)" -R "$@" 2>&1)
    status=$?
    ;;
esac
printf '%s\n' "$output"
exit $status
