#!/bin/sh
# Plays a demo song from examples/ with the freshly built studio (tools/build.sh builds it).
#
#   tools/play-demo.sh [--wav-only] [SONG] [STUDIO OPTIONS...]
#
# SONG is a file of examples/ (default: minuet.pc) or any song path. The song's Pianocorder data
# signal is always rendered to a WAV file first (a machine may have no sound card), then played on
# the sound card when there is one. The demo keeps its settings in a profile of its own under
# build/demo/, so your own studio settings are never changed; it opens no MIDI port.
set -e
cd "$(dirname "$0")/.."

studio=build/bin/studio
if [ ! -x "$studio" ]; then
    echo "play-demo: $studio is not built yet; run tools/build.sh first" >&2
    exit 1
fi

case "$1" in
-h | --help)
    echo "usage: tools/play-demo.sh [--wav-only] [SONG] [STUDIO OPTIONS...]"
    echo "Renders SONG (a file of examples/, default minuet.pc) to build/demo/SONG.wav and plays it"
    echo "on the sound card when there is one; --wav-only only renders it."
    exit 0
    ;;
esac

play=yes
if [ "$1" = "--wav-only" ]; then
    play=no
    shift
fi
song=examples/minuet.pc
case "$1" in
"" | -*) ;;
*)
    song=$1
    shift
    [ -e "$song" ] || [ ! -e "examples/$song" ] || song=examples/$song
    ;;
esac
if [ ! -e "$song" ]; then
    echo "play-demo: no song $song (the demo songs are in examples/)" >&2
    exit 1
fi

demo=build/demo
mkdir -p "$demo/profile"
name=$(basename "$song")
wav="$demo/$name.wav"

# The demo plays to the piano only: no MIDI output port to look for.
"$studio" -q --profile "$demo/profile" --set MIDIOutDevName= "$@" -o "$wav" "$song"
echo "The tape signal of $song is in $(pwd)/$wav"
echo "(the Pianocorder data signal, on the right channel unless SwapChannels is set; the Pianocorder"
echo "takes it in place of its tape)."

# A sound server or an ALSA sound card means there is something to play on.
has_sound_card() {
    runtime=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}
    [ -n "$PULSE_SERVER" ] && return 0
    [ -S "$runtime/pulse/native" ] && return 0
    [ -S "$runtime/pipewire-0" ] && return 0
    [ -r /proc/asound/cards ] && grep -q '^ *[0-9]' /proc/asound/cards && return 0
    return 1
}

if [ "$play" = no ]; then
    exit 0
fi
if ! has_sound_card; then
    echo "No sound card found, so nothing is played; the WAV file above holds the song."
    exit 0
fi
echo "Playing $song on the sound card (Ctrl+C stops). The data signal is loud: keep speakers down."
exec "$studio" --profile "$demo/profile" "$@" -o audio "$song"
