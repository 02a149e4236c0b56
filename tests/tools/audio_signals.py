#!/usr/bin/env python3
"""Test signals and measurements for the renderer's command-line checks, written independently of
the C++ code: WAV files of any depth, tones, pink noise, sample differences and a reference
integrated loudness (BS.1770 with its published 48 kHz K-weighting coefficients)."""
import array
import math
import random
import struct
import sys

# kind: container bits, format tag, valid bits (fewer than the container's: the low bits are zero)
KINDS = {'8': (8, 1, 8), '16': (16, 1, 16), '24': (24, 1, 24), '32': (32, 1, 32), '32f': (32, 3, 32), '64f': (64, 3, 64),
         '12in16': (16, 1, 12), '20in24': (24, 1, 20)}


def write_wav(path, channels, rate, kind):
    bits, fmt, valid = KINDS[kind]
    n = len(channels[0])
    frames = bytearray()
    scale = 2 ** (bits - 1)
    step = 2 ** (bits - valid)
    for i in range(n):
        for ch in channels:
            x = ch[i]
            if fmt == 3:
                frames += struct.pack('<f' if bits == 32 else '<d', x)
            elif bits == 8:
                frames += struct.pack('<B', max(0, min(255, round(x * 128) + 128)))
            else:
                q = max(-scale, min(scale - step, round(x * scale / step) * step))
                frames += (q & (2 ** bits - 1)).to_bytes(bits // 8, 'little')
    block = len(channels) * bits // 8
    fmt_chunk = struct.pack('<HHIIHH', fmt, len(channels), rate, rate * block, block, valid)
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt_chunk) + 8 + len(frames)) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<I', len(fmt_chunk)) + fmt_chunk)
        f.write(b'data' + struct.pack('<I', len(frames)) + frames)


def read_wav(path):
    """Returns (rate, bits, channels); integer formats as fractions of full scale."""
    data = open(path, 'rb').read()
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b'fmt ':
            fmt, nch, rate, _, block, _ = struct.unpack('<HHIIHH', body[:16])
            bits = 8 * block // nch  # the container's: valid bits in it are the high ones
            if fmt == 0xfffe:
                fmt = struct.unpack('<H', body[24:26])[0]
        elif cid == b'data':
            step = bits // 8
            count = len(body) // step
            if fmt == 3:
                values = array.array('f' if bits == 32 else 'd', body[:count * step]).tolist()
            elif bits == 8:  # 8-bit WAV is unsigned
                values = [(v - 128) / 128 for v in body[:count]]
            else:
                scale = 2 ** (bits - 1)
                values = [int.from_bytes(body[i:i + step], 'little', signed=True) / scale for i in range(0, count * step, step)]
            return rate, bits, [values[c::nch] for c in range(nch)]
        pos += 8 + size + (size & 1)
    raise SystemExit(path + ': no data chunk')


def chunks(path):
    """The chunks of a RIFF file after its 12-byte header, as (id, body) pairs."""
    data = open(path, 'rb').read()
    pos, found = 12, []
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        found.append((cid, data[pos + 8:pos + 8 + size]))
        pos += 8 + size + (size & 1)
    return found


def chunk_bytes(cid, body):
    return cid + struct.pack('<I', len(body)) + body + (b'\0' if len(body) & 1 else b'')


def rearranged(path, layout):
    """The WAV at path with its chunks laid out as readers meet them in the wild."""
    found = dict(chunks(path))
    fmt, data = chunk_bytes(b'fmt ', found[b'fmt ']), chunk_bytes(b'data', found[b'data'])
    filler = [chunk_bytes(b'ju%02d' % (i % 100), b'y' * (i % 7)) for i in range(3000)] if layout == 'many-chunks' else []
    body = b'WAVE' + (data + fmt if layout == 'data-first' else b''.join([fmt] + filler + [data]))
    riff_size = 4 if layout == 'small-riff' else len(body)
    return b'RIFF' + struct.pack('<I', riff_size) + body


def aiff_c(path, seconds, rate, dbfs):
    """A mono 16-bit AIFF-C file (uncompressed) of a 1 kHz tone."""
    samples = tone(seconds, rate, 1000, dbfs)
    frames = b''.join(struct.pack('>h', max(-32768, min(32767, round(x * 32768)))) for x in samples)
    exponent, mantissa = 16383 + rate.bit_length() - 1, rate << (64 - rate.bit_length())
    name = b'\x0enot compressed\0'
    comm = struct.pack('>hIh', 1, len(samples), 16) + struct.pack('>HQ', exponent, mantissa) + b'NONE' + name
    body = b'AIFC' + b'FVER' + struct.pack('>II', 4, 0xA2805140) + b'COMM' + struct.pack('>I', len(comm)) + comm \
        + b'SSND' + struct.pack('>III', len(frames) + 8, 0, 0) + frames
    open(path, 'wb').write(b'FORM' + struct.pack('>I', len(body)) + body)


def tone(seconds, rate, freq, dbfs):
    amp = 10 ** (dbfs / 20)
    return [amp * math.sin(2 * math.pi * freq * i / rate) for i in range(int(seconds * rate))]


