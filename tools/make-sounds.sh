#!/usr/bin/env bash
# Renders every game sound from nothing but sox synthesis (lame for the one
# mp3) into assets/Assets/Asset/Audio/. Re-running gives byte-identical files:
# sox runs with -R, which fixes the noise/dither seeds and the ogg serial.
#
# Everything is tuned to C major at 100 bpm, so link plucks, merges and
# jingles never clash with the background loop that runs under them.
#
# Usage: tools/make-sounds.sh            (needs sox with ogg support, lame, awk)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/assets/Assets/Asset/Audio"
SR=44100

for tool in sox lame awk; do
    command -v "$tool" >/dev/null || { echo "make-sounds: $tool not found" >&2; exit 1; }
done
sox -h | grep -q 'vorbis' || { echo "make-sounds: sox lacks ogg support" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT" "$WORK/n"

# sox that refuses to clip: a clipped intermediate would bake distortion into
# every file built from it, so stop instead of writing it.
sx() {
    if ! sox -R -V2 "$@" 2>"$WORK/err"; then
        cat "$WORK/err" >&2
        exit 1
    fi
    if grep -qi 'clip' "$WORK/err"; then
        echo "make-sounds: clipping in: sox $*" >&2
        cat "$WORK/err" >&2
        exit 1
    fi
}

calc() { awk "BEGIN { printf \"%.4f\", $1 }"; }
hz() { calc "440 * 2 ^ (($1 - 69) / 12)"; }

# Mono 24-bit intermediates keep the quiet reverb tails clean.
FMT=(-r "$SR" -c 1 -b 24)

# ---------------------------------------------------------------- voices ---
# Each voice writes $WORK/n/<key>.wav once and prints the path; the loop
# reuses the same few dozen notes hundreds of times.

# One sine partial that starts softly (4 ms, no click) and then dies away
# exponentially (linear in dB) to -100 dB at the end of its length.
partial() { # out wave freq len
    sx -n "${FMT[@]}" "$1" synth "$4" "$2" "$3" fade h 0.004 fade l 0 "$4" "$4"
}

# Mallet/bell: the upper partials die faster than the fundamental, which
# reads as a soft marimba rather than an organ.
bell() { # midi len
    local f out="$WORK/n/bell_$1_$2.wav"
    if [[ ! -f $out ]]; then
        f=$(hz "$1")
        partial "$WORK/p1.wav" sine "$f" "$2"
        partial "$WORK/p2.wav" sine "$(calc "$f * 2")" "$(calc "$2 * 0.5")"
        partial "$WORK/p4.wav" sine "$(calc "$f * 4")" "$(calc "$2 * 0.22")"
        sx -m -v 1 "$WORK/p1.wav" -v 0.22 "$WORK/p2.wav" -v 0.07 "$WORK/p4.wav" "$out"
    fi
    echo "$out"
}

# Warm pad: two slightly detuned sines beat slowly against each other, a
# quiet triangle adds body; slow attack and release so chords overlap.
pad() { # midi len attack release
    local f out="$WORK/n/pad_$1_$2_$3_$4.wav"
    if [[ ! -f $out ]]; then
        f=$(hz "$1")
        sx -n "${FMT[@]}" "$WORK/a.wav" synth "$2" sine "$(calc "$f * 0.9977")"
        sx -n "${FMT[@]}" "$WORK/b.wav" synth "$2" sine "$(calc "$f * 1.0023")"
        sx -n "${FMT[@]}" "$WORK/c.wav" synth "$2" triangle "$f"
        sx -m -v 0.45 "$WORK/a.wav" -v 0.45 "$WORK/b.wav" -v 0.12 "$WORK/c.wav" "$out" \
            lowpass 1800 fade q "$3" "$2" "$4"
    fi
    echo "$out"
}

# Round bass; the 2nd and 3rd harmonics keep it audible on phone speakers.
bass() { # midi len
    local f out="$WORK/n/bass_$1_$2.wav"
    if [[ ! -f $out ]]; then
        f=$(hz "$1")
        partial "$WORK/p1.wav" sine "$f" "$2"
        partial "$WORK/p2.wav" sine "$(calc "$f * 2")" "$(calc "$2 * 0.6")"
        partial "$WORK/p3.wav" sine "$(calc "$f * 3")" "$(calc "$2 * 0.3")"
        sx -m -v 0.8 "$WORK/p1.wav" -v 0.3 "$WORK/p2.wav" -v 0.1 "$WORK/p3.wav" "$out" \
            fade h 0.012 lowpass 900
    fi
    echo "$out"
}

shaker() {
    local out="$WORK/n/shaker.wav"
    [[ -f $out ]] || sx -n "${FMT[@]}" "$out" synth 0.07 whitenoise \
        highpass 6000 lowpass 12000 fade h 0.004 fade l 0 0.07 0.066
    echo "$out"
}

# Pitch sweep with a percussive envelope: bubble pops, whooshes, clicks.
sweep() { # name wave from to len
    local out="$WORK/n/sweep_$1.wav"
    sx -n "${FMT[@]}" "$out" synth "$5" "$2" "$3/$4" fade h 0.003 fade l 0 "$5" "$(calc "$5 * 0.95")"
    echo "$out"
}

# ------------------------------------------------------------------ mixing --
# mix OUT "offset:volume:file" ... — places each file at its offset (seconds)
# and sums them at the given linear volume; the result lasts as long as the
# latest-ending event.
mix() {
    local out=$1 event off vol file
    shift
    if (( $# == 1 )); then
        IFS=: read -r off vol file <<<"$1"
        sx -v "$vol" "$file" "$out" pad "$off"
        return
    fi
    local args=()
    for event in "$@"; do
        IFS=: read -r off vol file <<<"$event"
        args+=(-v "$vol" "|sox -R $file -p pad $off")
    done
    sx -m "${args[@]}" "$out"
}

# Peak level of a file in dBFS (all channels).
peak_db() {
    sox "$1" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4; exit }'
}

# Loudness of a file in dB: the loudest window of the given length (0 = the
# whole file) of its mono sum, after a rough ear weighting (less bass, more
# presence) so a deep thump and a bright ping measure as they are heard.
loud_db() { # file window_s
    sox "$1" -t dat - remix - highpass 80 treble 4 2000 2>/dev/null | awk -v sr="$SR" -v win="$2" '
        /^;/ { next }
        win == 0 { sum += $2 * $2; n++; next }
        {
            blk_sum += $2 * $2
            if (++blk_n < blk) next
            total += blk_sum - ring[k % nb]; ring[k++ % nb] = blk_sum
            if (total > best) best = total
            blk_sum = 0; blk_n = 0
        }
        BEGIN { blk = int(sr * 0.01); nb = int(win / 0.01 + 0.5) }
        END {
            if (win == 0) best = sum / n; else best /= blk * nb
            printf "%.2f", 10 * log(best) / log(10)
        }'
}

# Brings a clip to a loudness target and encodes it. The peak is kept 1.5 dB
# under full scale so the lossy encoders cannot clip it. One-shots get 10 ms
# of lead silence: the codec's pre-echo lands there instead of making the
# first sample jump off zero; the loop passes 0 to stay sample-exact.
finish() { # in name target_db window_s [ogg_quality [lead_s]]
    local loud pk gain lead=${6:-0.01}
    loud=$(loud_db "$1" "$4")
    pk=$(peak_db "$1")
    gain=$(calc "($3) - ($loud)")
    if awk "BEGIN { exit !($pk + $gain > -1.5) }"; then
        gain=$(calc "-1.5 - ($pk)")
    fi
    case $2 in
        *.mp3)
            sx "$1" -b 16 "$WORK/mp3.wav" gain "$gain" pad "$lead"
            lame --quiet --noreplaygain -m m -V 4 "$WORK/mp3.wav" "$OUT/$2"
            ;;
        *)
            sx "$1" --comment "" -C "${5:-3}" "$OUT/$2" gain "$gain" pad "$lead"
            ;;
    esac
}

