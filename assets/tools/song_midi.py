#!/usr/bin/python3
"""Writes the song's accompaniment as a standard MIDI file.

  song_midi.py EVENTS.json OUT.mid

EVENTS.json: {"programs": {channel: program}, "notes": [[start_s, dur_s, channel, pitch, velocity], ...]}.
Times are absolute seconds; the file runs at a fixed 120 bpm with 960 ticks a beat (0.52 ms a tick),
so every note lands where the score put it whatever the section's own tempo. Run by Debian's
python3, the one that sees python3-mido.
"""
import json
import sys

import mido

TPB = 960
TEMPO = 500000  # microseconds a beat: 120 bpm


def ticks(seconds):
    return int(round(seconds * TPB * 1e6 / TEMPO))


def main(src, out):
    with open(src) as f:
        ev = json.load(f)
    mid = mido.MidiFile(ticks_per_beat=TPB)
    track = mido.MidiTrack()
    mid.tracks.append(track)
    track.append(mido.MetaMessage("set_tempo", tempo=TEMPO, time=0))
    for ch, program in sorted((int(k), v) for k, v in ev["programs"].items()):
        track.append(mido.Message("program_change", channel=ch, program=program, time=0))
    msgs = []
    for start, dur, ch, pitch, vel in ev["notes"]:
        on, off = ticks(start), max(ticks(start + dur), ticks(start) + 1)
        msgs.append((on, 1, mido.Message("note_on", channel=ch, note=pitch, velocity=vel)))
        msgs.append((off, 0, mido.Message("note_off", channel=ch, note=pitch, velocity=0)))
    msgs.sort(key=lambda m: (m[0], m[1], m[2].channel, m[2].note))
    now = 0
    for at, _, msg in msgs:
        track.append(msg.copy(time=at - now))
        now = at
    mid.save(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