def pink(seconds, rate, dbfs, seed):
    """White noise through a sum of first-order low-passes (about -3 dB/oct), scaled to an RMS of dbfs."""
    rng = random.Random(seed)
    poles = [(0.99886, 0.0555179), (0.99332, 0.0750759), (0.96900, 0.1538520), (0.86650, 0.3104856), (0.55000, 0.5329522)]
    states = [0.0] * len(poles)
    out = []
    for _ in range(int(seconds * rate)):
        w = rng.uniform(-1, 1)
        for k, (a, b) in enumerate(poles):
            states[k] = a * states[k] + b * w
        out.append(sum(states) + 0.5362 * w)
    rms = math.sqrt(sum(x * x for x in out) / len(out))
    gain = 10 ** (dbfs / 20) / rms
    return [x * gain for x in out]


def biquad(x, b, a):
    z1 = z2 = 0.0
    y = []
    for v in x:
        o = b[0] * v + z1
        z1 = b[1] * v - a[1] * o + z2
        z2 = b[2] * v - a[2] * o
        y.append(o)
    return y


def loudness(path):
    rate, _, channels = read_wav(path)
    if rate != 48000:
        raise SystemExit('the reference coefficients are for 48 kHz')
    shelf = ([1.53512485958697, -2.69169618940638, 1.19839281085285], [1.0, -1.69065929318241, 0.73248077421585])
    highpass = ([1.0, -2.0, 1.0], [1.0, -1.99004745483398, 0.99007225036621])
    weighted = [biquad(biquad(ch, *shelf), *highpass) for ch in channels]
    step = rate // 10
    steps = []
    for s in range(len(weighted[0]) // step):
        steps.append(sum(sum(v * v for v in ch[s * step:(s + 1) * step]) / step for ch in weighted))
    blocks = [sum(steps[i:i + 4]) / 4 for i in range(len(steps) - 3)]
    lk = lambda p: -0.691 + 10 * math.log10(p)
    gated = [p for p in blocks if p > 0 and lk(p) > -70]
    relative = lk(sum(gated) / len(gated)) - 10
    final = [p for p in gated if lk(p) > relative]
    return lk(sum(final) / len(final))


def main(args):
    cmd = args[0]
    if cmd in ('tone', 'pink'):
        # tone PATH KIND LAYOUT SECONDS DBFS [FREQ]; LAYOUT is mono, stereo or left (right silent)
        path, kind, layout, seconds, dbfs = args[1], args[2], args[3], float(args[4]), float(args[5])
        rate = 48000
        signal = tone(seconds, rate, float(args[6]), dbfs) if cmd == 'tone' else pink(seconds, rate, dbfs, 20261216)
        channels = {'mono': [signal], 'stereo': [signal, signal], 'left': [signal, [0.0] * len(signal)]}[layout]
        write_wav(path, channels, rate, kind)
    elif cmd == 'diff':
        # diff A B BITS [SHIFT]: largest and RMS difference between two files of the same length, in
        # LSBs of BITS, comparing A's sample n with B's sample n + SHIFT where both exist
        _, _, a = read_wav(args[1])
        _, _, b = read_wav(args[2])
        lsb = 2.0 ** (1 - int(args[3]))
        shift = int(args[4]) if len(args) > 4 else 0
        if len(a) != len(b) or len(a[0]) != len(b[0]):
            raise SystemExit('lengths or channels differ')
        d = [x - y for ca, cb in zip(a, b) for x, y in zip(ca[:len(ca) - shift], cb[shift:])]
        print('%.3f %.3f' % (max(abs(v) for v in d) / lsb, math.sqrt(sum(v * v for v in d) / len(d)) / lsb))
    elif cmd == 'format':
        rate, bits, channels = read_wav(args[1])
        print(rate, bits, len(channels), len(channels[0]))
    elif cmd == 'rearrange':
        # rearrange SRC DST LAYOUT: SRC's chunks in another legal layout (data-first, small-riff,
        # many-chunks)
        open(args[2], 'wb').write(rearranged(args[1], args[3]))
    elif cmd == 'aifc':
        # aifc PATH SECONDS DBFS: a mono 48 kHz AIFF-C tone
        aiff_c(args[1], float(args[2]), 48000, float(args[3]))
    elif cmd == 'spikes':
        # spikes SRC DST: a 32-bit float copy of SRC with a NaN, an infinity and 1e30 in its first channel
        rate, _, channels = read_wav(args[1])
        for i, x in zip((1000, 2000, 3000), (float('nan'), float('inf'), 1e30)):
            channels[0][i] = x
        write_wav(args[2], channels, rate, '32f')
    elif cmd == 'beyond':
        # beyond PATH BITS: how many samples lie more than half an LSB of BITS beyond full scale
        _, _, channels = read_wav(args[1])
        scale = 2 ** (int(args[2]) - 1)
        print(sum(1 for ch in channels for x in ch if x * scale > scale - 0.5 or x * scale < -scale - 0.5))
    elif cmd == 'lufs':
        print('%.2f' % loudness(args[1]))
    elif cmd == 'repeat':
        # repeat SRC DST N: DST holds SRC's samples N times over (for long benchmark files)
        data = open(args[1], 'rb').read()
        head, frames = data[:data.index(b'data') + 8], data[data.index(b'data') + 8:]
        frames = frames * int(args[3])
        head = head[:4] + struct.pack('<I', len(head) - 8 + len(frames)) + head[8:-4] + struct.pack('<I', len(frames))
        open(args[2], 'wb').write(head + frames)
    else:
        raise SystemExit('unknown command ' + cmd)


main(sys.argv[1:])
