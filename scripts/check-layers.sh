#!/usr/bin/env bash
# Fails when a folder of the core includes a folder it must not see (see TollwardCore/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
    [Foundation]=""
    [Platform]="Foundation"
    [Storage]="Foundation Platform"
    [Sampling]="Foundation Platform Storage"
    [Enforcement]="Foundation Platform Storage Sampling"
    [Warnings]="Foundation Platform Storage Sampling Enforcement"
    [Catalog]="Foundation Platform"
    [Online]="Foundation Platform Storage Catalog"
    [Engine]="Foundation Platform Storage Sampling Enforcement Warnings Catalog Online"
    [Diagnostics]="Foundation Platform Storage Sampling Enforcement Warnings Catalog Online Engine"
)
status=0
while IFS= read -r line; do
    file=${line%%:*}
    from=$(cut -d/ -f2 <<<"$file")
    to=$(sed -E 's|.*#include "TollwardCore/([A-Za-z]+)/.*|\1|' <<<"$line")
    if [ "$from" != "$to" ] && [[ " ${allowed[$from]-} " != *" $to "* ]]; then
        echo "$file includes $to/, which $from/ must not use"
        status=1
    fi
done < <(git grep -n '#include "TollwardCore/' -- 'TollwardCore/*/*.hpp' 'TollwardCore/*/*.cpp')
exit $status
