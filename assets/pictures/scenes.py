"""Backgrounds, ending illustrations and the pictures the story scripts use."""
import math
from svgkit import svg, lin, rad, blur, text, star_path, uid, JP, _
import people


def rng(seed):
    # A tiny LCG so star fields are the same on every build.
    state = [seed]

    def nxt():
        state[0] = (state[0] * 1103515245 + 12345) & 0x7FFFFFFF
        return state[0] / 0x7FFFFFFF
    return nxt


def stars(w, h, n, seed, op=0.9):
    r = rng(seed)
    out = []
    for _ in range(n):
        x, y, s = r() * w, r() * h, 0.6 + r() * 1.6
        out.append('<circle cx="%.1f" cy="%.1f" r="%.2f" fill="#fffbe8" opacity="%.2f"/>' % (x, y, s, op * (0.4 + 0.6 * r())))
    return "".join(out)


def hills(w, h, layers, seed):
    r = rng(seed)
    out = []
    for base, amp, col in layers:
        pts = ["M0,%d" % h]
        n = 6
        for i in range(n + 1):
            x = w * i / n
            y = base - amp * (0.5 + 0.5 * math.sin(i * 1.7 + r() * 3))
            pts.append("%.1f,%.1f" % (x, y))
        d = pts[0] + " L" + pts[1] + "".join(
            " Q%.1f,%.1f %s" % (w * (i - 0.5) / n, float(pts[i].split(",")[1]) - amp * 0.3, pts[i + 1])
            for i in range(1, n + 1)) + " L%d,%d Z" % (w, h)
        out.append('<path d="%s" fill="%s"/>' % (d, col))
    return "".join(out)


def sky(w, h, top, mid, bottom):
    g = uid("sky")
    return lin(g, [(0, top), (0.6, mid), (1, bottom)]), '<rect width="%d" height="%d" fill="url(#%s)"/>' % (w, h, g)


def orb(cx, cy, r, col, glow):
    g, b = uid("orb"), uid("ob")
    defs = rad(g, [(0, glow, 0.8), (1, glow, 0)]) + blur(b, 1)
    return defs, ('<circle cx="%s" cy="%s" r="%s" fill="url(#%s)"/><circle cx="%s" cy="%s" r="%s" fill="%s" filter="url(#%s)"/>'
                  % (cx, cy, r * 3.2, g, cx, cy, r, col, b))


def landscape(w, h, mood, seed=1):
    """A sky with hills. mood: dusk, night, dawn, day, void, fog."""
    if mood == "dusk":
        d1, b1 = sky(w, h, "#3a2a6a", "#d8765a", "#ffcf8a")
        d2, b2 = orb(w * 0.7, h * 0.62, h * 0.07, "#fff0c0", "#ffb070")
        layers = [(h * 0.78, h * 0.1, "#7a3a5a"), (h * 0.9, h * 0.08, "#4a2040")]
        extra = stars(w, h * 0.4, 25, seed, 0.6)
    elif mood == "night":
        d1, b1 = sky(w, h, "#0c0a24", "#2a2260", "#5a3a7a")
        d2, b2 = orb(w * 0.78, h * 0.2, h * 0.06, "#fffbe0", "#c8d0ff")
        layers = [(h * 0.8, h * 0.1, "#241a44"), (h * 0.92, h * 0.07, "#140e2a")]
        extra = stars(w, h * 0.7, 70, seed)
    elif mood == "dawn":
        d1, b1 = sky(w, h, "#6a8ad8", "#ffc8b0", "#fff0c8")
        d2, b2 = orb(w * 0.3, h * 0.7, h * 0.08, "#fff8e0", "#ffd890")
        layers = [(h * 0.78, h * 0.08, "#8ab87a"), (h * 0.9, h * 0.07, "#5a9a5a")]
        extra = ""
    elif mood == "day":
        d1, b1 = sky(w, h, "#5aa8ea", "#a8dcff", "#f0fbff")
        d2, b2 = orb(w * 0.82, h * 0.16, h * 0.06, "#fffde8", "#fff2a0")
        layers = [(h * 0.74, h * 0.1, "#9ad08a"), (h * 0.88, h * 0.08, "#62aa5a")]
        extra = clouds(w, h, seed)
    elif mood == "fog":
        d1, b1 = sky(w, h, "#5a5a72", "#9a98aa", "#c8c4cc")
        d2, b2 = "", ""
        layers = [(h * 0.8, h * 0.08, "#7a7888"), (h * 0.92, h * 0.06, "#66647a")]
        extra = ""
    else:  # void
        d1, b1 = sky(w, h, "#000000", "#0c0818", "#1a1028")
        d2, b2 = "", ""
        layers = []
        extra = stars(w, h, 12, seed, 0.35)
    return d1 + d2, b1 + extra + b2 + hills(w, h, layers, seed)


