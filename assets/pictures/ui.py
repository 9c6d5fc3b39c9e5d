"""Blocks, frames, digits, labels, buttons and other pieces of the play and title screens."""
import math
from svgkit import svg, lin, rad, blur, shadow, text, star_path, heart_path, uid, JP, NUM, _

# Colour of each ordinary block: base, light, dark, symbol fill, symbol edge.
BLOCKS = {
    2: ("#3f7fd9", "#9cc8ff", "#1d3f85", "#eaf4ff", "#123070"),   # blue, drop
    3: ("#d8413a", "#ff9a88", "#7c1a16", "#fff0ea", "#6a1010"),   # red, heart
    4: ("#9a6236", "#d9a878", "#4e2c12", "#fbe6c8", "#3d200a"),   # brown, triangle
    5: ("#e9e6df", "#ffffff", "#9a958c", "#5a6478", "#2c3344"),   # white, star
    6: ("#f2c12e", "#fff0a0", "#a4760a", "#8a5a00", "#5a3a00"),   # yellow, diamond
    7: ("#45a852", "#a8e59a", "#1d5a28", "#f0ffe8", "#124020"),   # green, clover
}


def symbol(k, cx, cy, s, fill, edge):
    if k == 2:   # drop
        d = "M%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f A%.1f,%.1f 0 1 1 %.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f Z" % (
            cx, cy - s, cx + s * 0.15, cy - s * 0.6, cx + s * 0.7, cy - s * 0.1, cx + s * 0.7, cy + s * 0.3,
            s * 0.7, s * 0.7, cx - s * 0.7, cy + s * 0.3, cx - s * 0.7, cy - s * 0.1, cx - s * 0.15, cy - s * 0.6,
            cx, cy - s)
    elif k == 3:
        d = heart_path(cx, cy - s * 0.05, s * 0.82)
    elif k == 4:  # triangle
        d = "M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" % (cx, cy - s * 0.9, cx + s * 0.95, cy + s * 0.75, cx - s * 0.95, cy + s * 0.75)
    elif k == 5:
        d = star_path(cx, cy + s * 0.08, s * 1.0, s * 0.45)
    elif k == 6:  # diamond
        d = "M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" % (cx, cy - s, cx + s * 0.8, cy, cx, cy + s, cx - s * 0.8, cy)
    else:  # clover: three lobes and a stem
        r = s * 0.42
        return ('<g fill="{f}" stroke="{e}" stroke-width="1.6">'
                '<path d="M{x:.1f},{y1:.1f} Q{x2:.1f},{y2:.1f} {x3:.1f},{y3:.1f}" fill="none" stroke-width="2.6"/>'
                '<circle cx="{x:.1f}" cy="{a:.1f}" r="{r:.1f}"/><circle cx="{b:.1f}" cy="{c:.1f}" r="{r:.1f}"/>'
                '<circle cx="{d:.1f}" cy="{c:.1f}" r="{r:.1f}"/>'
                '<circle cx="{x:.1f}" cy="{c2:.1f}" r="{r2:.1f}" stroke="none"/></g>').format(
            f=fill, e=edge, x=cx, y1=cy + s * 0.1, x2=cx + s * 0.1, y2=cy + s * 0.7, x3=cx + s * 0.45, y3=cy + s * 0.95,
            a=cy - s * 0.5, b=cx - s * 0.48, c=cy + s * 0.05, d=cx + s * 0.48, r=r, c2=cy - s * 0.1, r2=r * 0.7)
    return '<path d="%s" fill="%s" stroke="%s" stroke-width="1.6" stroke-linejoin="round"/>' % (d, fill, edge)


