"""The player's statistics page: its card and its buttons.

The card is a plain page over the dimmed title with the heading band; the
game draws the numbers, the calendar and the plots on it at run time, in its
own font (src/scenes/StatisticsPage.cpp places them). The two tabs flank the
heading, the close button sits at the bottom in the middle.
"""
from svgkit import svg, text, _
import ui

W, H = 640, 480


def stats_page():
    defs, body = ui.page_card("s",
                              # TRANSLATORS: the heading of the page of the player's own statistics (games, scores, plots)
                              text(320, 36, _("プレイヤーの記録"), 22, "#fff3d6", stroke="#2a0c30", sw=4, fit=220))
    return svg(W, H, "".join(body), defs)


def pictures():
    p = {"stats": stats_page()}
    tabs = (
        # TRANSLATORS: the statistics page's tab of the numbers and the daily calendar
        ("tab1", _("きろく")),
        # TRANSLATORS: the statistics page's tab of the plots
        ("tab2", _("グラフ")))
    for name, lab in tabs:
        p["stats_" + name] = ui.menu(lab, False, 160, 40, 18)
        p["stats_" + name + "_on"] = ui.menu(lab, True, 160, 40, 18)
    # TRANSLATORS: the button that closes the statistics page
    p["stats_close"] = ui.menu(_("とじる"), False, 140, 40, 18)
    p["stats_close_on"] = ui.menu(_("とじる"), True, 140, 40, 18)
    # TRANSLATORS: on the title's ranking: the button that opens the player's statistics page
    p["menu_stats"] = ui.menu(_("きろく"), False, 140, 44, 20)
    p["menu_stats_on"] = ui.menu(_("きろく"), True, 140, 44, 20)
    return p