def clouds(w, h, seed):
    r = rng(seed + 7)
    out = []
    for _ in range(4):
        x, y, s = r() * w, h * (0.1 + r() * 0.3), 0.6 + r() * 0.8
        out.append('<g transform="translate(%.1f %.1f) scale(%.2f)" fill="#ffffff" opacity="0.85">'
                   '<ellipse cx="0" cy="0" rx="40" ry="14"/><ellipse cx="-18" cy="-8" rx="18" ry="14"/>'
                   '<ellipse cx="12" cy="-12" rx="22" ry="17"/></g>' % (x, y, s))
    return "".join(out)


def flowers(w, h, n, seed, y0):
    r = rng(seed + 3)
    out = []
    for _ in range(n):
        x, y = r() * w, y0 + r() * (h - y0)
        col = ("#ffd0e0", "#fff2a0", "#ffffff", "#d0c0ff")[int(r() * 4) % 4]
        out.append('<g transform="translate(%.1f %.1f)">' % (x, y) + "".join(
            '<circle cx="%.1f" cy="%.1f" r="2.6" fill="%s"/>' % (dx, dy, col)
            for dx, dy in ((0, -3), (3, -1), (2, 3), (-2, 3), (-3, -1))) + '<circle r="1.5" fill="#ffb030"/></g>')
    return "".join(out)


def figure_at(who, expr, x, y, s, rot=0, ghost=False, extra="", opacity=1.0):
    defs, body = people.figure(who, expr, extra)
    m = ""
    if ghost:
        f, mk = uid("gf"), uid("gm")
        defs += (lin(f, [(0, "#ffffff", 1), (0.6, "#ffffff", 0.85), (1, "#ffffff", 0)]) +
                 '<mask id="%s"><rect width="200" height="340" fill="url(#%s)"/></mask>' % (mk, f))
        m = ' mask="url(#%s)"' % mk
    return defs, ('<g opacity="%s" transform="translate(%s %s) rotate(%s 100 170) scale(%s)"><g%s>%s</g></g>'
                  % (opacity, x, y, rot, s, m, body))


def vignette(w, h, strength=0.55):
    g = uid("vig")
    return (rad(g, [(0, "#000000", 0), (0.7, "#000000", 0), (1, "#000000", strength)], r=0.75),
            '<rect width="%d" height="%d" fill="url(#%s)"/>' % (w, h, g))


def frame_border(w, h):
    return ('<rect x="3" y="3" width="%d" height="%d" rx="10" fill="none" stroke="#f0d3a0" stroke-width="4"/>'
            '<rect x="1" y="1" width="%d" height="%d" rx="12" fill="none" stroke="#4a2a10" stroke-width="2"/>'
            % (w - 6, h - 6, w - 2, h - 2))


def compose(w, h, mood, seed, parts, border=True, vig=0.45):
    defs, body = landscape(w, h, mood, seed)
    for d, b in parts:
        defs += d
        body += b
    vd, vb = vignette(w, h, vig)
    return svg(w, h, body + vb + (frame_border(w, h) if border else ""), defs + vd)


def plain(s):
    return "", s


def clock(cx, cy, r, op=0.35):
    ticks = "".join('<path d="M%.1f,%.1f L%.1f,%.1f" stroke="#fff0d0" stroke-width="%d"/>' % (
        cx + r * 0.8 * math.cos(a), cy + r * 0.8 * math.sin(a), cx + r * 0.92 * math.cos(a), cy + r * 0.92 * math.sin(a),
        3 if i % 3 == 0 else 1.5) for i, a in enumerate(math.radians(30 * k) for k in range(12)))
    return ('<g opacity="%s"><circle cx="%s" cy="%s" r="%s" fill="#2a1a40" stroke="#f0d3a0" stroke-width="4"/>%s'
            '<path d="M%s,%s L%s,%s M%s,%s L%s,%s" stroke="#fff0d0" stroke-width="4" stroke-linecap="round"/></g>'
            % (op, cx, cy, r, ticks, cx, cy, cx, cy - r * 0.6, cx, cy, cx + r * 0.45, cy + r * 0.2))