def block(k):
    base, light, dark, sf, se = BLOCKS[k]
    g, h, sh = uid("bg"), uid("bh"), uid("bs")
    defs = (rad(g, [(0, light), (0.55, base), (1, dark)], cx=0.35, cy=0.3, r=0.85) +
            lin(h, [(0, "#ffffff", 0.75), (1, "#ffffff", 0)]) + shadow(sh, 0, 1, 0.8, 0.5))
    body = ('<rect x="1.5" y="1.5" width="39" height="39" rx="8" fill="url(#%s)" stroke="%s" stroke-width="2"/>'
            '<rect x="4" y="3.5" width="34" height="15" rx="6" fill="url(#%s)"/>'
            '<rect x="2.5" y="2.5" width="37" height="37" rx="7" fill="none" stroke="#ffffff" stroke-opacity="0.35"/>'
            '<g filter="url(#%s)">%s</g>' % (g, dark, h, sh, symbol(k, 21, 22, 11.5, sf, se)))
    return svg(42, 42, body, defs)


def blocker():
    g, h = uid("mg"), uid("mh")
    defs = (lin(g, [(0, "#b9bec6"), (0.5, "#7d848f"), (1, "#4a5059")], 0, 0, 1, 1) +
            lin(h, [(0, "#ffffff", 0.6), (1, "#ffffff", 0)]))
    rivets = "".join(
        '<circle cx="%d" cy="%d" r="2.6" fill="#d8dce2" stroke="#3a3f47" stroke-width="1"/>'
        '<circle cx="%.1f" cy="%.1f" r="0.9" fill="#ffffff"/>' % (x, y, x - 0.8, y - 0.8)
        for x, y in ((8, 8), (34, 8), (8, 34), (34, 34)))
    body = ('<rect x="1.5" y="1.5" width="39" height="39" rx="4" fill="url(#%s)" stroke="#2c3038" stroke-width="2"/>'
            '<rect x="4" y="4" width="34" height="34" rx="2" fill="none" stroke="#ffffff" stroke-opacity="0.3"/>'
            '<path d="M12,12 L30,30 M30,12 L12,30" stroke="#3a3f47" stroke-width="5" stroke-linecap="round"/>'
            '<path d="M12,12 L30,30 M30,12 L12,30" stroke="#a9afb8" stroke-width="2" stroke-linecap="round"/>'
            '<rect x="4" y="3.5" width="34" height="12" rx="3" fill="url(#%s)"/>%s' % (g, h, rivets))
    return svg(42, 42, body, defs)


