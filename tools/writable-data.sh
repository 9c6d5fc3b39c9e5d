#!/bin/sh
# Lists the writable variables (namespace scope or static) that the game's
# rule libraries define: their .data, .bss and thread-local sections, less
# what the compiler makes (vtables, type info, guard variables). One run of
# the game owns all its state, so the list must stay empty.
#   tools/writable-data.sh ARCHIVE...      exit status 1 when any is found
found=0
for archive in "$@"; do
    objdump -t "$archive" |
        awk '$2 ~ /^[lg]$/ && $3 == "O" && $4 ~ /^\.(data|bss|tdata|tbss)(\.|$)/ && $4 !~ /^\.data\.rel\.ro/ { print $NF }' |
        grep -v -e '^_ZTV' -e '^_ZTI' -e '^_ZTS' -e '^_ZGV' -e '^DW\.ref\.' |
        c++filt > /tmp/writable-data.$$
    if [ -s /tmp/writable-data.$$ ]; then
        sed "s|^|$(basename "$archive"): |" /tmp/writable-data.$$
        found=1
    fi
    rm -f /tmp/writable-data.$$
done
exit $found