def hourglass(cx, cy, s):
    return ('<g transform="translate(%s %s) scale(%s)">'
            '<path d="M-24,-40 H24 M-24,40 H24" stroke="#e8c070" stroke-width="6" stroke-linecap="round"/>'
            '<path d="M-19,-38 C-19,-12 -5,-6 0,0 C5,-6 19,-12 19,-38 Z M-19,38 C-19,12 -5,6 0,0 C5,6 19,12 19,38 Z" '
            'fill="#e8f6ff" fill-opacity="0.75" stroke="#f5e3b5" stroke-width="2"/>'
            '<path d="M-12,38 C-10,26 -3,20 0,14 C3,20 10,26 12,38 Z M-12,-30 H12 L0,-12 Z" fill="#f2b84a"/>'
            '<path d="M0,0 V14" stroke="#f2b84a" stroke-width="1.5"/></g>' % (cx, cy, s))


def candle(cx, cy, s, lit=True):
    g, b = uid("cg"), uid("cb")
    flame = ('<circle cx="0" cy="-44" r="30" fill="url(#%s)"/>'
             '<path d="M0,-60 C8,-48 8,-38 0,-33 C-8,-38 -8,-48 0,-60 Z" fill="#fff4c0" stroke="#ff9a2a" stroke-width="2"/>'
             % g) if lit else '<path d="M0,-34 C4,-50 -6,-58 2,-72" fill="none" stroke="#9a94a8" stroke-width="2" opacity="0.7"/>'
    return (rad(g, [(0, "#ffd070", 0.7), (1, "#ffd070", 0)]) + blur(b, 1),
            '<g transform="translate(%s %s) scale(%s)">%s'
            '<rect x="-10" y="-32" width="20" height="42" rx="3" fill="#f6eee0" stroke="#8a7a66" stroke-width="2"/>'
            '<rect x="-24" y="8" width="48" height="8" rx="3" fill="#c9a24a" stroke="#6b5220" stroke-width="2"/></g>'
            % (cx, cy, s, flame))


def feather(cx, cy, s, rot):
    return ('<g transform="translate(%s %s) rotate(%s) scale(%s)">'
            '<path d="M0,-40 C16,-24 16,18 0,40 C-16,18 -16,-24 0,-40 Z" fill="#f6f2ff" stroke="#8a84b4" stroke-width="1.5"/>'
            '<path d="M0,-34 V46" stroke="#8a84b4" stroke-width="1.5"/>'
            '<path d="M0,-10 L9,-18 M0,0 L10,-7 M0,10 L9,4 M0,-10 L-9,-18 M0,0 L-10,-7 M0,10 L-9,4" stroke="#c8c0e8"/></g>'
            % (cx, cy, rot, s))


def window_room(w, h, seed):
    """Nel's room at night: a big window with the moon, a table lamp glow."""
    d, b = landscape(w, h, "night", seed)
    wall = uid("wall")
    defs = d + lin(wall, [(0, "#5a3a2a"), (1, "#2a1a14")])
    body = b + ('<path d="M0,0 H%d V%d H0 Z M%d,%d H%d V%d H%d Z" fill-rule="evenodd" fill="url(#%s)"/>'
                % (w, h, w * 0.2, h * 0.12, w * 0.8, h * 0.7, w * 0.2, wall))
    body += ('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#c89a6a" stroke-width="8"/>'
             '<path d="M%d,%d V%d M%d,%d H%d" stroke="#c89a6a" stroke-width="5"/>'
             % (w * 0.2, h * 0.12, w * 0.6, h * 0.58, w * 0.5, h * 0.12, h * 0.7, w * 0.2, h * 0.41, w * 0.8))
    body += '<rect x="0" y="%d" width="%d" height="%d" fill="#3a2418"/>' % (h * 0.82, w, h * 0.18)
    return defs, body


