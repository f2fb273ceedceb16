#!/bin/sh
# Stand-in for the Kovra solver. Records what it was started with: its
# working folder on the first line of the record file, then one argument per
# line. The record goes to $KOVRA_STANDIN_RECORD, or to "standin.record" in
# the working folder. It prints one line of output and ends with 0.
#
# With $KOVRA_STANDIN_SECONDS it runs instead, for at most that many
# seconds (then it ends with 1), reading the instruction file "kovra.ins" of
# its working folder the way the solver does: on a line "stop" it writes its
# restart data "restart/standin.restart" and ends with 0; other instructions
# are noted in the output and it runs on.
record="${KOVRA_STANDIN_RECORD:-standin.record}"
{
    pwd -P
    for argument in "$@"; do
        printf '%s\n' "$argument"
    done
} > "$record"
echo "kovra stand-in run $$"
if [ -z "$KOVRA_STANDIN_SECONDS" ]; then
    exit 0
fi
ticks=$((KOVRA_STANDIN_SECONDS * 10))
seen=""
while [ "$ticks" -gt 0 ]; do
    if [ -f kovra.ins ]; then
        instructions=$(cat kovra.ins)
        if printf '%s\n' "$instructions" | grep -qx 'stop'; then
            mkdir -p restart
            printf 'restart data of run %s\n' "$$" > restart/standin.restart
            echo "kovra stand-in stopped"
            exit 0
        fi
        if [ "$instructions" != "$seen" ]; then
            seen="$instructions"
            echo "kovra stand-in read: $instructions"
        fi
    fi
    sleep 0.1
    ticks=$((ticks - 1))
done
exit 1