# Small-room reverb for effects: a touch of space without smearing rhythm.
FX_VERB=(reverb 30 60 35 100 0 -7)
# Effects are matched on their loudest 100 ms, about how long the ear takes
# to judge a short sound's loudness.
FX_DB=-16
FX_WIN=0.1

# ------------------------------------------------------------------ clips ---

# Link plucks: the C major scale from C5 to C6, one step per ball in the
# chain, so a longer chain audibly climbs.
scale=(72 74 76 77 79 81 83 84)
for i in "${!scale[@]}"; do
    mix "$WORK/c.wav" "0:0.8:$(bell "${scale[$i]}" 0.55)"
    sx "$WORK/c.wav" "$WORK/cv.wav" pad 0 0.2 "${FX_VERB[@]}" fade 0 0.7 0.08
    finish "$WORK/cv.wav" "game_connect$((i + 1)).ogg" "$FX_DB" "$FX_WIN"
done

# Merge pops: the same bubble pop each time, with a fuller chord on top as
# the number rises.
pop=$(sweep pop sine 170 720 0.09)
thump=$(sweep thump sine 150 55 0.18)
merge_events=(
    "0:0.5:$pop 0.02:0.55:$(bell 79 0.5)"
    "0:0.5:$pop 0.02:0.45:$(bell 72 0.6) 0.02:0.4:$(bell 79 0.6)"
    "0:0.5:$pop 0.02:0.35:$(bell 72 0.7) 0.04:0.32:$(bell 76 0.7) 0.06:0.3:$(bell 79 0.7) 0.09:0.12:$(bell 96 0.35)"
    "0:0.45:$pop 0:0.35:$thump 0.02:0.3:$(bell 72 0.9) 0.05:0.28:$(bell 76 0.9) 0.08:0.26:$(bell 79 0.9) 0.11:0.24:$(bell 84 0.9) 0.15:0.1:$(bell 100 0.4) 0.2:0.09:$(bell 103 0.4)"
)
merge_len=(0.7 0.8 0.95 1.2)
for i in 0 1 2 3; do
    # shellcheck disable=SC2086 # each string splits into its events on purpose
    mix "$WORK/m.wav" ${merge_events[$i]}
    sx "$WORK/m.wav" "$WORK/mv.wav" pad 0 0.4 "${FX_VERB[@]}" fade 0 "${merge_len[$i]}" 0.12
    finish "$WORK/mv.wav" "game_merge$((i + 1)).ogg" "$FX_DB" "$FX_WIN"