def pictures():
    p = {}
    # play background: a warm dusk with a great clock, Nel's time running
    defs, body = landscape(640, 480, "dusk", 3)
    body += clock(81, 265, 70, 0.3) + clock(555, 260, 46, 0.22)
    vd, vb = vignette(640, 480, 0.5)
    p["back00"] = svg(640, 480, body + vb, defs + vd)
    # after the first happy ending: a bright morning
    defs, body = landscape(640, 480, "day", 5)
    body += flowers(640, 480, 60, 5, 410)
    vd, vb = vignette(640, 480, 0.3)
    p["back01"] = svg(640, 480, body + vb, defs + vd)
    # pause screens hide the board
    defs, body = landscape(640, 480, "night", 9)
    cur = uid("cur")
    defs += lin(cur, [(0, "#7a1a2a"), (0.5, "#b8384a"), (1, "#7a1a2a")], 0, 0, 1, 0)
    folds = "".join('<path d="M%d,0 C%d,160 %d,320 %d,480" stroke="#4a0a18" stroke-width="3" fill="none" opacity="0.6"/>'
                    % (x, x + 10, x - 10, x) for x in range(20, 640, 40))
    body += ('<rect x="0" y="0" width="640" height="480" fill="url(#%s)" opacity="0.93"/>%s'
             '<rect x="150" y="170" width="340" height="140" rx="20" fill="#1a0c1a" opacity="0.75" stroke="#f0d3a0" stroke-width="3"/>'
             % (cur, folds))
    body_pause = body
    # TRANSLATORS: the pause screen: a heading and how to go on
    p["back_pause01"] = svg(640, 480, body_pause + text(320, 240, _("ひと休み"), 44, "#fff3d6", stroke="#3a0610", sw=6,
                                                        fit=320) +
                            text(320, 285, _("クリックか P キーでつづける"), 20, "#ffd9a0", fit=320), defs)
    defs, body = landscape(640, 480, "void", 11)
    cd, cb = candle(320, 330, 1.2, lit=False)
    p["back_pause02"] = svg(640, 480, body + cb + text(320, 200, _("ひと休み"), 40, "#b8b0d0", stroke="#000000", sw=5,
                                                      fit=600) +
                            text(320, 240, _("クリックか P キーでつづける"), 18, "#8a84a8", fit=600), defs + cd)
    # title
    defs, body = landscape(640, 480, "dusk", 21)
    logo = uid("logo")
    defs += lin(logo, [(0, "#fff8d8"), (0.5, "#ffc040"), (1, "#e0601a")])
    body += clock(560, 150, 60, 0.25)
    body += ('<rect x="0" y="400" width="640" height="80" fill="#2a1430" opacity="0.55"/>'
             '<path d="M30,128 Q200,150 360,128" stroke="#fff3d6" stroke-width="2" fill="none" opacity="0.7"/>')
    body += text(190, 108, "Zelm", 92, "url(#%s)" % logo, font="DejaVu Serif", stroke="#3a1606", sw=8, extra=' font-style="italic"')
    # TRANSLATORS: the line under the title's logo
    body += text(190, 150, _("ゼルム ― 時をかさねるパズル"), 17, "#fff3d6", stroke="#3a1606", sw=3, fit=330)
    body += '<path d="%s" fill="#fff6b0"/><path d="%s" fill="#fff6b0"/>' % (star_path(42, 52, 12, 4, 4), star_path(330, 40, 9, 3, 4))
    vd, vb = vignette(640, 480, 0.35)
    p["back_title"] = svg(640, 480, body + vb, defs + vd)

    W, H = 480, 320   # centred on 640 x 480 this ends at y 400, where the score is written
    # endings, best (0) to worst (4)
    p["e0a"] = compose(W, H, "day", 31, [
        figure_at("orka", "smile", 290, -20, 0.55, ghost=True, opacity=0.45),
        figure_at("nel", "joy", 130, 70, 0.95, extra=people.flower_crown()),
        plain(flowers(W, H, 70, 31, 290))])
    p["e1a"] = compose(W, H, "dawn", 33, [
        figure_at("orka", "calm", 270, 10, 0.8, ghost=True, opacity=0.55),
        figure_at("nel", "closed", 60, 80, 0.9),
        plain(feather(250, 120, 0.8, 25) + feather(380, 70, 0.6, -20) + flowers(W, H, 40, 33, 300))])
    p["e2a"] = compose(W, H, "dusk", 35, [
        figure_at("orka", "smile", 230, 60, 0.9, ghost=True),
        figure_at("nel", "smile", 60, 70, 0.9)])
    p["e2b"] = compose(W, H, "void", 37, [
        plain(feather(240, 170, 1.6, 15)), candle(120, 260, 0.9), plain(hourglass(370, 220, 1.2))])
    p["e2c"] = compose(W, H, "day", 39, [
        figure_at("nel", "smile", 150, 60, 0.95), plain(flowers(W, H, 80, 39, 280))])
    p["e3a"] = compose(W, H, "night", 41, [
        figure_at("orka", "calm", 250, 70, 0.85, ghost=True),
        figure_at("nel", "worried", 40, 80, 0.85), plain(hourglass(240, 270, 0.9))])
    p["e3b"] = compose(W, H, "fog", 43, [
        figure_at("nel", "worried", 150, 60, 0.95),
        plain('<rect width="%d" height="%d" fill="#d8d4e0" opacity="0.35"/>' % (W, H))])
    rd, rb = window_room(W, H, 45)
    p["e3c"] = compose(W, H, "void", 45, [(rd, rb), figure_at("nel", "calm", 150, 80, 0.85)])
    p["e4a"] = compose(W, H, "dusk", 47, [
        plain('<rect width="%d" height="%d" fill="#5a0a20" opacity="0.45"/>' % (W, H)),
        figure_at("death", "eerie", 240, 40, 0.95, ghost=True, extra=people.wisps()),
        figure_at("nel", "sad", 40, 90, 0.85)])
    p["e4b"] = compose(W, H, "void", 49, [candle(240, 170, 1.3, lit=False),
                                          figure_at("nel", "sad", 212, 200, 0.3)])

    # story pictures for the 370 x 300 window
    SW, SH = 370, 300
    rd, rb = window_room(SW, SH, 51)
    p["st_room"] = compose(SW, SH, "void", 51, [(rd, rb)])
    p["st_dusk"] = compose(SW, SH, "dusk", 53, [plain(clock(185, 120, 60, 0.3))])
    p["st_night"] = compose(SW, SH, "night", 55, [])
    p["st_dark"] = compose(SW, SH, "void", 57, [], border=False)
    p["st_dawn"] = compose(SW, SH, "dawn", 59, [plain(flowers(SW, SH, 50, 59, 240))])
    p["st_day"] = compose(SW, SH, "day", 61, [plain(flowers(SW, SH, 50, 61, 230))])
    for name, who, expr, ghost in (("st_nel", "nel", "smile", False), ("st_nel_worried", "nel", "worried", False),
                                   ("st_nel_joy", "nel", "joy", False), ("st_nel_sad", "nel", "sad", False),
                                   ("st_nel_sleep", "nel", "closed", False),
                                   ("st_orka", "orka", "calm", True), ("st_orka_smile", "orka", "smile", True),
                                   ("st_orka_sad", "orka", "sad", True), ("st_death", "death", "eerie", True)):
        p[name] = people.portrait(who, expr, 160, 240, 0.8, 0, 6, ghost=ghost,
                                  extra=people.wisps() if who == "death" else "")
    hd = uid("hg")
    p["st_hourglass"] = svg(110, 150, '<circle cx="55" cy="75" r="55" fill="url(#%s)"/>%s' % (hd, hourglass(55, 75, 1.4)),
                            rad(hd, [(0, "#ffe9a8", 0.6), (1, "#ffe9a8", 0)]))
    cd, cb = candle(60, 110, 1.3)
    p["st_candle"] = svg(120, 140, cb, cd)
    cd, cb = candle(60, 110, 1.3, lit=False)
    p["st_candle_out"] = svg(120, 140, cb, cd)
    p["st_feather"] = svg(80, 120, feather(40, 60, 1.3, 15))
    # the band under the story's typed lines
    bd = uid("band")
    p["st_band"] = svg(370, 70, '<rect x="4" y="2" width="362" height="66" rx="10" fill="url(#%s)" '
                       'stroke="#f0d3a0" stroke-opacity="0.7" stroke-width="2"/>' % bd,
                       lin(bd, [(0, "#1a0c20", 0.72), (1, "#0c0610", 0.85)]))
    return p
