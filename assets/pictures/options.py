"""The settings page over the title and its pieces.

The page is a card over the dimmed title with its heading; the game draws a
plate per row, the controls on them and every word at run time
(src/scenes/SettingsPage.cpp and SettingsWidgets.cpp place them: keep the
sizes here and there together).
"""
from svgkit import svg, lin, rad, shadow, text, uid, _
import ui

W, H = 640, 480
ROW_W, ROW_H = 584, 34     # a row's plate
TRACK_W, TRACK_H = 200, 16  # a slider's groove
KNOB = 24                  # a slider's knob
SWITCH_W, SWITCH_H = 64, 28
CHOICE_W, CHOICE_H = 200, 28


def page():
    card, band, sh = uid("sc"), uid("sb"), uid("ss")
    defs = (lin(card, [(0, "#fff8ea"), (1, "#f3e0bc")]) +
            lin(band, [(0, "#2f6a7a"), (1, "#1c3e60")]) + shadow(sh, 0, 3, 3, 0.5))
    body = ['<rect x="0" y="0" width="%d" height="%d" fill="#0c0618" fill-opacity="0.62"/>' % (W, H),
            '<rect x="8" y="4" width="624" height="472" rx="16" fill="url(#%s)" stroke="#3a1e08" stroke-width="2.5" '
            'filter="url(#%s)"/>' % (card, sh),
            '<rect x="12" y="8" width="616" height="464" rx="13" fill="none" stroke="#b98348" stroke-opacity="0.6"/>',
            '<rect x="196" y="10" width="248" height="36" rx="18" fill="url(#%s)" stroke="#fff0d0" stroke-width="1.5"/>'
            % band,
            _gear(226, 28, 11, "#fff3d6", "#2a0c30"),
            # TRANSLATORS: the heading of the settings page over the title
            text(326, 36, _("せってい"), 22, "#fff3d6", stroke="#2a0c30", sw=4, fit=170)]
    return svg(W, H, "".join(body), defs)


def row():
    body = ('<rect x="1" y="1" width="%d" height="%d" rx="8" fill="#ffffff" fill-opacity="0.55" stroke="#c9a16a" '
            'stroke-width="1.2"/>' % (ROW_W - 2, ROW_H - 2))
    return svg(ROW_W, ROW_H, body)


def row_lit():
    g = uid("rl")
    defs = lin(g, [(0, "#fff4c0"), (1, "#ffd98a")])
    body = ('<rect x="1" y="1" width="%d" height="%d" rx="8" fill="url(#%s)" stroke="#e0801a" stroke-width="2"/>'
            % (ROW_W - 2, ROW_H - 2, g))
    return svg(ROW_W, ROW_H, body, defs)


def track():
    g = uid("tr")
    defs = lin(g, [(0, "#8a5a2a"), (1, "#c9a16a")])
    body = ('<rect x="1" y="3" width="%d" height="%d" rx="5" fill="url(#%s)" stroke="#3a1e08" stroke-width="1.4"/>'
            % (TRACK_W - 2, TRACK_H - 6, g))
    return svg(TRACK_W, TRACK_H, body, defs)


def track_fill():
    """The groove's part below the knob, stretched by the game to the value."""
    g = uid("tf")
    defs = lin(g, [(0, "#ffe08a"), (1, "#f08a1a")])
    body = '<rect x="0" y="4" width="%d" height="%d" rx="4" fill="url(#%s)"/>' % (TRACK_W, TRACK_H - 8, g)
    return svg(TRACK_W, TRACK_H, body, defs)


def knob(on):
    g, sh = uid("kn"), uid("kns")
    light, base = ("#fffbe0", "#ffb23a") if on else ("#ffffff", "#e9cfa6")
    defs = rad(g, [(0, light), (1, base)], cx=0.4, cy=0.35, r=0.7) + shadow(sh, 0, 1, 1, 0.5)
    body = ('<circle cx="12" cy="12" r="10" fill="url(#%s)" stroke="#6a3a14" stroke-width="2" filter="url(#%s)"/>'
            '<circle cx="12" cy="12" r="3" fill="#c98a4a"/>' % (g, sh))
    return svg(KNOB, KNOB, body, defs)


