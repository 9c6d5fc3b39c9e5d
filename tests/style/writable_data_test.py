#!/usr/bin/env python3
"""Lists the writable variables that the game's libraries and programs define:
objects in .data, .bss and their thread-local twins .tdata and .tbss (readelf
types OBJECT and TLS), at namespace scope, static members or function statics.
One run of the game owns all its state, so each one found must be on the
allow-list with why it stays.

    writable_data_test.py --allow FILE NAME=PATH...
    writable_data_test.py --expect SYMBOL... -- NAME=PATH...

NAME is the library or program as CMake names it, PATH its archive or program.
A program is read for what it adds to the archives it links (its own files and
the code of other people's headers); data a shared library brings along by copy
relocation (stderr@GLIBC...) is not the program's. Exit status 1 when a
variable is not allowed or an allowed one is no longer found anywhere (the
list then says more than the code does); with --expect, when the variables
found are not exactly those named (the test of this test).

The allow-list: blocks of lines, each one or more comment lines (the why)
followed by lines `WHERE SYMBOL`: WHERE the library or program, or * for any;
SYMBOL as c++filt prints it, where * stands for any run of characters.
"""
import re
import subprocess
import sys

# Made by the compiler or the C runtime, never a variable of the source.
COMPILER_MADE = re.compile(r"^(_ZTV|_ZTI|_ZTS|_ZGV|_ZTH|_ZTW|DW\.ref\.|__tls_guard$)")


def writable_sections(headers):
    """Section number -> name, for the writable sections that hold variables."""
    found = {}
    for line in headers:
        m = re.match(r"\s*\[\s*(\d+)\]\s+(\S+)\s+\S+\s+\S+\s+\S+\s+\S+\s+\S+\s+(\S*)", line)
        if not m:
            continue
        number, name, flags = int(m.group(1)), m.group(2), m.group(3)
        if "W" not in flags or "A" not in flags or name.startswith(".data.rel.ro"):
            continue
        if re.match(r"^\.(data|bss|tdata|tbss)(\.|$)", name):
            found[number] = name
    return found


def variables(path):
    """The mangled names of the writable variables in an archive or a program."""
    out = subprocess.run(["readelf", "-SsW", path], check=True, capture_output=True, text=True).stdout
    names = set()
    # One block per object file of an archive; a program is one block.
    for block in re.split(r"\n(?=File: )", out):
        lines = block.splitlines()
        sections = writable_sections(lines)
        in_symbols = False
        for line in lines:
            if line.startswith("Symbol table '.symtab'"):
                in_symbols = True
                continue
            if line.startswith("Symbol table "):
                in_symbols = False
                continue
            if not in_symbols:
                continue
            fields = line.split()
            # Num: Value Size Type Bind Vis Ndx Name
            if len(fields) < 8 or not fields[0].endswith(":"):
                continue
            size, kind, ndx, name = fields[2], fields[3], fields[6], fields[7]
            if kind not in ("OBJECT", "TLS") or "@" in name or COMPILER_MADE.match(name):
                continue
            if int(size, 0) == 0:
                continue
            if ndx == "COM" or (ndx.isdigit() and int(ndx) in sections):
                names.add(name)
    return names


def demangle(names):
    names = sorted(names)
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True, text=True).stdout
    return dict(zip(names, out.splitlines()))


def read_allow_list(path):
    """[(where, pattern, text)] and the faults of the file itself."""
    entries, faults = [], []
    why = False
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip():
                why = False
            elif line.startswith("#"):
                why = True
            elif not why:
                faults.append(f"{path}:{number}: no comment above says why: {line}")
            else:
                where, _, symbol = line.partition(" ")
                if not symbol.strip():
                    faults.append(f"{path}:{number}: a line is WHERE SYMBOL: {line}")
                    continue
                pattern = re.compile(".*".join(re.escape(part) for part in symbol.strip().split("*")) + "$")
                entries.append((where, pattern, line))
    return entries, faults


def scan(targets):
    """{target name: {demangled symbol}}, each program less what its archives hold."""
    found = {}
    from_archives = set()
    programs = []
    for name, path in targets:
        mangled = variables(path)
        if path.endswith(".a"):
            from_archives |= mangled
            found[name] = mangled
        else:
            programs.append((name, mangled))
    for name, mangled in programs:
        found[name] = mangled - from_archives
    everything = demangle(set().union(*found.values()) if found else set())
    return {name: {everything[m] for m in mangled} for name, mangled in found.items()}


def main(argv):
    allow, expect = None, None
    if argv[:1] == ["--allow"] and len(argv) > 1:
        allow, rest = argv[1], argv[2:]
    elif argv[:1] == ["--expect"] and "--" in argv:
        split = argv.index("--")
        expect, rest = set(argv[1:split]), argv[split + 1 :]
    else:
        sys.exit(__doc__)
    targets = [tuple(arg.split("=", 1)) for arg in rest]
    if not targets or any(len(t) != 2 for t in targets):
        sys.exit(__doc__)
    found = scan(targets)

    if expect is not None:
        seen = set().union(*found.values())
        for symbol in sorted(seen - expect):
            print(f"found but not expected: {symbol}")
        for symbol in sorted(expect - seen):
            print(f"expected but not found: {symbol}")
        return 0 if seen == expect else 1

    entries, faults = read_allow_list(allow)
    used = set()
    for name in sorted(found):
        for symbol in sorted(found[name]):
            hits = [e for e in entries if e[0] in ("*", name) and e[1].match(symbol)]
            used.update(e[2] for e in hits)
            if not hits:
                faults.append(f"{name}: {symbol}")
    for _, _, line in entries:
        if line not in used:
            faults.append(f"{allow}: allowed, but no longer found: {line}")
    for fault in faults:
        print(fault)
    print(f"{sum(len(s) for s in found.values())} writable variables in {len(found)} libraries and programs,"
          f" {len(faults)} not as the allow-list says")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