def special(k):
    """Pictures 8 to 12: the death spirit's tokens, on a night-violet tile with a glow."""
    g, glow, bl = uid("sg"), uid("sw"), uid("sb")
    defs = (rad(g, [(0, "#6b4fa0"), (0.7, "#2e1d52"), (1, "#150b2a")], cy=0.4, r=0.8) +
            rad(glow, [(0, "#ffe9a8", 0.9), (1, "#ffe9a8", 0)]) + blur(bl, 1.2))
    frame = ('<rect x="1.5" y="1.5" width="39" height="39" rx="10" fill="url(#%s)" stroke="#0c0618" stroke-width="2"/>'
             '<rect x="3" y="3" width="36" height="36" rx="9" fill="none" stroke="#c9a8ff" stroke-opacity="0.5"/>'
             '<circle cx="21" cy="21" r="15" fill="url(#%s)" opacity="0.45"/>' % (g, glow))
    if k == 8:   # hourglass
        art = ('<path d="M12,8 H30 M12,34 H30" stroke="#e8c070" stroke-width="3" stroke-linecap="round"/>'
               '<path d="M14,9 C14,18 19,19 21,21 C23,19 28,18 28,9 Z M14,33 C14,24 19,23 21,21 C23,23 28,24 28,33 Z" '
               'fill="#dff2ff" fill-opacity="0.8" stroke="#f5e3b5" stroke-width="1.4"/>'
               '<path d="M17,33 C18,28 20,26 21,24 C22,26 24,28 25,33 Z M17.5,12 H24.5 L21,17 Z" fill="#f2b84a"/>')
    elif k == 9:  # small ghost
        art = ('<path d="M11,33 V19 A10,10 0 0 1 31,19 V33 L27.5,29.5 L24,33 L21,29.5 L18,33 L14.5,29.5 Z" '
               'fill="#f4f0ff" stroke="#3c2c66" stroke-width="1.6" stroke-linejoin="round"/>'
               '<ellipse cx="17" cy="20" rx="2" ry="3" fill="#3c2c66"/><ellipse cx="25" cy="20" rx="2" ry="3" fill="#3c2c66"/>'
               '<ellipse cx="21" cy="26" rx="2.2" ry="1.6" fill="#c05a7a"/>')
    elif k == 10:  # moon and scythe
        art = ('<path d="M27,8 A13,13 0 1 0 33,27 A10,10 0 1 1 27,8 Z" fill="#fff1b8" stroke="#c9a24a" stroke-width="1.2"/>'
               '<path d="M14,35 L24,12" stroke="#a37b4a" stroke-width="2.4" stroke-linecap="round"/>'
               '<path d="M24,12 C18,9 11,11 8,17 C13,14 19,14 23.5,16 Z" fill="#dfe6f0" stroke="#4b5563" stroke-width="1"/>')
    elif k == 11:  # candle
        art = ('<g filter="url(#%s)"><ellipse cx="21" cy="12" rx="5" ry="8" fill="#ffcc55" opacity="0.8"/></g>'
               '<path d="M21,5 C24,9 24,13 21,15 C18,13 18,9 21,5 Z" fill="#fff4c0" stroke="#ff9a2a" stroke-width="1"/>'
               '<rect x="16" y="16" width="10" height="17" rx="2" fill="#f6eee0" stroke="#8a7a66" stroke-width="1.2"/>'
               '<path d="M16,20 C18,22 20,19 22,21" stroke="#d8cbb5" fill="none"/>'
               '<rect x="12" y="32" width="18" height="3.5" rx="1.5" fill="#c9a24a" stroke="#6b5220" stroke-width="1"/>' % bl)
    else:  # black rose
        art = ('<path d="M21,23 C20,28 22,31 20,36" stroke="#5fae6a" stroke-width="2" fill="none"/>'
               '<path d="M21,30 C25,27 28,29 29,31 C26,32 23,32 21,30 Z" fill="#5fae6a"/>'
               '<circle cx="21" cy="17" r="9" fill="#3a0c2a" stroke="#e07aa8" stroke-width="1.3"/>'
               '<path d="M21,11 C25,12 26,17 22,19 C18,20 16,16 19,14 C21,13 23,15 21,17" fill="none" stroke="#e07aa8" stroke-width="1.3"/>'
               '<path d="M13,17 C14,23 19,25 21,25 C24,25 28,23 29,17" fill="none" stroke="#e07aa8" stroke-width="1.1"/>')
    return svg(42, 42, frame + art, defs)


def empty_block():
    return svg(42, 42, "")


def vanish(k):
    base, light = BLOCKS[k][0], BLOCKS[k][1]
    g, bl = uid("vg"), uid("vb")
    defs = rad(g, [(0, "#ffffff"), (0.35, light), (0.75, base, 0.6), (1, base, 0)]) + blur(bl, 1.5)
    body = ('<circle cx="32" cy="32" r="30" fill="url(#%s)"/>'
            '<g filter="url(#%s)"><path d="%s" fill="#ffffff" opacity="0.8"/></g>'
            '<path d="%s" fill="#ffffff" stroke="%s" stroke-width="1"/>' % (
                g, bl, star_path(32, 32, 30, 6, 4, -90), star_path(32, 32, 22, 5, 4, -45 - 0), base))
    return svg(64, 64, body, defs)


def selected():
    g, gl = uid("sel"), uid("sgl")
    defs = lin(g, [(0, "#fff6c8"), (0.5, "#ffc53d"), (1, "#d9871a")], 0, 0, 1, 1) + blur(gl, 2)
    corners = "".join('<circle cx="%d" cy="%d" r="5" fill="#fff8dc" stroke="#8a4a00" stroke-width="1.5"/>' % p
                      for p in ((7, 7), (83, 7), (7, 83), (83, 83)))
    body = ('<g filter="url(#%s)"><rect x="4" y="4" width="82" height="82" rx="10" fill="none" stroke="#ffd060" stroke-width="5"/></g>'
            '<rect x="4" y="4" width="82" height="82" rx="10" fill="none" stroke="#6a3a00" stroke-width="6"/>'
            '<rect x="4" y="4" width="82" height="82" rx="10" fill="none" stroke="url(#%s)" stroke-width="3.5"/>'
            '%s' % (gl, g, corners))
    return svg(90, 90, body, defs)


