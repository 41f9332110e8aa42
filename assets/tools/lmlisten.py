"""Listening by measurement: loudness (ITU-R BS.1770, LUFS), true peak, the
second formant of a voice's vowel and the pitch contour at its end.

Sounds are read through sox as 44.1 kHz mono floats. Needs numpy and scipy
(Debian's python3-numpy, python3-scipy).
"""
import math
import subprocess

import numpy as np
from scipy import signal

RATE = 44100


def read(path, rate=RATE):
    """The sound's samples as float64 in -1..1, mono, at `rate`."""
    r = subprocess.run(["sox", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-r", str(rate),
                        "-"], capture_output=True, timeout=120)
    if r.returncode != 0:
        raise ValueError("%s: sox cannot read it: %s" % (path, r.stderr.decode(errors="replace").strip()))
    return np.frombuffer(r.stdout, dtype="<f4").astype(np.float64)


# BS.1770's K filter at 48 kHz as the standard gives it: the head's shelf above 1.5 kHz,
# then the low cut at 38 Hz.
K_SHELF = ([1.53512485958697, -2.69169618940638, 1.19839281085285], [1.0, -1.69065929318241, 0.73248077421585])
K_LOW_CUT = ([1.0, -2.0, 1.0], [1.0, -1.99004745483398, 0.99007225036621])


def loudness(x, fs=RATE):
    """Integrated loudness in LUFS: 400 ms blocks every 100 ms, the absolute gate at
    -70 LUFS and the relative one 10 LU under the gated mean. A sound shorter than one
    block (a syllable) is one block of its own length. Measured at 48 kHz, where the
    standard's filter is given."""
    y = signal.resample_poly(x, 48000, fs) if fs != 48000 else x
    fs = 48000
    z = signal.lfilter(*K_LOW_CUT, signal.lfilter(*K_SHELF, y)) ** 2
    block, step = int(0.4 * fs), int(0.1 * fs)
    if len(z) <= block:
        means = np.array([z.mean()]) if len(z) else np.array([0.0])
    else:
        c = np.concatenate([[0.0], np.cumsum(z)])
        means = np.array([(c[s + block] - c[s]) / block for s in range(0, len(z) - block + 1, step)])
    lk = -0.691 + 10 * np.log10(np.maximum(means, 1e-20))
    kept = means[lk > -70]
    if not len(kept):
        return -70.0
    rel = -0.691 + 10 * math.log10(kept.mean()) - 10
    kept = means[(lk > -70) & (lk > rel)]
    return float(-0.691 + 10 * math.log10(kept.mean()))


def true_peak_db(x):
    """The peak of the signal upsampled four times (between the samples too), dBTP."""
    up = signal.resample_poly(x, 4, 1)
    peak = max(float(np.max(np.abs(up))) if len(up) else 0.0, float(np.max(np.abs(x))) if len(x) else 0.0)
    return 20 * math.log10(max(peak, 1e-10))


# ---- the vowel: second formant --------------------------------------------

FORMANT_RATE = 11025


def _lpc(frame, order):
    r = np.correlate(frame, frame, "full")[len(frame) - 1:len(frame) + order]
    if r[0] <= 0:
        return None
    return np.concatenate([[1.0], -np.linalg.solve(
        np.array([[r[abs(i - j)] for j in range(order)] for i in range(order)]) + np.eye(order) * r[0] * 1e-9,
        r[1:order + 1])])


def vowel_frames(x, fs, frame_s=0.025, step_s=0.01, within_db=8.0):
    """Start indexes of the frames of the sound's loud voiced core: within `within_db` of
    its loudest voiced frame, few zero crossings (no hiss of a fricative)."""
    n, hop = int(frame_s * fs), int(step_s * fs)
    starts = list(range(0, max(len(x) - n, 0) + 1, hop))
    if not starts:
        return [], n
    energy = np.array([10 * np.log10(np.mean(x[s:s + n] ** 2) + 1e-12) for s in starts])
    zcr = np.array([np.mean(np.abs(np.diff(np.sign(x[s:s + n])))) / 2 for s in starts])
    voiced = zcr < 0.3
    if not voiced.any():
        return [], n
    top = energy[voiced].max()
    return [s for s, e, v in zip(starts, energy, voiced) if v and e >= top - within_db], n


