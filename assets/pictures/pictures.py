"""Every picture of the game, by the name it has in grp/ (without .dat), as SVG text."""
import re

import bindings
import guide
import icons
import options
import svgkit
from svgkit import _
import ui
import people
import scenes
import statspage


def all_pictures():
    svgkit.reset_ids()
    p = {}
    p["block00"] = ui.empty_block()
    p["block01"] = ui.blocker()
    for k in range(2, 8):
        p["block%02d" % k] = ui.block(k)
    for k in range(8, 13):
        p["block%02d" % k] = ui.special(k)
    for k, n in zip(range(2, 8), ("bl", "r", "br", "w", "y", "gr")):
        p["vanish_" + n] = ui.vanish(k)
    p["selected"] = ui.selected()
    p["pointer"] = ui.pointer()
    p["field_back"] = ui.field_back()
    p["field_frame"] = ui.field_frame()
    p["gauge_frame"] = ui.gauge_frame()
    p["score_frame"] = ui.score_frame()
    p["notice_frame"] = ui.notice_frame()
    p["font_number"] = ui.digits(15, 30, 24, True)
    p["font_number2"] = ui.digits(50, 60, 56, False)
    # TRANSLATORS: the ranking's column headers (score, longest chain, level) on small tags
    p["rank_score"] = ui.label(_("スコア"), 84, 24, 16)
    p["rank_rensa"] = ui.label(_("れんさ"), 66, 24, 16)
    p["rank_level"] = ui.label(_("レベル"), 66, 24, 16)
    for k in range(5):
        p["music%02d" % k] = ui.music(k)
    # TRANSLATORS: the title's menu buttons
    for name, lab in (("start", _("スタート")), ("ranking", _("ランキング")), ("story", _("ストーリー"))):
        p["menu_" + name] = ui.menu(lab, False)
        p["menu_" + name + "_on"] = ui.menu(lab, True)
    # TRANSLATORS: the small button that ends the game
    p["menu_exit"] = ui.menu(_("おわり"), False, 92, 44, 18)
    p["menu_exit_on"] = ui.menu(_("おわり"), True, 92, 44, 18)
    # TRANSLATORS: the pause's buttons: go on playing, back to the title, end the program
    for name, lab in (("resume", _("つづける")), ("title", _("タイトルへ")), ("quit", _("おわる"))):
        p["pause_" + name] = ui.menu(lab, False, 160, 50, 20)
        p["pause_" + name + "_on"] = ui.menu(lab, True, 160, 50, 20)
    p["gameover"] = ui.gameover()
    p["icon"] = icons.app_icon()  # the window's icon
    p["howto"] = guide.howto_page()
    p["mute"] = guide.muted_mark()
    p.update(statspage.pictures())
    p.update(options.pictures())
    p.update(bindings.pictures())
    p.update(people.pictures())
    p.update(scenes.pictures())
    return {name: local_ids(text) for name, text in p.items()}


def local_ids(text):
    """Numbers the ids of one picture from 1, so a change to one picture leaves the others' text alone."""
    names = {}
    for m in re.finditer(r'id="([A-Za-z_][A-Za-z0-9_]*)"', text):
        names.setdefault(m.group(1), "i%d" % (len(names) + 1))
    return re.sub(r'(id="|url\(#)([A-Za-z_][A-Za-z0-9_]*)',
                  lambda m: m.group(1) + names.get(m.group(2), m.group(2)), text)
