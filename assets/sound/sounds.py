"""Sound effects as sox synthesis recipes: (tone channels mixed down, effects).

Each recipe fades in and out over a few milliseconds (no clicks) and is normalised
to its peak (at or under -2 dBFS, leaving room for the mp3 encoder's overshoot)."""

RECIPES = {
    # a group turns: a soft wooden tock with a short downward swish
    "se05.wav": (2, "synth 0.14 pluck A4 sine 1400:500 remix 1v0.8,2v0.25 "
                    "fade q 0.002 0.14 0.09 norm -3"),
    # lines found: a bright plucked arpeggio
    "se04.wav": (3, "synth 0.6 pluck E5 pluck G#5 pluck B5 delay 0 0.05 0.10 remix - "
                    "reverb 30 fade q 0.003 0.6 0.25 norm -2"),
    # time bonus: two bells
    "decide10.wav": (2, "synth 0.8 sine 1318.5 sine 1760 delay 0 0.09 remix - "
                        "reverb 25 fade l 0.003 0.8 0.7 norm -2"),
    # time bonus in a long chain: a bigger rising four-note chime
    "decide1.wav": (4, "synth 1.3 pluck C5 pluck E5 pluck G5 pluck C6 delay 0 0.07 0.14 0.21 remix - "
                       "chorus 0.7 0.9 55 0.4 0.25 2 -t reverb 50 fade q 0.003 1.3 0.6 norm -2"),
    # level up: a little square-wave fanfare that settles on a chord
    "quiz1.wav": (3, "synth 0.9 square C5 square E5 square G5 delay 0 0.1 0.2 remix - "
                     "lowpass 2800 reverb 20 fade q 0.004 0.9 0.45 norm -2"),
    # pause: a drop of water
    "waterdrop2.mp3": (1, "synth 0.3 sine 500:1700 fade q 0.002 0.3 0.27 "
                          "reverb 40 pad 0 0.05 fade q 0.002 0.35 0.05 norm -3"),
    # the selection frame moves: a soft tick
    "swit020.wav": (1, "synth 0.04 sine 2300 fade q 0.002 0.04 0.032 norm -6"),
    # the special game's finale: a voice-like scream, falling away
    "kya.wav": (2, "synth 1.4 sawtooth 880 sawtooth 1330 remix - "
                   "bend 0,600,0.2 0.1,200,0.25 0.15,-1500,0.6 bandpass 1300 1.2q tremolo 7.5 35 "
                   "overdrive 8 reverb 40 fade q 0.04 1.4 0.5 norm -2"),
}