def pointer():
    g = uid("pg")
    defs = lin(g, [(0, "#fffaf0"), (1, "#ffd9a0")], 0, 0, 1, 1)
    body = ('<path d="M1,1 L1,23 L7,17.5 L11,27 L15.5,25 L11.5,16 L19.5,16 Z" fill="url(#%s)" stroke="#4a2410" '
            'stroke-width="1.6" stroke-linejoin="round"/>'
            '<path d="M3,5 L3,17" stroke="#ffffff" stroke-width="1.2" stroke-linecap="round"/>' % g)
    return svg(28, 30, body, defs)


def field_back():
    g = uid("fb")
    defs = lin(g, [(0, "#2a1f3d", 0.55), (1, "#1a1430", 0.72)])
    cells = []
    for r in range(8):
        for c in range(7):
            x, y = 14 + 42 * c, 14 + 42 * r
            shade = "#ffffff" if (r + c) % 2 == 0 else "#fff3dc"
            op = 0.06 if r < 7 else 0.03
            cells.append('<rect x="%d" y="%d" width="40" height="40" rx="5" fill="%s" fill-opacity="%s"/>' % (
                x + 1, y + 1, shade, op))
    body = ('<rect x="0" y="0" width="322" height="364" rx="16" fill="url(#%s)"/>%s'
            '<rect x="14" y="308" width="294" height="42" fill="#c0392b" fill-opacity="0.16"/>'
            '<path d="M14,308 H308" stroke="#ffb07a" stroke-opacity="0.45" stroke-dasharray="6 5"/>' % (g, "".join(cells)))
    return svg(322, 364, body, defs)


def field_frame():
    g, h = uid("ff"), uid("fh")
    defs = (lin(g, [(0, "#f3d9a4"), (0.5, "#c08a4a"), (1, "#7a4a22")], 0, 0, 1, 1) +
            lin(h, [(0, "#fff8e6", 0.9), (1, "#fff8e6", 0)]))
    ring = ('M0,16 A16,16 0 0 1 16,0 H306 A16,16 0 0 1 322,16 V348 A16,16 0 0 1 306,364 H16 A16,16 0 0 1 0,348 Z '
            'M14,17 V347 A3,3 0 0 0 17,350 H305 A3,3 0 0 0 308,347 V17 A3,3 0 0 0 305,14 H17 A3,3 0 0 0 14,17 Z')
    studs = "".join('<circle cx="%d" cy="%d" r="3.2" fill="#fff0c8" stroke="#6a3a10" stroke-width="1"/>' % p
                    for p in ((7, 7), (315, 7), (7, 357), (315, 357), (161, 7), (161, 357), (7, 182), (315, 182)))
    marks = ('<path d="M2,308 H12 M310,308 H320" stroke="#7a2a1a" stroke-width="3" stroke-linecap="round"/>'
             '<path d="M2,308 H12 M310,308 H320" stroke="#ff8a5a" stroke-width="1.4" stroke-linecap="round"/>')
    body = ('<path d="%s" fill-rule="evenodd" fill="url(#%s)" stroke="#4a2a10" stroke-width="1.5"/>'
            '<path d="M3,16 A13,13 0 0 1 16,3 H306" fill="none" stroke="url(#%s)" stroke-width="2"/>'
            '<rect x="13" y="13" width="296" height="338" rx="3" fill="none" stroke="#3a1e08" stroke-width="2"/>'
            '%s%s' % (ring, g, h, studs, marks))
    return svg(322, 364, body, defs)


