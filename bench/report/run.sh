#!/usr/bin/env bash
# 1000 labels, one copy each (125 A4 sheets of 4 x 2 labels), to PDF: our report kit
# through the built-in label template against gLabels' batch program with an
# equivalent template, on the same records, in the same run. Prints wall time and
# peak memory (maximum resident set size) of each, best of RUNS runs.
#   bench/report/run.sh [BUILD_DIR] [COUNT] [RUNS]
# BUILD_DIR is a build configured with -DPLOMBINKI_BENCH=ON (default: build).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
count="${2:-1000}"
runs="${3:-3}"
bench="$build/bench/report/report_labels_bench"
[ -x "$bench" ] || { echo "run.sh: $bench not built (configure with -DPLOMBINKI_BENCH=ON)" >&2; exit 1; }
command -v glabels-3-batch >/dev/null || { echo "run.sh: glabels-3-batch missing (scripts/install-deps)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# The same records for gLabels: a tab-separated file and the label's picture.
"$bench" --peer "$count" "$work" 2>/dev/null
promo="$(grep -o 'Plombinki Elektryczne – [^"]*' "$here/../../app/templates/labeltemplates.cpp" | head -1)"
sed -e "s|@DIR@|$work|g" -e "s|@PROMO@|$promo|" "$here/plombinki-4x2.glabels.in" > "$work/plombinki.glabels"

# measure NAME COMMAND...: best wall time and its peak memory over the runs
measure() {
  local name="$1"; shift
  local best="" rss=""
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
    read -r wall kib < "$work/time.txt"
    if [ -z "$best" ] || awk "BEGIN{exit !($wall < $best)}"; then best="$wall"; rss="$kib"; fi
  done
  echo "$name $best $rss"
}

ours=$(measure "plombinki" "$bench" "$count" "$work/plombinki.pdf")
peer=$(measure "glabels" glabels-3-batch -o "$work/glabels.pdf" "$work/plombinki.glabels")
pages_ours=$(pdfinfo "$work/plombinki.pdf" 2>/dev/null | awk '/^Pages:/{print $2}')
pages_peer=$(pdfinfo "$work/glabels.pdf" 2>/dev/null | awk '/^Pages:/{print $2}')
size_ours=$(stat -c %s "$work/plombinki.pdf")
size_peer=$(stat -c %s "$work/glabels.pdf")

read -r _ t1 m1 <<< "$ours"
read -r _ t2 m2 <<< "$peer"
printf '%-22s %10s %14s %8s %12s\n' "labels: $count" "wall [s]" "peak RSS [MiB]" "pages" "PDF [KiB]"
printf '%-22s %10s %14s %8s %12d\n' "report kit (ours)" "$t1" "$(awk "BEGIN{printf \"%.1f\", $m1/1024}")" "${pages_ours:-?}" $((size_ours / 1024))
printf '%-22s %10s %14s %8s %12d\n' "glabels-3-batch" "$t2" "$(awk "BEGIN{printf \"%.1f\", $m2/1024}")" "${pages_peer:-?}" $((size_peer / 1024))
awk "BEGIN{printf \"gLabels / ours: time %.2fx, memory %.2fx\\n\", $t2/$t1, $m2/$m1}"
