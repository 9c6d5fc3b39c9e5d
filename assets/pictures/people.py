"""The two heroines, Nel and Orka, drawn as vector figures with expressions."""
from svgkit import svg, lin, rad, blur, uid

NEL = dict(hair="#c8632a", hair_l="#f4a86a", hair_d="#6e2c0e", skin="#ffe2cc", skin_d="#f0b89a",
           eye="#b86a10", eye_l="#ffd070", line="#4a200c", dress="#d8503a", dress_d="#8a2418",
           blouse="#fff6e6", accent="#e8384a")
ORKA = dict(hair="#dcd6f0", hair_l="#ffffff", hair_d="#8c84b4", skin="#f3eefa", skin_d="#d6cbe8",
            eye="#3a9ad8", eye_l="#c8f0ff", line="#2c2048", dress="#3a2a5e", dress_d="#1a1030",
            blouse="#8a72c0", accent="#b8a0ff")
DEATH = dict(ORKA, eye="#e0304a", eye_l="#ffb0b8", dress="#1e1430", dress_d="#07040c", blouse="#4a2a6a",
             hair="#b8b0d0", hair_d="#5a5278", skin="#e4dcee")


def eyes(c, expr, d):
    out = []
    for cx, side in ((80, -1), (120, 1)):
        if expr == "joy":
            out.append('<path d="M%d,112 Q%d,98 %d,112" fill="none" stroke="%s" stroke-width="3.5" stroke-linecap="round"/>'
                       % (cx - 10, cx, cx + 10, c["line"]))
            continue
        if expr == "closed":
            out.append('<path d="M%d,108 Q%d,116 %d,108" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>'
                       % (cx - 10, cx, cx + 10, c["line"]))
            continue
        ry = 15 if expr == "surprised" else 13
        ir = 7 if expr == "surprised" else 9
        look = 4 if expr == "sad" else 0
        out.append('<ellipse cx="%d" cy="108" rx="10.5" ry="%d" fill="#ffffff" stroke="%s" stroke-width="1.2"/>'
                   % (cx, ry, c["line"]))
        out.append('<circle cx="%d" cy="%d" r="%d" fill="url(#%s)"/>' % (cx, 110 + look, ir, d["iris"]))
        out.append('<circle cx="%d" cy="%d" r="%d" fill="%s"/>' % (cx, 111 + look, ir // 2, c["line"]))
        if expr != "eerie":
            out.append('<circle cx="%d" cy="%d" r="3.2" fill="#ffffff"/><circle cx="%d" cy="%d" r="1.5" fill="#ffffff"/>'
                       % (cx - 3, 105 + look, cx + 3, 115 + look))
        else:
            out.append('<circle cx="%d" cy="110" r="13" fill="%s" opacity="0.35" filter="url(#%s)"/>'
                       % (cx, c["eye"], d["soft"]))
        lid = 100 if expr != "calm" else 104
        out.append('<path d="M%d,%d Q%d,%d %d,%d" fill="none" stroke="%s" stroke-width="3.6" stroke-linecap="round"/>'
                   % (cx - 12, lid + 4, cx, lid - 6 + (4 if expr == "calm" else 0), cx + 12, lid + 3, c["line"]))
        if expr == "calm":
            out.append('<path d="M%d,103 Q%d,97 %d,103 L%d,106 Q%d,101 %d,106 Z" fill="%s"/>'
                       % (cx - 11, cx, cx + 11, cx + 11, cx, cx - 11, c["skin"]))
        out.append('<path d="M%d,%d l%d,-4" stroke="%s" stroke-width="2" stroke-linecap="round"/>'
                   % (cx + 11 * side, lid + 3, 4 * side, c["line"]))
    return "".join(out)


def brows(c, expr):
    if expr in ("worried", "sad", "surprised"):
        tilt = 5 if expr != "surprised" else -1
        return ('<path d="M70,%d Q80,%d 90,%d M130,%d Q120,%d 110,%d" fill="none" stroke="%s" stroke-width="2.2" '
                'stroke-linecap="round"/>' % (88, 86 - tilt, 82 - tilt, 88, 86 - tilt, 82 - tilt, c["hair_d"]))
    if expr == "eerie":
        return ('<path d="M70,86 L90,90 M130,86 L110,90" stroke="%s" stroke-width="2.4" stroke-linecap="round"/>' % c["hair_d"])
    return ('<path d="M69,88 Q79,80 90,84 M131,88 Q121,80 110,84" fill="none" stroke="%s" stroke-width="2.2" '
            'stroke-linecap="round"/>' % c["hair_d"])


def mouth(c, expr):
    if expr == "joy":
        return ('<path d="M90,134 Q100,150 110,134 Z" fill="#b83a3a" stroke="%s" stroke-width="1.8" stroke-linejoin="round"/>'
                '<path d="M94,141 Q100,146 106,141" fill="#ff8a8a"/>' % c["line"])
    if expr == "surprised":
        return '<ellipse cx="100" cy="140" rx="5" ry="6.5" fill="#a83a3a" stroke="%s" stroke-width="1.6"/>' % c["line"]
    if expr in ("worried", "sad"):
        return '<path d="M93,141 Q100,136 107,141" fill="none" stroke="%s" stroke-width="2" stroke-linecap="round"/>' % c["line"]
    if expr == "eerie":
        return '<path d="M92,137 Q100,141 108,136" fill="none" stroke="%s" stroke-width="2" stroke-linecap="round"/>' % c["line"]
    return '<path d="M92,136 Q100,143 108,136" fill="none" stroke="%s" stroke-width="2.2" stroke-linecap="round"/>' % c["line"]


FACE = "M56,92 C56,140 80,160 100,161 C120,160 144,140 144,92 C144,58 124,42 100,42 C76,42 56,58 56,92 Z"


def figure(who, expr, extra=""):
    """One heroine in a 200 x 340 box, head near the top. Returns (defs, body)."""
    c = {"nel": NEL, "orka": ORKA, "death": DEATH}[who]
    d = {k: uid(k) for k in ("iris", "hair", "dress", "skin", "soft", "aura", "fade", "sheen", "cloak")}
    defs = (rad(d["iris"], [(0, c["eye_l"]), (0.6, c["eye"]), (1, c["line"])], cy=0.65, r=0.6) +
            lin(d["hair"], [(0, c["hair_l"]), (0.35, c["hair"]), (1, c["hair_d"])]) +
            lin(d["dress"], [(0, c["dress"]), (1, c["dress_d"])]) +
            rad(d["skin"], [(0, c["skin"]), (0.85, c["skin"]), (1, c["skin_d"])], cy=0.4, r=0.6) +
            blur(d["soft"], 3) +
            rad(d["aura"], [(0, c["accent"], 0.55), (1, c["accent"], 0)]) +
            lin(d["sheen"], [(0, "#ffffff", 0.0), (0.5, "#ffffff", 0.55), (1, "#ffffff", 0)], 0, 0, 1, 0) +
            lin(d["cloak"], [(0, "#4a3a72"), (1, c["dress_d"])]))
    o = []
    if who != "nel":
        o.append('<ellipse cx="100" cy="170" rx="100" ry="170" fill="url(#%s)"/>' % d["aura"])
    # back hair
    if who == "nel":
        o.append('<path d="M42,104 C36,40 70,24 100,24 C130,24 164,40 158,104 C162,140 156,166 146,176 L54,176 '
                 'C44,166 38,140 42,104 Z" fill="url(#%s)" stroke="%s" stroke-width="2"/>' % (d["hair"], c["line"]))
    else:
        o.append('<path d="M40,100 C34,36 70,22 100,22 C130,22 166,36 160,100 C166,170 172,250 178,320 '
                 'C150,330 120,322 100,326 C80,322 50,330 22,320 C28,250 34,170 40,100 Z" fill="url(#%s)" '
                 'stroke="%s" stroke-width="2"/>' % (d["hair"], c["line"]))
    # body
    o.append('<path d="M91,146 H109 V176 H91 Z" fill="%s" stroke="%s" stroke-width="1.5"/>' % (c["skin_d"], c["line"]))
    if who == "nel":
        o.append('<path d="M60,186 C68,172 84,168 100,172 C116,168 132,172 140,186 L158,340 L42,340 Z" '
                 'fill="%s" stroke="%s" stroke-width="2"/>' % (c["blouse"], c["line"]))
        o.append('<path d="M72,206 L128,206 L150,340 L50,340 Z" fill="url(#%s)" stroke="%s" stroke-width="2"/>'
                 % (d["dress"], c["line"]))
        o.append('<path d="M78,176 L100,196 L122,176 L116,172 L100,184 L84,172 Z" fill="#ffffff" stroke="%s" stroke-width="1.5"/>'
                 % c["line"])
        o.append('<path d="M93,190 L100,200 L107,190 L100,214 Z" fill="%s" stroke="%s" stroke-width="1.2"/>'
                 % (c["accent"], c["line"]))
        o.append('<path d="M62,300 Q100,310 138,300" fill="none" stroke="#ffd9a0" stroke-width="3" stroke-dasharray="2 5"/>')
    else:
        o.append('<path d="M56,190 C66,172 84,168 100,172 C116,168 134,172 144,190 L168,340 L32,340 Z" '
                 'fill="url(#%s)" stroke="%s" stroke-width="2"/>' % (d["cloak"], c["line"]))
        o.append('<path d="M84,178 L100,214 L116,178 L112,340 L88,340 Z" fill="%s" stroke="%s" stroke-width="1.5"/>'
                 % (c["blouse"], c["line"]))
        o.append('<path d="M70,176 C80,190 90,196 100,214 C110,196 120,190 130,176" fill="none" stroke="%s" '
                 'stroke-width="3"/>' % c["accent"])
        o.append('<circle cx="100" cy="214" r="5" fill="%s" stroke="%s"/>' % (c["eye"], c["line"]))
    # arms and hands, held together in front
    sleeve = c["blouse"] if who == "nel" else "url(#%s)" % d["cloak"]
    o.append('<path d="M62,188 C46,214 46,252 62,282 L82,276 C72,250 74,220 80,200 Z" fill="%s" stroke="%s" stroke-width="2"/>'
             % (sleeve, c["line"]))
    o.append('<path d="M138,188 C154,214 154,252 138,282 L118,276 C128,250 126,220 120,200 Z" fill="%s" stroke="%s" stroke-width="2"/>'
             % (sleeve, c["line"]))
    o.append('<ellipse cx="88" cy="280" rx="13" ry="10" fill="%s" stroke="%s" stroke-width="1.6"/>'
             '<ellipse cx="112" cy="280" rx="13" ry="10" fill="%s" stroke="%s" stroke-width="1.6"/>'
             % (c["skin"], c["line"], c["skin"], c["line"]))
    # head
    o.append('<path d="%s" fill="url(#%s)" stroke="%s" stroke-width="2"/>' % (FACE, d["skin"], c["line"]))
    blush = 0.55 if expr in ("joy", "smile") else 0.3
    if who == "death":
        blush = 0
    o.append('<ellipse cx="74" cy="128" rx="9" ry="5" fill="#ff8a8a" opacity="%s" filter="url(#%s)"/>'
             '<ellipse cx="126" cy="128" rx="9" ry="5" fill="#ff8a8a" opacity="%s" filter="url(#%s)"/>'
             % (blush, d["soft"], blush, d["soft"]))
    o.append(eyes(c, expr, d) + mouth(c, expr))
    o.append('<path d="M99,124 l2,4" stroke="%s" stroke-width="1.4" stroke-linecap="round"/>' % c["skin_d"])
    if expr == "sad":
        o.append('<path d="M124,122 C121,130 121,134 124,136 C127,134 127,130 124,122 Z" fill="#bfe8ff" stroke="#5a9ac8"/>')
    # front hair
    if who == "nel":
        o.append('<path d="M50,104 C46,52 76,32 100,32 C126,32 156,48 150,104 L142,80 L135,89 L126,70 L115,85 '
                 'L102,66 L89,85 L79,70 L68,89 L62,80 Z" fill="url(#%s)" stroke="%s" stroke-width="2" '
                 'stroke-linejoin="round"/>' % (d["hair"], c["line"]))
        o.append('<path d="M52,98 C48,130 52,156 60,168 C64,150 62,124 60,104 Z M148,98 C152,130 148,156 140,168 '
                 'C136,150 138,124 140,104 Z" fill="url(#%s)" stroke="%s" stroke-width="1.8"/>' % (d["hair"], c["line"]))
        o.append('<path d="M66,52 C80,40 120,38 136,52" fill="none" stroke="url(#%s)" stroke-width="5" '
                 'stroke-linecap="round"/>' % d["sheen"])
        o.append('<g transform="translate(146 50) rotate(20)"><path d="M0,0 C-18,-14 -22,8 0,4 C22,8 18,-14 0,0 Z" '
                 'fill="%s" stroke="%s" stroke-width="1.6"/><circle r="4" fill="#ff7a8a" stroke="%s"/></g>'
                 % (c["accent"], c["line"], c["line"]))
    else:
        o.append('<path d="M48,104 C44,50 74,30 100,30 C126,30 156,50 152,104 L146,88 H136 L132,80 H120 L116,86 '
                 'H104 L100,78 L96,86 H84 L80,80 H68 L64,88 H54 Z" fill="url(#%s)" stroke="%s" stroke-width="2" '
                 'stroke-linejoin="round"/>' % (d["hair"], c["line"]))
        o.append('<path d="M48,100 C44,150 46,200 52,236 C60,200 60,150 58,106 Z M152,100 C156,150 154,200 148,236 '
                 'C140,200 140,150 142,106 Z" fill="url(#%s)" stroke="%s" stroke-width="1.8"/>' % (d["hair"], c["line"]))
        o.append('<path d="M64,50 C80,38 120,36 138,50" fill="none" stroke="url(#%s)" stroke-width="5" '
                 'stroke-linecap="round"/>' % d["sheen"])
        if who == "orka":
            o.append('<path d="M58,66 l10,-6 l2,10 Z" fill="%s" stroke="%s"/>' % (c["accent"], c["line"]))
        else:  # the hood of the death spirit
            o.append('<path d="M30,120 C24,30 70,8 100,8 C130,8 176,30 170,120 C168,150 160,170 150,186 '
                     'C150,130 146,70 100,56 C54,70 50,130 50,186 C40,170 32,150 30,120 Z" fill="url(#%s)" '
                     'stroke="#000000" stroke-width="2"/>' % d["cloak"])
    # brows over the fringe, as the face needs them to read
    if who != "death":
        o.append(brows(c, expr))
    o.append(extra)
    return defs, "".join(o)


def portrait(who, expr, w, h, scale, dx, dy, rotate=0, ghost=False, extra="", back=""):
    defs, body = figure(who, expr, extra)
    fade = ""
    if ghost:
        f = uid("gf")
        m = uid("gm")
        defs += (lin(f, [(0, "#ffffff", 1), (0.6, "#ffffff", 0.85), (1, "#ffffff", 0)]) +
                 '<mask id="%s"><rect x="0" y="0" width="200" height="340" fill="url(#%s)"/></mask>' % (m, f))
        fade = ' mask="url(#%s)"' % m
    g = ('<g transform="translate(%s %s) rotate(%s 100 170) scale(%s)"><g%s>%s</g></g>'
         % (dx, dy, rotate, scale, fade, body))
    return svg(w, h, back + g, defs)


def flower_crown():
    out = []
    for i, (x, y) in enumerate(((60, 62), (78, 44), (100, 38), (122, 44), (140, 62))):
        col = ("#ffd0e0", "#fff2a0", "#ffffff", "#fff2a0", "#ffd0e0")[i]
        out.append('<g transform="translate(%d %d)">' % (x, y) + "".join(
            '<circle cx="%.1f" cy="%.1f" r="4.5" fill="%s" stroke="#a05a6a" stroke-width="0.8"/>' % (dx, dy, col)
            for dx, dy in ((0, -5), (5, -1.5), (3, 4.5), (-3, 4.5), (-5, -1.5))) +
            '<circle r="2.5" fill="#ffb030"/></g>')
    return "".join(out)


def sparkles(points, col="#fff6b0"):
    from svgkit import star_path
    return "".join('<path d="%s" fill="%s" stroke="#c08a20" stroke-width="0.8"/>' % (star_path(x, y, s, s * 0.3, 4), col)
                   for x, y, s in points)


def wisps():
    return ('<g fill="none" stroke="#b8a0ff" stroke-opacity="0.5" stroke-width="3" stroke-linecap="round">'
            '<path d="M20,250 C40,230 20,210 38,190"/><path d="M184,270 C166,250 188,230 170,205"/>'
            '<path d="M40,320 C60,300 44,285 60,270"/></g>')


def pictures():
    p = {}
    p["title_nel"] = portrait("nel", "smile", 200, 345, 1.0, 0, 5)
    p["title_nel2"] = portrait("nel", "worried", 200, 345, 1.0, 0, 5)
    p["title_nel3"] = portrait("nel", "joy", 200, 345, 1.0, 0, 5,
                               extra=flower_crown() + sparkles(((20, 60, 9), (182, 110, 7), (24, 200, 6))))
    p["title_orka"] = portrait("orka", "calm", 200, 345, 1.0, 0, 5, ghost=True)
    p["title_death"] = portrait("death", "eerie", 200, 345, 1.0, 0, 5, ghost=True, extra=wisps())
    p["play_nel"] = portrait("nel", "smile", 150, 200, 0.75, 0, 4)
    p["play_nel3"] = portrait("nel", "joy", 150, 200, 0.75, 0, 4,
                              extra=sparkles(((22, 50, 12), (180, 90, 10), (30, 160, 8), (176, 30, 8))))
    p["play_nel2"] = portrait("nel", "surprised", 150, 200, 0.75, 0, 10, rotate=-14)
    p["play_orka"] = portrait("orka", "calm", 250, 330, 0.97, 28, 4, ghost=True)
    p["play_orka2"] = portrait("orka", "surprised", 250, 330, 0.97, 28, 10, rotate=-14, ghost=True)
    return p
