"""The "how to play" page and the muted mark.

The page is a card over the dimmed title, one row per rule with its picture on
the left; the game draws the words of each row beside it at run time, in its
own font (src/scenes/HowToPlay.cpp holds the same row table: keep the two
together). Only the page's heading is drawn here.
"""
from svgkit import svg, lin, rad, text, star_path, uid, _
import icons
import ui

W, H = 640, 480
CARD_X, CARD_W = 20, 600   # every row's card
ART_X = 26                 # the row's picture, left of the words at x 152
# (top, lines) of each row: turn, line of four, chain, gauges, grey blocks, keys.
ROWS = ((52, 3), (122, 2), (172, 3), (242, 4), (332, 2), (382, 4))
LINE = 20                  # the words' line height; a row is lines * LINE + 8 high


def row_height(lines):
    return lines * LINE + 8


def _arrow(cx, cy, r, clockwise, colour="#c0392b"):
    """Three quarters of a circle with its head: the way a group turns."""
    import math
    a0, a1 = (-200, 60) if clockwise else (20, 280)
    p = lambda a: (cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a)))
    (x0, y0), (x1, y1) = p(a0), p(a1)
    sweep = 1 if clockwise else 0
    end = a1 if clockwise else a0
    ex, ey = p(end)
    # The head points along the turn at the arrow's end.
    t = math.radians(end + (90 if clockwise else -90))
    hx, hy = math.cos(t), math.sin(t)
    nx, ny = -hy, hx
    head = "M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" % (
        ex + hx * 5, ey + hy * 5, ex - hx * 2 + nx * 4.5, ey - hy * 2 + ny * 4.5, ex - hx * 2 - nx * 4.5, ey - hy * 2 - ny * 4.5)
    if not clockwise:
        (x0, y0), (x1, y1) = (x1, y1), (x0, y0)
    arc = "M%.1f,%.1f A%.1f,%.1f 0 1 %d %.1f,%.1f" % (x0, y0, r, r, sweep, x1, y1)
    return ('<path d="%s" fill="none" stroke="#3a1e08" stroke-width="4.5" stroke-linecap="round"/>'
            '<path d="%s" fill="none" stroke="%s" stroke-width="2.4" stroke-linecap="round"/>'
            '<path d="%s" fill="%s" stroke="#3a1e08" stroke-width="1.2" stroke-linejoin="round"/>'
            % (arc, arc, colour, head, colour))


def _mouse(x, y, lit):
    """A small mouse, its left (lit 1) or right (lit 2) button lit."""
    left = "#ffb23a" if lit == 1 else "#fff8ea"
    right = "#ffb23a" if lit == 2 else "#fff8ea"
    return ('<path d="M%s,%s h9 v12 h-11 v-4 a7,7 0 0 1 2,-8 Z" fill="%s"/>' % (x + 2, y, left) +
            '<path d="M%s,%s h-9 v12 h11 v-4 a7,7 0 0 0 -2,-8 Z" fill="%s"/>' % (x + 20, y, right) +
            '<path d="M%s,%s h22 v7 a11,11 0 0 1 -22,0 Z" fill="#e9d2a8"/>'
            '<rect x="%s" y="%s" width="22" height="30" rx="11" fill="none" stroke="#3a1e08" stroke-width="1.8"/>'
            '<path d="M%s,%s V%s M%s,%s H%s" stroke="#3a1e08" stroke-width="1.4"/>'
            % (x, y + 12, x, y, x + 11, y, y + 12, x, y + 12, x + 22))


def _turn_art(top):
    s = 26
    g = icons._group(ART_X + 2, top + 7, 2 * s + 2)
    return (g + _mouse(ART_X + 62, top + 28, 1) + _arrow(ART_X + 73, top + 14, 9, False) +
            _mouse(ART_X + 92, top + 28, 2) + _arrow(ART_X + 103, top + 14, 9, True))


