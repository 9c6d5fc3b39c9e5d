"""The text lines of the story and epilogue scripts (assets/script/*.txt).

A script line "text, id, x, y, TEXT, frames" types TEXT out. The game's script
reader drops every ASCII space of a line and splits it at commas, so a text
can hold neither. A translated text gets them back through two bytes no
Japanese text uses, which the game draws as a space and a comma:
SPACE_BYTE and COMMA_BYTE.
"""

SPACE_BYTE = "\t"
COMMA_BYTE = "\x1f"


def text_lines(source):
    """(line number, text, fields before the text, fields after it) of each text command."""
    for number, line in enumerate(source.splitlines(), 1):
        body = line.split("#", 1)[0]
        fields = body.split(",")
        if fields[0].strip() != "text" or len(fields) < 6:
            continue
        text = fields[4].replace(" ", "")
        yield number, text, fields[:4], fields[5:]


def context(script_name):
    """The catalogue's context of a script's lines: its file name."""
    return script_name


def encode(text):
    """A translated text as a script can carry it."""
    return text.replace(" ", SPACE_BYTE).replace(",", COMMA_BYTE)


def translate(source, script_name, lookup):
    """The script with each text line's text replaced by lookup(context, text); the rest as it is."""
    out = []
    lines = source.splitlines(keepends=True)
    wanted = {n: (text, head, tail) for n, text, head, tail in text_lines(source)}
    for number, line in enumerate(lines, 1):
        if number in wanted:
            text, head, tail = wanted[number]
            end = "\n" if line.endswith("\n") else ""
            line = ",".join(head + [" " + encode(lookup(context(script_name), text))] + tail).rstrip("\n") + end
        out.append(line)
    return "".join(out)
