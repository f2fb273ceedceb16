#!/bin/sh
# Stand-in for an unstructured solver run (usage: standin-unstructured.sh NAME).
# Prints one line per iteration and polls the instruction file NAME.ins in
# its working folder; on the instruction "stop" it saves its result into
# NAME.result and ends with 0. Without an instruction it gives up after a
# minute and ends with 1.
name="${1:-solver}"
i=0
while [ "$i" -lt 600 ]; do
    i=$((i + 1))
    echo "iteration $i"
    if [ -f "$name.ins" ] && grep -qx 'stop' "$name.ins"; then
        echo "stopped at iteration $i" > "$name.result"
        echo "data saved"
        exit 0
    fi
    sleep 0.1
done
exit 1
