"""The page of the keys and pad buttons over the title: its card and its pieces.

The card is the pages' card with its heading band; the game draws a plate per
action, the action's name and its keys on it, the hint and the status line at
run time (src/scenes/BindingsPage.cpp places them: keep the sizes here and
there together).
"""
from svgkit import svg, lin, text, uid, _
import ui

W, H = 640, 480
ROW_W, ROW_H = 298, 22  # an action's plate
BUTTON_H = 36


def bindings_page():
    defs, body = ui.page_card("k",
                              # TRANSLATORS: the heading of the page of keys and pad buttons over the title
                              text(320, 36, _("キーとパッドのボタン"), 20, "#fff3d6", stroke="#2a0c30", sw=4, fit=230))
    # The rule between the rows and the status line.
    body.append('<rect x="28" y="366" width="584" height="1" fill="#b98348" fill-opacity="0.7"/>')
    return svg(W, H, "".join(body), defs)


def row(look):
    """An action's plate: plain, under the pointer, or waiting for its new key (flat, the tests find it)."""
    if look == "plain":
        return svg(ROW_W, ROW_H, '<rect x="1" y="1" width="%d" height="%d" rx="6" fill="#ffffff" fill-opacity="0.55" '
                   'stroke="#c9a16a" stroke-width="1.2"/>' % (ROW_W - 2, ROW_H - 2))
    if look == "lit":
        g = uid("kl")
        return svg(ROW_W, ROW_H, '<rect x="1" y="1" width="%d" height="%d" rx="6" fill="url(#%s)" stroke="#e0801a" '
                   'stroke-width="2"/>' % (ROW_W - 2, ROW_H - 2, g), lin(g, [(0, "#fff4c0"), (1, "#ffd98a")]))
    return svg(ROW_W, ROW_H, '<rect x="1" y="1" width="%d" height="%d" rx="6" fill="#ffba6e" stroke="#a0400a" '
               'stroke-width="2" stroke-dasharray="4 2"/>' % (ROW_W - 2, ROW_H - 2))


def pictures():
    p = {"bindings": bindings_page(), "bindings_row": row("plain"), "bindings_row_on": row("lit"),
         "bindings_row_wait": row("wait")}
    # TRANSLATORS: the bindings page's buttons: every action back to its first keys, and close the page
    buttons = (("defaults", _("すべて元に戻す"), 180), ("close", _("とじる"), 140))
    for name, lab, w in buttons:
        p["bindings_" + name] = ui.menu(lab, False, w, BUTTON_H, 16)
        p["bindings_" + name + "_on"] = ui.menu(lab, True, w, BUTTON_H, 16)
    return p