def second_formant(x, fs=RATE):
    """F2 (Hz) of the vowel: the second peak of the LPC envelope averaged over the
    vowel's frames, at 11 kHz."""
    y = signal.resample_poly(x, FORMANT_RATE, fs)
    frames, n = vowel_frames(y, FORMANT_RATE)
    y = np.append(y[0], y[1:] - 0.7 * y[:-1])  # pre-emphasis: the upper formants as strong as the first
    win = np.hamming(n)
    freqs = np.linspace(0, FORMANT_RATE / 2, 512)
    acc, used = np.zeros(len(freqs)), 0
    for s in frames:
        a = _lpc(y[s:s + n] * win, 12)
        if a is None:
            continue
        _, h = signal.freqz(1.0, a, worN=freqs, fs=FORMANT_RATE)
        acc += 20 * np.log10(np.abs(h) + 1e-12)
        used += 1
    if not used:
        raise ValueError("no vowel found")
    env = acc / used
    peaks = [i for i in range(1, len(env) - 1) if env[i] > env[i - 1] and env[i] >= env[i + 1]]
    f1 = next((freqs[i] for i in peaks if 250 <= freqs[i] <= 1100), None)
    if f1 is None:
        raise ValueError("no first formant found")
    f2 = next((freqs[i] for i in peaks if f1 + 200 <= freqs[i] <= 3200), None)
    if f2 is None:
        raise ValueError("no second formant found")
    return float(f2)


# ---- the end of a voice: its pitch contour ----------------------------------

def pitch_track(x, fs=RATE, frame_s=0.03, step_s=0.005, lo=120.0, hi=450.0, voicing=0.6):
    """[(seconds, Hz)] of the voiced frames: the (unbiased) autocorrelation's peak
    between `lo` and `hi`, where it reaches `voicing` of the frame's energy."""
    rate = 11025
    y = signal.resample_poly(x, rate, fs)
    n, hop = int(frame_s * rate), int(step_s * rate)
    lag_lo, lag_hi = int(rate / hi), int(rate / lo) + 1
    lags = np.arange(lag_lo, lag_hi)
    out = []
    for s in range(0, max(len(y) - n, 0) + 1, hop):
        f = y[s:s + n] - np.mean(y[s:s + n])
        e = float(np.dot(f, f))
        if e < 1e-6 * n:
            continue
        r = np.correlate(f, f, "full")[n - 1:][lag_lo:lag_hi] / (e * (n - lags) / n)
        best = float(np.max(r))
        if best < voicing:
            continue
        # The shortest period that correlates nearly as well: a subharmonic never wins.
        k = next((i for i in range(1, len(r) - 1) if r[i] >= 0.85 * best and r[i] >= r[i - 1] and r[i] >= r[i + 1]), 0)
        if k == 0:
            continue
        a, b, c = r[k - 1], r[k], r[k + 1]  # a parabola through the peak: a finer period
        shift = 0.5 * (a - c) / (a - 2 * b + c) if (a - 2 * b + c) else 0.0
        out.append(((s + n / 2) / rate, rate / (lag_lo + k + shift)))
    return out


def end_rise_semitones(x, fs=RATE):
    """How far the pitch of the last quarter of the voicing lies above that of its
    first half, in semitones (negative: the voice falls at its end)."""
    track = [f for _, f in pitch_track(x, fs)]
    if len(track) < 8:
        raise ValueError("too little voicing to follow its pitch")
    n = len(track)
    return 12 * math.log2(float(np.median(track[-(n // 4):])) / float(np.median(track[:n // 2])))
