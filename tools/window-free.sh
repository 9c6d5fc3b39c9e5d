#!/bin/sh
# Lists the window code that a library or program of the windowless side
# holds: the replay viewer, SDL's functions (defined or called), and, for a
# program, an SDL library it loads. The score board and the replay tool stand
# on the game library alone, so the list must stay empty.
#   tools/window-free.sh FILE...    archives (.a) and programs
# Exit status 1 when anything is found, 2 when a file cannot be read.
found=0
for file in "$@"; do
    if ! nm -C "$file" > /tmp/window-free.$$ 2>/dev/null || ! grep -q ' [TtUW] ' /tmp/window-free.$$; then
        echo "$file: no symbols to read"
        rm -f /tmp/window-free.$$
        exit 2
    fi
    name=$(basename "$file")
    {
        grep -E 'ReplayViewer|ViewerPacer' /tmp/window-free.$$ | sed 's/^.* [A-Za-z] //' | sort -u | head -n 5 | sed "s|^|$name: viewer: |"
        grep -E ' [A-Za-z] (SDL|IMG|Mix|TTF)_[A-Za-z]' /tmp/window-free.$$ | sed 's/^.* [A-Za-z] //' | sort -u | head -n 5 |
            sed "s|^|$name: SDL: |"
        case "$file" in
            *.a) ;;
            *) ldd "$file" 2>/dev/null | grep -E 'libSDL2' | sed "s|^[[:space:]]*|$name: loads: |" ;;
        esac
    } > /tmp/window-free.$$.found
    rm -f /tmp/window-free.$$
    if [ -s /tmp/window-free.$$.found ]; then
        cat /tmp/window-free.$$.found
        found=1
    fi
    rm -f /tmp/window-free.$$.found
done
exit $found
