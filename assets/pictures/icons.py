"""The program's icon and the replay files' icon, as SVG on a 256 x 256 canvas.

The program: a 2 x 2 group of the game's blocks on a warm tile, with the arrow
of a quarter turn. A replay: a sheet with the same group in small and a
play mark. Simple shapes, so they still read at 16 px.
"""
import svgkit
from svgkit import lin, shadow, svg, uid
import ui


def _block(k, x, y, size):
    """One of the game's blocks (ui.block) placed as a nested picture."""
    inner = ui.block(k).strip()
    inner = inner.replace('<svg xmlns="http://www.w3.org/2000/svg" width="42" height="42"',
                          '<svg x="%.1f" y="%.1f" width="%.1f" height="%.1f"' % (x, y, size, size), 1)
    return inner


def _group(x, y, size):
    gap = size * 0.06
    s = (size - gap) / 2
    return (_block(2, x, y, s) + _block(3, x + s + gap, y, s) +
            _block(6, x, y + s + gap, s) + _block(7, x + s + gap, y + s + gap, s))


def app_icon():
    bg, sh = uid("ib"), uid("is")
    defs = lin(bg, [(0, "#ffcf7a"), (1, "#e07a2e")], 0, 0, 0, 1) + shadow(sh, 0, 4, 5, 0.45)
    body = ('<rect x="8" y="8" width="240" height="240" rx="44" fill="url(#%s)" stroke="#8a3d12" stroke-width="6"/>'
            '<g filter="url(#%s)">%s</g>'
            # the quarter turn: an arc around the group with its head
            '<path d="M210,96 A92,92 0 0 1 160,220" fill="none" stroke="#ffffff" stroke-width="14"'
            ' stroke-linecap="round"/>'
            '<path d="M132,214 L170,196 L170,236 Z" fill="#ffffff"/>' % (bg, sh, _group(40, 40, 150)))
    return svg(256, 256, body, defs)


def replay_icon():
    paper, sh = uid("rp"), uid("rs")
    defs = lin(paper, [(0, "#fffaf0"), (1, "#f0e2c8")], 0, 0, 0, 1) + shadow(sh, 0, 3, 4, 0.4)
    body = ('<path d="M40,12 H168 L216,60 V244 H40 Z" fill="url(#%s)" stroke="#7a5a32" stroke-width="6"'
            ' stroke-linejoin="round"/>'
            '<path d="M168,12 V60 H216" fill="#e6d2ae" stroke="#7a5a32" stroke-width="6" stroke-linejoin="round"/>'
            '<g filter="url(#%s)">%s</g>'
            '<circle cx="170" cy="196" r="38" fill="#e07a2e" stroke="#8a3d12" stroke-width="5"/>'
            '<path d="M158,176 L192,196 L158,216 Z" fill="#ffffff"/>' % (paper, sh, _group(62, 70, 110)))
    return svg(256, 256, body, defs)


def all_icons():
    svgkit.reset_ids()
    return {"app": app_icon(), "replay": replay_icon()}
