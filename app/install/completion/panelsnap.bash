# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for panelsnap                                       -*- shell-script -*-
# Completes the commands, their options, the model names and the serial ports. Needs only bash;
# the bash-completion package loads it on demand from share/bash-completion/completions.

# The names -m takes, as in the settings file; the program accepts them in any letter case.
_panelsnap_model_names=("F v3.1" "F v2.2" "H 4" "Tavro" "tinySA" "tinySA Ultra" "V2" "SV4401A" "SV6301A"
    "JNCRadio VNA 3G" "tinyPFA" "auto")

# Fills COMPREPLY with the words of "$@" that start with $cur, in any letter case. Words with
# spaces are escaped, unless the user opened a quote: then readline closes it.
_panelsnap_offer() {
    local typed=$cur quote=
    case $typed in
    \"* | \'*)
        quote=${typed:0:1}
        typed=${typed:1}
        ;;
    *) typed=${typed//\\/} ;;
    esac
    local word
    for word in "$@"; do
        [[ ${word,,} == "${typed,,}"* ]] || continue
        if [ -n "$quote" ]; then
            COMPREPLY+=("$word")
        else
            COMPREPLY+=("$(printf '%q' "$word")")
        fi
    done
}

# Files whose extension is one of "$@" (any letter case), and folders to reach them.
_panelsnap_files() {
    compopt -o filenames 2>/dev/null
    local path extension
    while IFS= read -r path; do
        if [ -d "$path" ]; then
            COMPREPLY+=("$path")
            continue
        fi
        for extension in "$@"; do
            if [[ ${path,,} == *."$extension" ]]; then
                COMPREPLY+=("$path")
                break
            fi
        done
    done < <(compgen -f -- "$cur")
}

# The serial ports the program itself lists (no device is opened for that); anything else that
# is typed as a path (a stand-in's link, say) completes as a file.
_panelsnap_ports() {
    local program=${1/#\~/$HOME} device rest ports=()
    while IFS=$'\t' read -r device rest; do
        [ -n "$device" ] && ports+=("$device")
    done < <("$program" ports 2>/dev/null)
    _panelsnap_offer "${ports[@]}"
    if [ ${#COMPREPLY[@]} -eq 0 ]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}

_panelsnap() {
    COMPREPLY=()
    local cur=${COMP_WORDS[COMP_CWORD]} cword=$COMP_CWORD option=
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    # --option=value: bash splits at "=" when COMP_WORDBREAKS has it, which is the default.
    if [ "$cur" = "=" ] && [[ $prev == --* ]]; then
        option=$prev cur=
    elif [ "$prev" = "=" ] && [ "$cword" -ge 2 ]; then
        option=${COMP_WORDS[cword - 2]}
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*} cur=${cur#*=}
    elif [[ $prev == -* ]]; then
        option=$prev
    fi

    if [ "$cword" -eq 1 ]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "capture files ports serve record" -- "$cur")
        fi
        return
    fi

    local command=${COMP_WORDS[1]} options
    case $command in
    capture) options="--port --model --output --raw --invert --scale --every --count --help" ;;
    ports) options="--probe --help" ;;
    serve) options="--port --model --listen --token --view-only --cert --key --help" ;;
    record) options="--port --model --output --seconds --scale --invert --help" ;;
    files) options="--port --output --yes --help" ;;
    *) return ;;
    esac

    case $option in
    -p | --port)
        _panelsnap_ports "$1"
        return
        ;;
    -m | --model)
        _panelsnap_offer "${_panelsnap_model_names[@]}"
        return
        ;;
    -o | --output)
        if [ "$command" = files ]; then
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        elif [ "$command" = record ]; then
            _panelsnap_files gif webp
        else
            _panelsnap_files png jpg jpeg bmp
        fi
        return
        ;;
    --cert | --key)
        _panelsnap_files pem crt cer key
        return
        ;;
    --scale)
        mapfile -t COMPREPLY < <(compgen -W "1 2 3 4" -- "$cur")
        return
        ;;
    --listen)
        mapfile -t COMPREPLY < <(compgen -W "127.0.0.1:8765 0.0.0.0:8765" -- "$cur")
        return
        ;;
    --token | --every | --count | --seconds)
        # A value of the user's own: nothing to offer.
        return
        ;;
    esac
    # Only "files" takes words of its own: first what to do; the names are on the instrument.
    if [ "$command" = files ] && [[ $cur != -* ]]; then
        local word
        for word in "${COMP_WORDS[@]:2:cword-2}"; do
            case $word in list | get | rm) return ;; esac
        done
        mapfile -t COMPREPLY < <(compgen -W "list get rm" -- "$cur")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
}

complete -F _panelsnap panelsnap
