#!/bin/sh
# Stand-in for a solver that crashes: prints a line, then dies of SIGSEGV
# (locally, or on a remote computer, where the SSH server reports the
# signal instead of an exit code).
echo "crash stand-in: starting"
kill -s SEGV $$