done

# Level up: a quick rising arpeggio over a soft swell, topped by a chime.
rise=$(sweep rise sine 400 1300 0.32)
mix "$WORK/l.wav" \
    "0:0.12:$rise" \
    "0:0.3:$(bell 79 0.8)" "0.07:0.28:$(bell 84 0.8)" \
    "0.14:0.26:$(bell 88 0.8)" "0.21:0.26:$(bell 91 1.0)" \
    "0.3:0.16:$(pad 84 1.1 0.05 0.9)" "0.3:0.14:$(pad 88 1.1 0.05 0.9)" "0.3:0.12:$(pad 91 1.1 0.05 0.9)" \
    "0.32:0.14:$(bell 96 0.9)"
sx "$WORK/l.wav" "$WORK/lv.wav" pad 0 0.4 "${FX_VERB[@]}" fade 0 1.6 0.2
finish "$WORK/lv.wav" "game_levelBar.ogg" "$FX_DB" "$FX_WIN"

# Button click: a short falling "tok" with a faint tick on top; the attack
# is 1 ms so it stays crisp, and it is over before the next tap.
tok=$(sweep tok sine 1500 700 0.06)
tick=$(sweep tick sine 2600 2400 0.02)
mix "$WORK/k.wav" "0:0.8:$tok" "0:0.2:$tick"
sx "$WORK/k.wav" "$WORK/kv.wav" pad 0 0.08 reverb 15 60 20 100 0 -10 fade 0 0.14 0.04
finish "$WORK/kv.wav" "ui_btn_click.ogg" "$FX_DB" "$FX_WIN"

