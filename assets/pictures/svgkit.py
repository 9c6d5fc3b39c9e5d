"""Small helpers for writing SVG by hand in Python."""

JP = "VL Gothic"
# The words of every other language: the same design, with proportional Latin
# letters (JP's are all of one width, as a typewriter's).
LATIN = "VL PGothic"
NUM = "DejaVu Sans"

_ids = [0]

# Words drawn into pictures go through _(): the data build sets the language's
# catalogue (tools/databuild.py), and records what each text must fit in.
_translate = [lambda s: s]
_latin = [False]  # a catalogue is set: the words are not Japanese
drawn_texts = []  # (text, font, size, weight, stroke width, width it must fit in)


def set_translation(fn):
    _translate[0] = fn if fn else (lambda s: s)
    _latin[0] = fn is not None
    del drawn_texts[:]


def _(s):
    return _translate[0](s)


def uid(prefix="g"):
    _ids[0] += 1
    return "%s%d" % (prefix, _ids[0])


def reset_ids():
    _ids[0] = 0


def svg(w, h, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<defs>%s</defs>%s</svg>\n' % (w, h, w, h, defs, body))


def lin(id_, stops, x1=0, y1=0, x2=0, y2=1, units=""):
    u = ' gradientUnits="userSpaceOnUse"' if units else ""
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
        o, c, (' stop-opacity="%s"' % a) if a is not None else "") for o, c, a in _norm(stops))
    return '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>' % (
        id_, x1, y1, x2, y2, u, s)


def rad(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=""):
    u = ' gradientUnits="userSpaceOnUse"' if units else ""
    f = ' fx="%s" fy="%s"' % (fx if fx is not None else cx, fy if fy is not None else cy)
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
        o, c, (' stop-opacity="%s"' % a) if a is not None else "") for o, c, a in _norm(stops))
    return '<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s%s>%s</radialGradient>' % (
        id_, cx, cy, r, f, u, s)


def _norm(stops):
    for st in stops:
        if len(st) == 2:
            yield st[0], st[1], None
        else:
            yield st


def blur(id_, sd):
    return ('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
            '<feGaussianBlur stdDeviation="%s"/></filter>' % (id_, sd))


def shadow(id_, dx=2, dy=3, sd=2, op=0.45):
    return ('<filter id="%s" x="-30%%" y="-30%%" width="160%%" height="160%%">'
            '<feGaussianBlur in="SourceAlpha" stdDeviation="%s"/>'
            '<feOffset dx="%s" dy="%s" result="o"/>'
            '<feComponentTransfer><feFuncA type="linear" slope="%s"/></feComponentTransfer>'
            '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>' % (id_, sd, dx, dy, op))


def text(x, y, s, size, fill, font=JP, anchor="middle", stroke=None, sw=0, weight="bold", extra="", fit=None):
    """fit: the width the text must stay within (its box), checked for every language."""
    if font == JP and _latin[0]:
        font = LATIN
    if fit:
        drawn_texts.append((s, font, size, weight, sw if stroke else 0, fit))
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    st = ' stroke="%s" stroke-width="%s" stroke-linejoin="round" paint-order="stroke"' % (stroke, sw) if stroke else ""
    return ('<text x="%s" y="%s" font-family="%s" font-size="%s" font-weight="%s" text-anchor="%s" '
            'fill="%s"%s%s>%s</text>' % (x, y, font, size, weight, anchor, fill, st, extra, s))


def star_path(cx, cy, r1, r2, n=5, rot=-90):
    import math
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + 180.0 * i / n)
        pts.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + " L".join(pts) + " Z"


def heart_path(cx, cy, s):
    """A heart about (cx, cy), s its half width."""
    f = lambda dx, dy: "%.2f,%.2f" % (cx + dx * s, cy + dy * s)
    return ("M%s C%s %s %s C%s %s %s C%s %s %s C%s %s %s Z" % (
        f(0, -0.35), f(-0.15, -1.05), f(-1.2, -0.95), f(-1.0, -0.1), f(-0.85, 0.4), f(-0.3, 0.6), f(0, 1.0),
        f(0.3, 0.6), f(0.85, 0.4), f(1.0, -0.1), f(1.2, -0.95), f(0.15, -1.05), f(0, -0.35)))
