# Makes the Ogg Vorbis test clips through the system's libvorbisenc (only needed to remake them):
#   python3 make_ogg.py Tone.ogg 1 22050 0.25 && python3 make_ogg.py Stereo.ogg 2 22050 0.1
# A sine of 440 Hz per channel number (440, 880), amplitude 0.5.
import ctypes as C, math, sys
ogg = C.CDLL("libogg.so.0"); vorbis = C.CDLL("libvorbis.so.0"); enc = C.CDLL("libvorbisenc.so.2")
class Page(C.Structure): _fields_ = [("header", C.c_void_p), ("header_len", C.c_long), ("body", C.c_void_p), ("body_len", C.c_long)]
class Packet(C.Structure): _fields_ = [("packet", C.c_void_p), ("bytes", C.c_long), ("b_o_s", C.c_long), ("e_o_s", C.c_long), ("granulepos", C.c_int64), ("packetno", C.c_int64)]
def blob(n): return C.create_string_buffer(n)
vi, vc, vd, vb, os_ = blob(4096), blob(4096), blob(4096), blob(4096), blob(8192)
channels, rate, seconds, freq = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), 440.0
vorbis.vorbis_info_init(vi)
assert enc.vorbis_encode_init_vbr(vi, channels, rate, C.c_float(-0.1)) == 0
vorbis.vorbis_comment_init(vc)
vorbis.vorbis_analysis_init(vd, vi); vorbis.vorbis_block_init(vd, vb)
ogg.ogg_stream_init(os_, 1234)
h1, h2, h3 = Packet(), Packet(), Packet()
vorbis.vorbis_analysis_headerout(vd, vc, C.byref(h1), C.byref(h2), C.byref(h3))
for h in (h1, h2, h3): ogg.ogg_stream_packetin(os_, C.byref(h))
out = bytearray(); pg = Page()
def emit(): out.extend(C.string_at(pg.header, pg.header_len)); out.extend(C.string_at(pg.body, pg.body_len))
while ogg.ogg_stream_flush(os_, C.byref(pg)): emit()
vorbis.vorbis_analysis_buffer.restype = C.POINTER(C.POINTER(C.c_float))
def drain():
    op = Packet()
    while vorbis.vorbis_analysis_blockout(vd, vb) == 1:
        vorbis.vorbis_analysis(vb, None); vorbis.vorbis_bitrate_addblock(vb)
        while vorbis.vorbis_bitrate_flushpacket(vd, C.byref(op)):
            ogg.ogg_stream_packetin(os_, C.byref(op))
            while ogg.ogg_stream_pageout(os_, C.byref(pg)): emit()
total = int(rate * seconds); done = 0
while done < total:
    n = min(1024, total - done)
    buf = vorbis.vorbis_analysis_buffer(vd, n)
    for c in range(channels):
        for i in range(n):
            t = (done + i) / rate
            buf[c][i] = 0.5 * math.sin(2 * math.pi * freq * (c + 1) * t)
    vorbis.vorbis_analysis_wrote(vd, n); done += n; drain()
vorbis.vorbis_analysis_wrote(vd, 0); drain()
while ogg.ogg_stream_flush(os_, C.byref(pg)): emit()
open(sys.argv[1], "wb").write(out)
print(len(out))