def _line_art(top):
    out = []
    for i in range(4):
        out.append(icons._block(3, ART_X + 6 + 26 * i, top + 12, 24))
    for i, (x, y) in enumerate(((ART_X + 6, top + 8), (ART_X + 60, top + 6), (ART_X + 106, top + 34))):
        out.append('<path d="%s" fill="#fffbe0" stroke="#d08a1a" stroke-width="1"/>' % star_path(x, y, 6, 2.2, 4, -90))
    return "".join(out)


def _chain_art(top):
    out = []
    # Three blues at rest and a fourth falling into their line, then the chain counter's number.
    for i in range(3):
        out.append(icons._block(2, ART_X + 4 + 24 * i, top + 40, 22))
    out.append(icons._block(2, ART_X + 76, top + 10, 22))
    out.append('<path d="M%s,%s V%s" stroke="#7a4a22" stroke-width="2" stroke-dasharray="3 3"/>' % (ART_X + 80, top + 2, top + 9))
    out.append('<path d="M%s,%s V%s" stroke="#7a4a22" stroke-width="2" stroke-dasharray="3 3"/>' % (ART_X + 94, top + 2, top + 9))
    out.append('<path d="M%s,%s l5,7 h-3 v7 h-4 v-7 h-3 Z" fill="#7a4a22" transform="rotate(180 %s %s)"/>'
               % (ART_X + 87, top + 33, ART_X + 87, top + 37))
    out.append(text(ART_X + 112, top + 38, "2", 26, "#ffc23a", font="DejaVu Sans", stroke="#3a1606", sw=5))
    return "".join(out)


def _gauge_art(top):
    g, w = uid("gf"), uid("gw")
    defs = (lin(g, [(0, "#f0d3a0"), (0.5, "#b98348"), (1, "#7a4a22")], 0, 0, 1, 0) +
            lin(w, [(0, "#100818"), (1, "#2a1c38")], 0, 0, 1, 0))
    x, y, h = ART_X + 30, top + 4, 80
    body = ('<rect x="%s" y="%s" width="44" height="%s" rx="9" fill="url(#%s)" stroke="#3a1e08" stroke-width="1.8"/>'
            '<rect x="%s" y="%s" width="14" height="%s" rx="3" fill="url(#%s)" stroke="#3a1e08"/>'
            '<rect x="%s" y="%s" width="10" height="%s" rx="3" fill="url(#%s)" stroke="#3a1e08"/>'
            # the main gauge (orange) well filled, the small one (cyan) part empty
            '<rect x="%s" y="%s" width="10" height="%s" fill="#ff9600"/>'
            '<rect x="%s" y="%s" width="6" height="%s" fill="#14eaef"/>'
            % (x, y, h, g, x + 7, y + 6, h - 12, w, x + 27, y + 6, h - 12, w,
               x + 9, y + 22, h - 30, x + 29, y + 50, h - 58))
    return "<defs>%s</defs>%s" % (defs, body)


def _grey_art(top):
    # A grey block over the drop-out row (the field's red band with its dashed edge), leaving it.
    return ('<rect x="%s" y="%s" width="110" height="16" fill="#c0392b" fill-opacity="0.25"/>'
            '<path d="M%s,%s H%s" stroke="#c0392b" stroke-opacity="0.7" stroke-dasharray="6 5" stroke-width="1.5"/>'
            % (ART_X + 6, top + 30, ART_X + 6, top + 30, ART_X + 116) +
            _blocker(ART_X + 44, top + 18, 24) +
            '<path d="M%s,%s l5,7 h-3 v6 h-4 v-6 h-3 Z" fill="#7a4a22" transform="rotate(180 %s %s)"/>'
            % (ART_X + 84, top + 20, ART_X + 84, top + 26))


def _blocker(x, y, size):
    inner = ui.blocker().strip()
    return inner.replace('<svg xmlns="http://www.w3.org/2000/svg" width="42" height="42"',
                         '<svg x="%.1f" y="%.1f" width="%.1f" height="%.1f"' % (x, y, size, size), 1)