def gauge_frame():
    g, w = uid("gf"), uid("gw")
    defs = (lin(g, [(0, "#f0d3a0"), (0.5, "#b98348"), (1, "#7a4a22")], 0, 0, 1, 0) +
            lin(w, [(0, "#100818"), (1, "#2a1c38")], 0, 0, 1, 0))
    body = ('<rect x="1" y="1" width="60" height="300" rx="12" fill="url(#%s)" stroke="#3a1e08" stroke-width="2"/>'
            '<rect x="4" y="4" width="54" height="294" rx="9" fill="none" stroke="#fff3d6" stroke-opacity="0.5"/>'
            '<rect x="11" y="12" width="17" height="278" rx="4" fill="url(#%s)" stroke="#3a1e08" stroke-width="1.5"/>'
            '<rect x="38" y="12" width="12" height="278" rx="4" fill="url(#%s)" stroke="#3a1e08" stroke-width="1.5"/>'
            % (g, w, w))
    ticks = "".join('<path d="M29,%d H34" stroke="#4a2a10" stroke-width="1.5"/>' % (14 + 273 * i // 4) for i in range(5))
    return svg(62, 302, body + ticks, defs)


def score_frame():
    g, w = uid("sf"), uid("sw")
    defs = (lin(g, [(0, "#f6deb0"), (1, "#b07840")]) + lin(w, [(0, "#1a1028"), (1, "#33224a")]))
    body = ('<rect x="1" y="1" width="148" height="123" rx="12" fill="url(#%s)" stroke="#3a1e08" stroke-width="2"/>'
            '<rect x="4" y="4" width="142" height="117" rx="9" fill="none" stroke="#fff6e0" stroke-opacity="0.6"/>'
            '<rect x="14" y="7" width="124" height="38" rx="7" fill="url(#%s)" stroke="#3a1e08"/>'
            '<rect x="14" y="76" width="128" height="38" rx="7" fill="url(#%s)" stroke="#3a1e08"/>'
            '%s' % (g, w, w, text(75, 68,
                                                   # TRANSLATORS: the word over the score on the play screen
                                                   _("スコア"), 17, "#4a2410", stroke="#fff3d6", sw=3, fit=128)))
    return svg(150, 125, body, defs)


def notice_frame():
    """A wooden rim round cream paper, cut 3 x 3 into 16-pixel cells: the game stretches the edges and the middle
    to fit the notice, so every ring is concentric (each edge the same along its length) and the middle is plain."""
    sh = uid("nf")
    defs = blur(sh, 1.2)
    body = ('<rect x="2" y="3" width="45" height="44" rx="12" fill="#2a1206" opacity="0.45" filter="url(#%s)"/>'
            '<rect x="1" y="1" width="45" height="45" rx="12" fill="#b07840" stroke="#3a1e08" stroke-width="2"/>'
            '<rect x="3.5" y="3.5" width="40" height="40" rx="9.5" fill="none" stroke="#f6deb0" stroke-width="1.5"/>'
            '<rect x="6" y="6" width="35" height="35" rx="7" fill="#fff8ea" stroke="#6a3a14" stroke-width="1.5"/>' % sh)
    return svg(48, 48, body, defs)


# The advance of every digit of NUM in bold, in em (its figures are tabular).
NUM_DIGIT_ADVANCE = 1425 / 2048.0


def digits(cell_w, cell_h, size, small):
    g = uid("dg")
    if small:
        defs = lin(g, [(0, "#ffffff"), (1, "#ffd98a")])
        sw = 3
    else:
        defs = lin(g, [(0, "#fff7c8"), (0.45, "#ffc23a"), (1, "#e0601a")])
        sw = 7
    if not small:
        out = [text(cell_w * i + cell_w / 2.0, cell_h * 0.82, str(i), size, "url(#%s)" % g, font=NUM,
                    stroke="#3a1606", sw=sw) for i in range(10)]
        return svg(cell_w * 10, cell_h, "".join(out), defs)
    # The small digits, outlined, are wider than their cells: narrowed to stay inside, each
    # clipped to its own cell, so that no cell shows a sliver of its neighbour.
    # Placed from the start of the glyph: rsvg misplaces a middle anchor under a narrowing.
    squeeze = 0.76
    out = []
    for i in range(10):
        clip = uid("dc")
        defs += '<clipPath id="%s"><rect x="%d" y="0" width="%d" height="%d"/></clipPath>' % (
            clip, cell_w * i, cell_w, cell_h)
        x = (cell_w * i + cell_w / 2.0) / squeeze - NUM_DIGIT_ADVANCE * size / 2.0
        out.append('<g clip-path="url(#%s)"><g transform="scale(%s 1)">%s</g></g>' % (
            clip, squeeze, text("%.3f" % x, cell_h * 0.82, str(i), size, "url(#%s)" % g, font=NUM,
                                stroke="#3a1606", sw=sw, anchor="start")))
    return svg(cell_w * 10, cell_h, "".join(out), defs)


def label(s, w, h, size, fill="#fff3d6"):
    g = uid("lg")
    defs = lin(g, [(0, "#7a3a7a"), (1, "#4a2060")])
    body = ('<rect x="1" y="1" width="%d" height="%d" rx="%d" fill="url(#%s)" stroke="#fff0d0" stroke-width="1.5"/>'
            '%s' % (w - 2, h - 2, (h - 2) // 2, g, text(w / 2, h * 0.74, s, size, fill, stroke="#2a0c30", sw=2.5, fit=w - h / 2)))
    return svg(w, h, body, defs)


MUSIC = {1: ("#f2a93b", "#fff0c0"), 2: ("#e36a8a", "#ffd8e4"), 3: ("#3aa6a0", "#d0fff8"), 4: ("#7a62d0", "#e4dcff")}


def music(k):
    g, sh = uid("mg"), uid("ms")
    base, light = MUSIC.get(k, ("#8a8a8a", "#e0e0e0"))
    defs = rad(g, [(0, light), (0.6, base), (1, "#2a1a10")], cx=0.4, cy=0.35, r=0.75) + shadow(sh, 1, 2, 1.5, 0.5)
    body = ['<path d="M32,2 V8" stroke="#5a3a1a" stroke-width="3" stroke-linecap="round"/>'
            '<circle cx="32" cy="35" r="27" fill="url(#%s)" stroke="#3a1e08" stroke-width="2.5" filter="url(#%s)"/>'
            '<circle cx="32" cy="35" r="22.5" fill="none" stroke="#ffffff" stroke-opacity="0.45" stroke-width="1.5"/>' % (g, sh)]
    note = ('<g fill="#fffaf0" stroke="#3a1e08" stroke-width="1.5">'
            '<ellipse cx="26" cy="44" rx="6.5" ry="5" transform="rotate(-20 26 44)"/>'
            '<path d="M31.5,43 V20 C36,22 41,25 40,32 C38,28 35,27 34,27 V43 Z"/></g>')
    if k == 0:
        body.append(note + '<path d="M14,53 L50,17" stroke="#c0392b" stroke-width="5" stroke-linecap="round"/>'
                    '<path d="M14,53 L50,17" stroke="#ff8a7a" stroke-width="1.6" stroke-linecap="round"/>')
    else:
        body.append(note + text(48, 58, str(k), 15, "#ffffff", font=NUM, stroke="#3a1e08", sw=3))
    return svg(64, 64, "".join(body), defs)


def menu(label_text, on, w=200, h=60, size=26):
    g, sh, gl = uid("mn"), uid("mns"), uid("mng")
    if on:
        defs = (lin(g, [(0, "#fff2b0"), (0.5, "#ffb23a"), (1, "#e0701a")]) + shadow(sh, 0, 2, 2, 0.6) +
                blur(gl, 3))
        fill, edge, tfill, tedge = "url(#%s)" % g, "#6a2a00", "#ffffff", "#7a2a00"
        glow = '<rect x="3" y="3" width="%d" height="%d" rx="%d" fill="#fff0a0" opacity="0.8" filter="url(#%s)"/>' % (
            w - 6, h - 6, (h - 6) // 2, gl)
    else:
        defs = lin(g, [(0, "#fff8ea"), (1, "#e9cfa6")]) + shadow(sh, 0, 2, 2, 0.5)
        fill, edge, tfill, tedge = "url(#%s)" % g, "#6a3a14", "#5a2a10", "#fff8ea"
        glow = ""
    r = (h - 10) // 2
    star = ('<path d="%s" fill="#fffbe0" stroke="#a0501a" stroke-width="1"/>' % star_path(h * 0.42, h / 2, h * 0.22, h * 0.09)
            if on else '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#c98a4a" stroke="#6a3a14"/>' % (h * 0.42, h / 2, h * 0.08))
    body = ('%s<rect x="5" y="5" width="%d" height="%d" rx="%d" fill="%s" stroke="%s" stroke-width="2.5" filter="url(#%s)"/>'
            '<rect x="9" y="8" width="%d" height="%d" rx="%d" fill="#ffffff" fill-opacity="0.35"/>'
            '%s%s' % (glow, w - 10, h - 12, r, fill, edge, sh, w - 18, (h - 12) // 2 - 2, r - 4, star,
                      text(w / 2 + h * 0.2, h / 2 + size * 0.36, label_text, size, tfill, stroke=tedge, sw=4,
                           fit=2 * min(w * 0.5 - h * 0.3, w * 0.5 - h * 0.2 - 6))))
    return svg(w, h, body, defs)


def gameover():
    g, rb, sh = uid("go"), uid("gr"), uid("gs")
    defs = (lin(g, [(0, "#fff4d0"), (0.5, "#ffb84a"), (1, "#d0501a")]) +
            lin(rb, [(0, "#9a2a3a"), (1, "#5a1024")]) + shadow(sh, 2, 4, 3, 0.6))
    body = ('<g filter="url(#%s)">'
            '<path d="M10,30 L40,30 L40,84 L10,84 L24,57 Z" fill="#6a1428" stroke="#2a0610" stroke-width="2"/>'
            '<path d="M430,30 L400,30 L400,84 L430,84 L416,57 Z" fill="#6a1428" stroke="#2a0610" stroke-width="2"/>'
            '<rect x="34" y="14" width="372" height="66" rx="10" fill="url(#%s)" stroke="#2a0610" stroke-width="2.5"/>'
            '<rect x="40" y="19" width="360" height="56" rx="7" fill="none" stroke="#ffd0a0" stroke-opacity="0.6" stroke-dasharray="3 3"/>'
            '</g>%s' % (sh, rb, text(220, 64, _("ゲームオーバー"), 40, "url(#%s)" % g, stroke="#3a0610", sw=6,
                                 fit=348)))
    return svg(440, 100, body, defs)


def page_card(prefix, heading):
    """A page over a screen: the dimmed screen, the card with its double frame and the heading's band
    with its words (an svgkit text). The defs and the body's parts, for the page to add its own."""
    card, band, sh = uid(prefix + "c"), uid(prefix + "b"), uid(prefix + "s")
    defs = (lin(card, [(0, "#fff8ea"), (1, "#f3e0bc")]) +
            lin(band, [(0, "#7a3a7a"), (1, "#4a2060")]) + shadow(sh, 0, 3, 3, 0.5))
    body = ['<rect x="0" y="0" width="640" height="480" fill="#0c0618" fill-opacity="0.62"/>',
            '<rect x="8" y="4" width="624" height="472" rx="16" fill="url(#%s)" stroke="#3a1e08" stroke-width="2.5" '
            'filter="url(#%s)"/>' % (card, sh),
            '<rect x="12" y="8" width="616" height="464" rx="13" fill="none" stroke="#b98348" stroke-opacity="0.6"/>',
            '<rect x="196" y="10" width="248" height="36" rx="18" fill="url(#%s)" stroke="#fff0d0" stroke-width="1.5"/>' % band,
            heading]
    return defs, body
