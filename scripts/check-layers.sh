#!/usr/bin/env bash
# Fails when a folder of a library includes a folder it must not see (see TollwardCore/README.md
# and TollwardUI/README.md). An entry "Folder/File" allows that one header of another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A core=(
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
declare -A ui=(
    [Kit]=""
    [Runtime]="Kit"
    [MenuBar]="Kit Runtime Settings/AboutPresentation"
    [Toasts]="Kit Runtime"
    [AppDetail]="Kit Runtime"
    [Settings]="Kit Runtime AppDetail MenuBar/MenuBarPanel"
)
status=0
check() {
    local library=$1
    local -n allowed=$2
    local line file from to header
    while IFS= read -r line; do
        file=${line%%:*}
        from=$(cut -d/ -f2 <<<"$file")
        header=$(sed -E "s|.*#include \"$library/([A-Za-z0-9]+/[A-Za-z0-9]+)\.hpp\".*|\1|" <<<"$line")
        to=${header%%/*}
        if [ "$from" != "$to" ] && [[ " ${allowed[$from]-} " != *" $to "* ]] &&
            [[ " ${allowed[$from]-} " != *" $header "* ]]; then
            echo "$file includes $header, which $library/$from/ must not use"
            status=1
        fi
    done < <(git grep -n "#include \"$library/" -- "$library/*/*.hpp" "$library/*/*.cpp")
}
check TollwardCore core
check TollwardUI ui
exit $status
