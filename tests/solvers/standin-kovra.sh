#!/bin/sh
# Stand-in for the Kovra solver. Records what it was started with: its
# working folder on the first line of the record file, then one argument per
# line. The record goes to $KOVRA_STANDIN_RECORD, or to "standin.record" in
# the working folder. It prints one line of output and ends with 0, or,
# with $KOVRA_STANDIN_SECONDS, becomes a sleep of that many seconds.
record="${KOVRA_STANDIN_RECORD:-standin.record}"
{
    pwd -P
    for argument in "$@"; do
        printf '%s\n' "$argument"
    done
} > "$record"
echo "kovra stand-in run $$"
if [ -n "$KOVRA_STANDIN_SECONDS" ]; then
    exec sleep "$KOVRA_STANDIN_SECONDS"
fi
exit 0
