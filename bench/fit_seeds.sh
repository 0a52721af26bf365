#!/bin/sh
# The fitting engine beside lmder over several seeds of the drawn families:
# runs bench_fit_reference once per seed (both starting lambdas, 10 and
# 0.001) and prints one table, family x seed x lambda, and the sums over the
# families per lambda. The columns: fits; how they ended (done, many: "Too
# many iterations.", fail: a failure); f_tol and f_14, the false "Done."
# by the judge held to the engine's tolerance and to 1e-14, and f_many, the
# false "Too many iterations."; above, the fits more than 1 % above
# lmder's chi-square where lmder's end is a bounded minimum; bound, the fits
# where it is; at_min, the "Too many iterations." at a minimum (the judge
# from the end gains less than 1e-6 of chi-square, or no more than the
# floor); short, the fits where lmder from the same start reached the
# minimum but the engine said "Too many iterations." or ended more than
# twice above it; reach, the fits where lmder reached it; the medians of engine time / lmder time, of the engine's
# passes, of lmder's Jacobian evaluations and of passes / njev per fit; then
# the count of each end by its name (end:<name>=n) and of the false "Done."
# of each end (false_tol:<name>=n, false_14:<name>=n), and the at_min and
# short fits by their ends (at_min:<name>=n, short:<name>=n). The head of
# bench/bench_fit_reference.cpp says what each means exactly.
#
#   bench/fit_seeds.sh [build dir]      (default build/release)
#
# SEEDS (default "101 11 501 901": the default seed and three fresh ones)
# and FAMILIES (a benchmark filter, default the drawn families, six512, the
# short fits and the families of six to ten digits) choose what runs;
# FAMILIES='digits' runs the families of six to ten digits alone; FAMILIES='short' runs the short fits
# alone (short/cp/two, short/gw/one-branch2 one of their kinds),
# FAMILIES='drawn|six512|short|model|single|no_leads|last_set|far512' adds
# the older families. Build first with
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELAMOR_BENCH=ON
#   ninja -C build/release bench_fit_reference
set -eu

build=${1:-build/release}
bench=$build/bench/bench_fit_reference
seeds=${SEEDS:-101 11 501 901}
families=${FAMILIES:-drawn|six512|short|digits}

if [ ! -x "$bench" ]; then
  echo "no $bench: build the target bench_fit_reference first" >&2
  exit 1
fi

# TABLE=<file> keeps the rows (appended to the file).
table=${TABLE:-$(mktemp)}
log=$(mktemp)
if [ -n "${TABLE:-}" ]; then
  trap 'rm -f "$log"' EXIT
else
  trap 'rm -f "$table" "$log"' EXIT
fi

for seed in $seeds; do
  echo "seed $seed ..." >&2
  if ! VELAMOR_FIT_SEED=$seed VELAMOR_FIT_TABLE=$table "$bench" \
      --benchmark_filter="BM_Families/($families)/" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
done

printf '%-22s %5s %6s %5s %5s %5s %5s %5s %5s %5s %5s %5s %6s %5s %5s %6s %6s %6s %6s  %s\n' \
  family seed lambda fits done many fail f_tol f_14 f_many above bound at_min short reach time passes njev p/njev ends
# Stable by family, so the seeds keep their order within a family.
sort -s -k1,1 "$table"
echo
awk '{ fits[$3] += $4; done_[$3] += $5; many[$3] += $6; fail[$3] += $7;
       ftol[$3] += $8; f14[$3] += $9; fmany[$3] += $10; above[$3] += $11; bound[$3] += $12
       atmin[$3] += $13; short_[$3] += $14; reach[$3] += $15
       for (i = 20; i <= NF; ++i) { split($i, kv, "="); named[$3 " " kv[1]] += kv[2] } }
     END { for (l in fits)
             printf "all families, lambda %-6s fits %d  done %d  too_many %d  failed %d  false_done_tol %d  false_done_14 %d  false_too_many %d  above %d  bounded %d  many_at_minimum %d  short_of_lmder %d  reached %d\n",
                    l, fits[l], done_[l], many[l], fail[l], ftol[l], f14[l], fmany[l], above[l], bound[l], atmin[l], short_[l], reach[l]
           for (k in named) printf "all families, lambda %s=%d\n", k, named[k] }' "$table" | sort
echo
# Per family, over the seeds and both lambdas: the share of the fits short
# of lmder, and the least and largest time ratio of a row.
awk '{ f = $1; fits[f] += $4; done_[f] += $5; many[f] += $6; ftol[f] += $8; f14[f] += $9
       atmin[f] += $13; short_[f] += $14; reach[f] += $15
       if (!(f in low) || $16 < low[f]) low[f] = $16
       if (!(f in high) || $16 > high[f]) high[f] = $16 }
     END { for (f in fits)
             printf "%-22s fits %5d  done %5d  too_many %5d  false_done_tol %4d  false_done_14 %4d  many_at_minimum %4d  short_of_lmder %4d (%.1f %%)  reached %5d  time_ratio %.2f to %.2f\n",
                    f, fits[f], done_[f], many[f], ftol[f], f14[f], atmin[f], short_[f], 100.0 * short_[f] / fits[f], reach[f], low[f], high[f] }' "$table" | sort