# Pop-ups open with a rising bloop and a bright ping, and close with the
# mirror image: a falling bloop and a lower ping.
bloop_up=$(sweep bloop_up sine 320 950 0.15)
bloop_down=$(sweep bloop_down sine 900 300 0.15)
mix "$WORK/u.wav" "0:0.6:$bloop_up" "0.07:0.35:$(bell 88 0.35)"
sx "$WORK/u.wav" "$WORK/uv.wav" pad 0 0.2 "${FX_VERB[@]}" fade 0 0.5 0.08
finish "$WORK/uv.wav" "ui_pop_up.ogg" "$FX_DB" "$FX_WIN"
mix "$WORK/d.wav" "0:0.6:$bloop_down" "0.05:0.3:$(bell 76 0.35)"
sx "$WORK/d.wav" "$WORK/dv.wav" pad 0 0.2 "${FX_VERB[@]}" fade 0 0.45 0.08
finish "$WORK/dv.wav" "ui_pop_close.ogg" "$FX_DB" "$FX_WIN"

# Coin fly: a shimmering upward glide with airy noise and scattered sparkles
# while the coins travel, then the classic two-note coin "ching" as they land.
sx -n "${FMT[@]}" "$WORK/glide.wav" synth 0.85 sine 900/2600 tremolo 17 70 fade q 0.15 0.85 0.35
sx -n "${FMT[@]}" "$WORK/air.wav" synth 0.85 pinknoise highpass 3500 fade q 0.4 0.85 0.4
sparkles=()
for ev in 0.05:96 0.13:100 0.2:98 0.29:103 0.37:100 0.46:105 0.55:103 0.64:108; do
    sparkles+=("${ev%%:*}:0.1:$(bell "${ev##*:}" 0.25)")
done
mix "$WORK/f.wav" "0:0.1:$WORK/glide.wav" "0:0.05:$WORK/air.wav" "${sparkles[@]}" \
    "0.78:0.35:$(bell 95 0.12)" "0.86:0.4:$(bell 100 0.7)" "0.86:0.12:$(bell 107 0.4)"
sx "$WORK/f.wav" "$WORK/fv.wav" pad 0 0.3 "${FX_VERB[@]}" fade 0 1.5 0.2
finish "$WORK/fv.wav" "pp_fly.mp3" "$FX_DB" "$FX_WIN"

# Entry jingle: C major arpeggio landing on a held chord. It fades out well
# inside 2.5 s, when the background loop takes over on the same chord.
mix "$WORK/e.wav" \
    "0:0.3:$(bell 72 0.6)" "0.11:0.3:$(bell 76 0.6)" "0.22:0.3:$(bell 79 0.6)" "0.33:0.3:$(bell 84 0.9)" \
    "0.5:0.2:$(bell 88 1.5)" "0.5:0.18:$(bell 91 1.5)" "0.5:0.16:$(bell 96 1.5)" \
    "0.45:0.12:$(pad 60 1.7 0.1 1.2)" "0.45:0.12:$(pad 64 1.7 0.1 1.2)" "0.45:0.12:$(pad 67 1.7 0.1 1.2)" \
    "0.5:0.3:$(bass 48 1.6)"
sx "$WORK/e.wav" "$WORK/ev.wav" pad 0 0.5 reverb 45 50 60 100 10 -5 fade 0 2.3 0.5
finish "$WORK/ev.wav" "game_entry.ogg" "$FX_DB" "$FX_WIN"

# ------------------------------------------------------------ background ---
# Twelve bars at 100 bpm (an eighth is exactly 13230 samples, so the grid
# never drifts): four bars of pad, bass and arpeggio, then eight bars with a
# sparse bell tune on top. It is meant to sit under the effects for a long
# session, so nothing in it is loud or fast.
E=0.3
BAR=2.4
BARS=12
LOOP=$(calc "$BAR * $BARS")

# Chord per bar as "bass pad1 pad2 pad3", voiced close so the pad barely moves.
C="48 60 64 67"; Am="45 60 64 69"; F="41 60 65 69"; G="43 59 62 67"; Dm="50 57 62 65"
chords=("$C" "$Am" "$F" "$G" "$C" "$Am" "$F" "$G" "$Am" "$F" "$Dm" "$G")

# Tune per bar: "eighth:midi:eighths" events.
tune=(
    "" "" "" ""
    "0:76:2 2:79:2 4:84:4"
    "0:81:2 2:79:2 4:76:4"
    "0:77:2 2:81:2 4:84:2 6:81:2"
    "0:79:4 4:77:2 6:74:2"
    "0:84:2 2:83:2 4:81:4"
    "0:81:2 2:79:2 4:77:4"
    "0:77:2 2:76:2 4:74:2 6:77:2"
    "0:79:3 3:77:1 4:74:4"
)
# Arpeggio over the pad tones an octave up (index 3 = the lowest pad tone two
# octaves up); eighths 1 and 5 rest to leave the tune room.
arp_idx=(0 - 2 1 3 - 1 2)

bar_files=()
for b in $(seq 0 $((BARS - 1))); do
    read -r root t1 t2 t3 <<<"${chords[$b]}"
    pads=("$t1" "$t2" "$t3")
    ev=()
    for t in "${pads[@]}"; do
        ev+=("0:0.09:$(pad "$t" 3.3 0.45 1.0)")
    done
    ev+=("0:0.3:$(bass "$root" 1.4)" "$(calc "4 * $E"):0.22:$(bass "$root" 1.2)")
    for s in "${!arp_idx[@]}"; do
        i=${arp_idx[$s]}
        [[ $i == - ]] && continue
        if (( i == 3 )); then n=$((t1 + 24)); else n=$((pads[i] + 12)); fi
        ev+=("$(calc "$s * $E"):0.075:$(bell "$n" 0.6)")
    done
    for s in 1 3 5 7; do
        v=0.025; (( s == 3 || s == 7 )) && v=0.035
        ev+=("$(calc "$s * $E"):$v:$(shaker)")
    done
    for note in ${tune[$b]}; do
        IFS=: read -r s n len <<<"$note"
        ev+=("$(calc "$s * $E"):0.14:$(bell "$n" "$(calc "$len * $E + 0.7")")")
    done
    mix "$WORK/bar$b.wav" "${ev[@]}"
    bar_files+=("$(calc "$b * $BAR"):1:$WORK/bar$b.wav")
done
mix "$WORK/song.wav" "${bar_files[@]}"

# Render with room for the reverb tail, then fold everything past the loop
# point back onto the start: the first bar then carries the last bar's
# release, exactly as it will when the loop wraps, so there is no seam.
sx "$WORK/song.wav" "$WORK/wet.wav" channels 2 pad 0 4 reverb 50 55 80 100 20 -4 treble -2 5000
sx "$WORK/wet.wav" "$WORK/head.wav" trim 0 "$LOOP"
sx "$WORK/wet.wav" "$WORK/tail.wav" trim "$LOOP"
sx -m -v 1 "$WORK/head.wav" -v 1 "$WORK/tail.wav" "$WORK/loop.wav" trim 0 "$LOOP"
# The loop runs under everything else, so it sits well below the effects.
finish "$WORK/loop.wav" "game_background.ogg" -27 0 2 0

echo "make-sounds: wrote $(find "$OUT" -maxdepth 1 -type f \( -name '*.ogg' -o -name '*.mp3' \) | wc -l) clips to $OUT"