def switch(on):
    g = uid("sw")
    if on:
        defs = lin(g, [(0, "#9ee07a"), (1, "#3a9a3a")])
        knob_x = SWITCH_W - 15
    else:
        defs = lin(g, [(0, "#d8c8b0"), (1, "#a08a70")])
        knob_x = 15
    body = ('<rect x="2" y="2" width="%d" height="%d" rx="12" fill="url(#%s)" stroke="#3a1e08" stroke-width="1.6"/>'
            '<circle cx="%d" cy="14" r="10" fill="#fff8ea" stroke="#6a3a14" stroke-width="1.6"/>'
            % (SWITCH_W - 4, SWITCH_H - 4, g, knob_x))
    return svg(SWITCH_W, SWITCH_H, body, defs)


def choice():
    """A plate with an arrow at either end; the game writes the choice between them."""
    g = uid("ch")
    defs = lin(g, [(0, "#fff8ea"), (1, "#e9cfa6")])
    arrow = '<path d="%s" fill="#a0501a" stroke="#5a2a10" stroke-width="1"/>'
    body = ('<rect x="1" y="1" width="%d" height="%d" rx="12" fill="url(#%s)" stroke="#6a3a14" stroke-width="1.6"/>'
            % (CHOICE_W - 2, CHOICE_H - 2, g) +
            arrow % "M8,14 L18,7 L18,21 Z" + arrow % ("M%d,14 L%d,7 L%d,21 Z" % (CHOICE_W - 8, CHOICE_W - 18, CHOICE_W - 18)))
    return svg(CHOICE_W, CHOICE_H, body, defs)


def _gear(cx, cy, r, fill, edge):
    import math
    teeth = 8
    points = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.72
        for da in (-0.16, 0.16):
            points.append((cx + rr * math.cos(a + da), cy + rr * math.sin(a + da)))
    d = "M" + " L".join("%.1f,%.1f" % p for p in points) + " Z"
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>'
            '<circle cx="%d" cy="%d" r="%.1f" fill="%s" stroke="%s" stroke-width="1.5"/>'
            % (d, fill, edge, cx, cy, r * 0.32, edge, edge))


def gear_button(on):
    """The title's small settings button beside the exit: a gear on the menu's round plate."""
    g, sh, gl = uid("gb"), uid("gbs"), uid("gbg")
    if on:
        defs = lin(g, [(0, "#fff2b0"), (0.5, "#ffb23a"), (1, "#e0701a")]) + shadow(sh, 0, 2, 2, 0.6)
        fill, edge, gear = "url(#%s)" % g, "#6a2a00", "#ffffff"
    else:
        defs = lin(g, [(0, "#fff8ea"), (1, "#e9cfa6")]) + shadow(sh, 0, 2, 2, 0.5)
        fill, edge, gear = "url(#%s)" % g, "#6a3a14", "#c98a4a"
    body = ('<circle cx="18" cy="18" r="15" fill="%s" stroke="%s" stroke-width="2.2" filter="url(#%s)"/>' % (fill, edge, sh)
            + _gear(18, 18, 10, gear, "#5a2a10"))
    return svg(36, 36, body, defs)


def pictures():
    p = {"settings": page(), "settings_row": row(), "settings_row_on": row_lit(), "settings_track": track(),
         "settings_track_fill": track_fill(), "settings_knob": knob(False), "settings_knob_on": knob(True),
         "settings_switch_on": switch(True), "settings_switch_off": switch(False), "settings_choice": choice(),
         "menu_settings": gear_button(False), "menu_settings_on": gear_button(True)}
    # TRANSLATORS: the settings page's buttons: close it, and open the "how to play" page again
    p["settings_close"] = ui.menu(_("とじる"), False, 110, 40, 17)
    p["settings_close_on"] = ui.menu(_("とじる"), True, 110, 40, 17)
    p["settings_howto"] = ui.menu(_("あそびかた"), False, 200, 34, 16)
    p["settings_howto_on"] = ui.menu(_("あそびかた"), True, 200, 34, 16)
    # TRANSLATORS: the settings page's button that opens the page of keys and pad buttons
    p["settings_keys"] = ui.menu(_("キーをかえる"), False, 200, 34, 16)
    p["settings_keys_on"] = ui.menu(_("キーをかえる"), True, 200, 34, 16)
    return p
