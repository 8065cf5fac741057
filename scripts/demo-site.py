#!/usr/bin/env python3
"""Writes the demonstration site into a folder: what the run command and the
display test show the program against the simulator.

    demo-site.py FOLDER

FOLDER/sites/Demo.ste (.ini, DemoMap.png)  the site, its units, devices and map
FOLDER/site.scn                            the simulator's scenario
FOLDER/home/st, FOLDER/home/Adf            the units' application files

The site lists the simulator's three units (each with one room) and the
devices its logger records, with names, so that the units list and the log's
devices are full before any scan; short time-outs so that a scan of absent
units is quick. The simulator runs the rooms with its plant model: a freezer
near -20.0C, a chiller near 2.0C and a fridge near 4.0C, each set point and
differential read from the unit's own settings, with compressors cycling,
defrosts every few hours and door openings. The logger already holds a week
of their history, in which the freezer's door was left open on the third day
and the chiller's and the fridge's compressors failed later in the week, so
the log and its report show excursions past the site's food-safety limits
(the ini file's "Limits" section); an hour after the simulator starts the
freezer's door is left open again. A site left by an older demonstration (an
empty site of 103 bytes, or one with the random-walk devices) is replaced; a
newer one is kept, with the user's changes.
"""
import os
import struct
import sys
import zlib

# number, program name, application (0x0C05 is "012-005")
UNITS = [(3, "FREEZER3", 0x0C05), (5, "CHILLER5", 0x0C05), (12, "FRIDGE12", 0x0C05)]

# The simulated site, and the stored-settings addresses of its units'
# application, where the trip flags, set point (EE 32, tenths) and
# differential (EE 34, tenths) are found. The plant's time starts with the
# logger's oldest entry, a week (2016 entries of five minutes) before now, so
# the faults at minutes 2950, 6600 and 8400 are on days 3, 5 and 6 of the
# history and the one at minute 10140 comes an hour after the start. The
# buffer leaves room for the last values in the program's 32 KiB log image.
SCENARIO = """\
unit 3 alarms 0x0009 name FREEZER3
unit 5 name CHILLER5
unit 12 app 0x0C05 name FRIDGE12
unit 12 ee 12 words 0x00A0
unit 3 ee 32 bytes 0x38 0xFF 20 3 5
unit 5 ee 32 bytes 0x14 0x00 15 1 1
unit 12 ee 32 bytes 0x28 0x00 25 2 7
logger interval 300
logger buffer 32000
logger prefill 2016
logger devices sensor:0x18:2 sensor:0x19:2 sensor:0x28:2 sensor:0x60:2 sensor:0x61:2 trip:0x1B trip:0x2A output:0x19 output:0x61 onoff:0x18 onoff:0x1A onoff:0x28 onoff:0x60 asm:0x0223
plant seed 30
plant room 3 set-ee 32 diff-ee 34 defrost-first 150 defrost-every 360 leak 720 high 70
plant room 5 set-ee 32 diff-ee 34 defrost-first 60 defrost-every 480 ambient 150 high 30
plant room 12 set-ee 32 diff-ee 34 defrost-first 240 defrost-every 360 ambient 180 high 30
plant fault 3 door 2950 70
plant fault 5 compressor 6600 300
plant fault 12 compressor 8400 240
plant fault 3 door 10140 60
"""

# The units' application: its named EE addresses and the definition file of
# its settings, which the unit view lists (double-click a unit).
SETTINGS_ADDRESSES = "012-005,FRIDGE\r\n12,TRIPFLAGS\r\n32,SETPOINT\r\n34,DIFF\r\n35,FANMODE\r\n36,LOADS\r\n"
DEFINITIONS = """\
; Settings of the demonstration's refrigeration application
STWORDSET,SetPt,"Room set point",,,SETPOINT,W,1,-400,400,-1,C
STBYTESET,Diff,"Differential",,,DIFF,B,1,1,100,-1,C
STBYTEPICK,FanMode,"Evaporator fan",,,FANMODE,B,1,0,3,0,,0,"Off,On,Cycling,Auto"
STBYTEMASK,Loads,"Loads fitted",,,LOADS,B,1,0,255,0,,0,"1=Fan,2=Heater,4=Light"
"""


def text(s, size):
    return s.encode("latin-1").ljust(size, b"\0")


def device(name, address, subtype, exponent, unit):
    # name[11], address, active (1 = yes), subtype, reserved, exponent, units
    return text(name, 11) + struct.pack("<HBBBbc", address, 1, subtype, 0, exponent, unit)


# The logged devices by the plant's channels: input 1 the room air, 2 the
# evaporator coil (subtype 2: degrees C in tenths), 3 the compressor's trip,
# 4 the door switch (subtype 8: trip inputs); output 1 the compressor (on/off),
# 2 the evaporator fan (variable, %), 3 the defrost heater; ASM message 1 the
# room's actual in tenths (exponent -1).
SENSORS = [("FRZ AIR", 0x18, 2), ("FRZ COIL", 0x19, 2), ("FRZ DOOR", 0x1B, 8), ("CHILL AIR", 0x28, 2),
           ("CHILL TRIP", 0x2A, 8), ("FRIDGE AIR", 0x60, 2), ("FRDG COIL", 0x61, 2)]
