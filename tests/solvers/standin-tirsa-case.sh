#!/bin/sh
# Stand-in for a Tirsa run that leaves results (started as the solver or its
# launcher, any arguments): copies the prepared results of the folder named
# by ORVIK_STANDIN_RESULTS (plot files, layout lists, logs, echo file) into
# the folder it runs in, prints one line per iteration and polls the
# instruction file "tirsa.ins" there; on the instruction "stop" it ends with
# 0. Without an instruction it gives up after a minute and ends with 1.
if [ -n "$ORVIK_STANDIN_RESULTS" ]; then
    cp -R "$ORVIK_STANDIN_RESULTS"/. . || exit 2
fi
echo "tirsa case stand-in: results written"
i=0
while [ "$i" -lt 600 ]; do
    i=$((i + 1))
    echo "iteration $i"
    if [ -f tirsa.ins ] && grep -qx 'stop' tirsa.ins; then
        echo "tirsa case stand-in: data saved"
        exit 0
    fi
    sleep 0.1
done
exit 1
