#!/bin/sh
# Stand-in for an unstructured solver that leaves results (usage:
# standin-uns-results.sh NAME, run in the run folder): copies the prepared
# results of the folder named by ORVIK_STANDIN_RESULTS (echo file, logs,
# layout lists and CGNS files, laid out as the solver writes them) into the
# folder it runs in, then polls the instruction file NAME.ins there. On
# "step" it copies the folder named by ORVIK_STANDIN_NEXT (the next time
# step) the same way, CGNS files before their layout lists, as the solver
# writes them; on "stop" it ends with 0. Without an instruction it gives up
# after ten minutes and ends with 1 (the test kills it sooner).
name="${1:-solver}"
copy_results() {
    # The CGNS files first, the lists that name them last.
    (cd "$1" && find . -type d) | while read -r d; do mkdir -p "$d"; done
    (cd "$1" && find . -type f ! -name '*.fvlayout') | while read -r f; do cp "$1/$f" "$f" || exit 2; done
    (cd "$1" && find . -type f -name '*.fvlayout') | while read -r f; do cp "$1/$f" "$f" || exit 2; done
}
if [ -n "$ORVIK_STANDIN_RESULTS" ]; then
    copy_results "$ORVIK_STANDIN_RESULTS" || exit 2
fi
echo "stand-in: results written"
i=0
while [ "$i" -lt 6000 ]; do
    i=$((i + 1))
    if [ -f "$name.ins" ]; then
        instruction=$(cat "$name.ins")
        rm -f "$name.ins"
        case "$instruction" in
        stop)
            echo "stand-in: stopped"
            exit 0
            ;;
        step)
            copy_results "$ORVIK_STANDIN_NEXT" || exit 2
            echo "stand-in: step written"
            ;;
        esac
    fi
    sleep 0.1
done
exit 1
