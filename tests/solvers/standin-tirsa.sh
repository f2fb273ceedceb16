#!/bin/sh
# Stand-in for the Tirsa solver or its launcher (started as: standin-tirsa.sh
# N [machinefile] "--f inputfile..."): writes the folder it runs in and then
# each of its arguments, one per line, into "standin-run.txt" there, prints a
# few lines and ends with 0, or with the code in ORVIK_STANDIN_EXIT when set.
{
    pwd
    for argument in "$@"; do
        printf '%s\n' "$argument"
    done
} > standin-run.txt
echo "tirsa stand-in: $# arguments"
echo "tirsa stand-in: reading inputfile"
echo "tirsa stand-in: done"
exit "${ORVIK_STANDIN_EXIT:-0}"
