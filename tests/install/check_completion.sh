#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the bash completion as bash would on a table of command lines and compares what it offers.
# Usage: check_completion.sh COMPLETION_FILE PANELSNAP_EXECUTABLE
set -euo pipefail
completion=$(realpath "$1") program=$(realpath "$2")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
cd "$work/files"
touch shot.png old.JPG notes.txt clip.gif clip.webp
mkdir pictures
# A panelsnap that lists two serial ports as the real one does (a build machine has none).
mkdir "$work/bin"
cat >"$work/bin/panelsnap" <<'EOF'
#!/bin/sh
[ "$1" = ports ] || exit 2
printf '/dev/ttyACM0\t0483:5740\tNanoVNA-H 4\tH 4\n/dev/ttyUSB3\t-\t-\t-\n'
EOF
chmod +x "$work/bin/panelsnap"

# What the completion offers for the words given (the last is the one being completed), sorted,
# one per line. The words are split as bash splits them: "--model=x" is three words.
offered() {
    PATH="$work/bin:$PATH" bash --norc --noprofile -c '
        . "$1" || exit
        [ "$(complete -p panelsnap)" = "complete -F _panelsnap panelsnap" ] || exit
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        _panelsnap panelsnap "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$completion" "$@" || fail "bash cannot load $completion"
}

failures=0
expect() {
    local want=$1
    shift
    local got
    got=$(offered "$@" | paste -sd' ')
    if [ "$got" = "$want" ]; then
        echo "ok: panelsnap ${*:2} -> $got"
    else
        echo "FAIL: panelsnap ${*:2}: offered \"$got\", expected \"$want\"" >&2
        failures=$((failures + 1))
    fi
}

expect "capture files ports record serve" panelsnap ""
expect "capture" panelsnap c
expect "--help --version" panelsnap -
expect "--count --every --help --invert --model --output --port --raw --scale" panelsnap capture --
expect "--help --probe" panelsnap ports ""
expect "get list rm" panelsnap files ""
expect "--help --output --port --yes" panelsnap files rm a.bmp --
expect "--view-only" panelsnap serve --v
expect "--scale --seconds" panelsnap record --s
expect "--cert --help --key --listen --model --port --token --view-only" panelsnap serve --
# Values: models (spaces escaped, or left to an open quote), ports, files, numbers.
expect 'tinyPFA tinySA tinySA\ Ultra' panelsnap capture -m tiny
expect 'tinySA Ultra' panelsnap capture -m '"tinySA U'
expect 'H\ 4' panelsnap capture --model = h
expect 'F\ v2.2 F\ v3.1' panelsnap record -m F
expect "/dev/ttyACM0 /dev/ttyUSB3" panelsnap capture -p ""
expect "/dev/ttyUSB3" panelsnap serve --port /dev/ttyU
expect "old.JPG pictures shot.png" panelsnap capture -o ""
expect "clip.gif clip.webp pictures" panelsnap record --output ""
expect "1 2 3 4" panelsnap capture --scale ""
expect "" panelsnap capture --every ""
expect "" panelsnap bogus ""
# An option's value is not taken for an option: after it come the options again.
expect "--raw" panelsnap capture -m auto --ra

# Every model name offered is one the program takes: a wrong one is a usage error (status 2); a
# right one goes on to open the port, which does not exist.
models=$(offered panelsnap capture -m '"')
[ -n "$models" ] || fail "no model offered"
while IFS= read -r model; do
    status=0
    "$program" capture -m "$model" -p "$work/no-such-port" -o "$work/x.png" >/dev/null 2>&1 || status=$?
    if [ $status -eq 2 ] || [ $status -eq 0 ]; then
        echo "FAIL: the program does not take the offered model \"$model\" (status $status)" >&2
        failures=$((failures + 1))
    fi
done <<<"$models"

[ $failures -eq 0 ] || fail "$failures completion(s) wrong"
echo "bash completion: ok"