def _pad(x, y):
    return ('<path d="M%s,%s h32 a9,9 0 0 1 8,12 l-4,6 a5,5 0 0 1 -8,0 l-2,-3 h-16 l-2,3 a5,5 0 0 1 -8,0 l-4,-6 '
            'a9,9 0 0 1 8,-12 Z" fill="#fff8ea" stroke="#3a1e08" stroke-width="1.6" stroke-linejoin="round"/>'
            '<path d="M%s,%s h6 M%s,%s v6" stroke="#3a1e08" stroke-width="2"/>'
            '<circle cx="%s" cy="%s" r="2.2" fill="#45a852"/><circle cx="%s" cy="%s" r="2.2" fill="#d8413a"/>'
            % (x + 4, y, x + 5, y + 7, x + 8, y + 4, x + 30, y + 9, x + 35, y + 5))


def _keycap(x, y, label):
    return ('<rect x="%s" y="%s" width="18" height="18" rx="4" fill="#fff8ea" stroke="#3a1e08" stroke-width="1.4"/>'
            % (x, y) + text(x + 9, y + 13.5, label, 11, "#4a2410", font="DejaVu Sans"))


def _keys_art(top):
    out = [_mouse(ART_X + 8, top + 8, 1)]
    for dx, dy, k in ((56, 10, "Z"), (76, 10, "X"), (36, 32, "\u2190"), (56, 32, "\u2193"), (76, 32, "\u2192")):
        out.append(_keycap(ART_X + dx, top + dy, k))
    out.append(_pad(ART_X + 36, top + 60))
    return "".join(out)


def howto_page():
    defs, body = ui.page_card("h",
                              # TRANSLATORS: the heading of the page that explains the rules and the keys
                              text(320, 36, _("あそびかた"), 22, "#fff3d6", stroke="#2a0c30", sw=4, fit=220))
    arts = (_turn_art, _line_art, _chain_art, _gauge_art, _grey_art, _keys_art)
    for (top, lines), art in zip(ROWS, arts):
        h = row_height(lines)
        body.append('<rect x="%d" y="%d" width="%d" height="%d" rx="8" fill="#ffffff" fill-opacity="0.55" '
                    'stroke="#c9a16a" stroke-width="1.2"/>' % (CARD_X, top, CARD_W, h))
        body.append('<rect x="%d" y="%d" width="120" height="%d" rx="6" fill="#e9cfa6" fill-opacity="0.55"/>'
                    % (ART_X - 2, top + 3, h - 6))
        body.append(art(top))
    return svg(W, H, "".join(body), defs)


def muted_mark():
    """A speaker with the music selector's red slash of silence, on a small dark plate."""
    g = uid("mm")
    defs = rad(g, [(0, "#3a2a4a"), (1, "#160c22")], cy=0.35, r=0.8)
    body = ('<rect x="1" y="1" width="26" height="26" rx="7" fill="url(#%s)" fill-opacity="0.85" stroke="#fff0d0" '
            'stroke-opacity="0.8" stroke-width="1.2"/>'
            '<path d="M6,11 H10 L15.5,6.5 V21.5 L10,17 H6 Z" fill="#fff3d6" stroke="#3a1e08" stroke-width="1" '
            'stroke-linejoin="round"/>'
            '<path d="M18.5,10.5 Q21,14 18.5,17.5" fill="none" stroke="#fff3d6" stroke-width="1.6" stroke-linecap="round"/>'
            '<path d="M5,23 L23,5" stroke="#3a0a0a" stroke-width="4.4" stroke-linecap="round"/>'
            '<path d="M5,23 L23,5" stroke="#e0503a" stroke-width="2.4" stroke-linecap="round"/>' % g)
    # Drawn on a 28-unit grid, shown 22 pixels wide: small beside everything the screens show.
    return svg(28, 28, body, defs).replace('width="28" height="28"', 'width="22" height="22"', 1)
