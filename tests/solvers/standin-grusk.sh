#!/bin/sh
# Stand-in for the Grusk solver (started as: standin-grusk.sh N [machinefile]
# "--f inputfile..."): writes the folder it runs in and then each of its
# arguments, one per line, into "standin-run.txt" there, prints one line and
# ends with 0.
{
    pwd
    for argument in "$@"; do
        printf '%s\n' "$argument"
    done
} > standin-run.txt
echo "grusk stand-in ran"