OUTPUTS = [("FRZ COMP", 0x18, 0), ("FRZ FAN", 0x19, 1), ("FRZ DEFR", 0x1A, 0), ("CHILL COMP", 0x28, 0),
           ("FRDG COMP", 0x60, 0), ("FRDG FAN", 0x61, 1)]
ASMS = [("FRZ ROOM", 0x0223)]
LOG_INTERVAL = 300
# The food-safety limits of the report: the air of each room ("low,high").
LIMITS = [("FRZ AIR", "-25.0,-12.0"), ("FRZ ROOM", "-25.0,-12.0"), ("CHILL AIR", "0.0,6.0"),
          ("FRIDGE AIR", "0.0,8.0")]


def write_site(site):
    sensors = [device(name, address, subtype, -1 if subtype == 2 else 0, b"C" if subtype == 2 else b" ")
               for name, address, subtype in SENSORS]
    outputs = [device(name, address, subtype, 0, b"%") for name, address, subtype in OUTPUTS]
    asms = [device(name, address, 0, -1, b"C") for name, address in ASMS]
    record = struct.pack("<H", 0x101) + text("Simulated site", 41) + text("", 41) + b"\0"
    record += struct.pack("<HHIH", LOG_INTERVAL, 0, 0, 0)
    # The units list counts each unit and its airspace; only the units are stored.
    record += struct.pack("<h", 2 * len(UNITS))
    for number, name, app in UNITS:
        record += struct.pack("<BBBBB", number, 1, 1, 0, 0) + text(name, 17) + struct.pack("<H", app)
    for group in (sensors, outputs, asms):
        record += struct.pack("<H", len(group)) + b"".join(group)
    with open(site, "wb") as out:
        out.write(record)
    ini = "[Site]\nComTimeouts=10,2000,500,500,300,5000\n"
    for number, name, app in UNITS:
        # The simulator's processor identifier is 1000 + the unit's number.
        ini += "[Unit%d]\nProcID=%d\nRomID=256\nProg=%03d-%03d\nApp=%s\n" % (
            number, 1000 + number, app >> 8, app & 0xFF, name)
    with open(site[:-4] + ".ini", "w") as out:
        out.write(ini)


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_map(site):
    """A floor plan (three rooms, one per unit) and its labels in the ini
    file's "SiteMap" section: the units and a few of the logged devices,
    placed in their rooms; and the food-safety limits ("Limits")."""
    folder = os.path.dirname(site)
    ini_path = site[:-4] + ".ini"
    width, height = 480, 320
    floor, wall = (236, 232, 220), (60, 60, 70)
    room_colours = [(200, 225, 245), (210, 240, 210), (245, 225, 200)]
    pixels = [[floor] * width for _ in range(height)]

    def fill(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            pixels[y][x0:x1] = [colour] * (x1 - x0)

    def frame(x0, y0, x1, y1, thick=3):
        fill(x0, y0, x1, y0 + thick, wall)
        fill(x0, y1 - thick, x1, y1, wall)
        fill(x0, y0, x0 + thick, y1, wall)
        fill(x1 - thick, y0, x1, y1, wall)

    rooms = [(20, 20, 170, 300), (170, 20, 320, 300), (320, 20, 460, 300)]
    for (x0, y0, x1, y1), colour in zip(rooms, room_colours):
        fill(x0, y0, x1, y1, colour)
        frame(x0, y0, x1, y1)
        fill((x0 + x1) // 2 - 15, y1 - 3, (x0 + x1) // 2 + 15, y1, floor)  # a door
    with open(os.path.join(folder, "DemoMap.png"), "wb") as out:
        out.write(png(pixels))
    ini = open(ini_path).read() if os.path.exists(ini_path) else ""
    if "[SiteMap]" not in ini:
        labels = ["U,3,40,40", '"A","FRZ ROOM",40,90', 'S,"FRZ COIL",40,130', 'O,"FRZ COMP",40,170',
                  'O,"FRZ FAN",40,210', "U,5,190,40", 'S,"CHILL AIR",190,90', 'O,"CHILL COMP",190,130',
                  "U,12,340,40", 'S,"FRIDGE AIR",340,90', 'S,"FRDG COIL",340,130', 'O,"FRDG COMP",340,170',
                  'O,"FRDG FAN",340,210']
        ini += "[SiteMap]\nImage=DemoMap.png\n" + "".join(
            "MO%03d=%s\n" % (n, label) for n, label in enumerate(labels, 1))
    if "[Limits]" not in ini:
        ini += "[Limits]\n" + "".join("%s=%s\n" % limit for limit in LIMITS)
    with open(ini_path, "w") as out:
        out.write(ini)


def write_file(path, content, newline=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline=newline) as out:
        out.write(content)


def main(folder):
    os.makedirs(os.path.join(folder, "sites"), exist_ok=True)
    site = os.path.join(folder, "sites", "Demo.ste")
    # An older demonstration's site: empty, or with the random walks' devices.
    if not os.path.isfile(site) or os.path.getsize(site) <= 103 or b"FRZ AIR" not in open(site, "rb").read():
        write_site(site)
    write_map(site)
    write_file(os.path.join(folder, "site.scn"), SCENARIO)
    write_file(os.path.join(folder, "home", "st", "012-005.st"), SETTINGS_ADDRESSES, newline="")
    write_file(os.path.join(folder, "home", "Adf", "FRIDGE.adf"), DEFINITIONS)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: demo-site.py FOLDER")
    main(sys.argv[1])
