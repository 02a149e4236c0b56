"""Prints ID=value for the named parameters (or for all, in the saved order) of the plug-in state a
standalone settings file holds, or (--rewrite-blob) writes a copy of a saved state blob with one
value changed.

The file keeps the state as "filterState": JUCE's own base-64 form ("<size>.<characters>", six bits
per character, least significant first) of a binary envelope (magic, length) around the state's XML.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
XML_MAGIC = 0x21324356


def juce_base64_decode(text):
    size, characters = text.split(".", 1)
    bits = 0
    for position, character in enumerate(characters):
        bits |= ALPHABET.index(character) << (6 * position)
    return (bits & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def state_xml(blob):
    magic, length = struct.unpack_from("<II", blob)
    if magic != XML_MAGIC:
        raise ValueError("not an XML state blob")
    return ElementTree.fromstring(blob[8:8 + length].rstrip(b"\0"))


def with_value(blob, parameter_id, value):
    """The state blob with one parameter's stored value replaced, its envelope's length made right."""
    text = blob[8:8 + struct.unpack_from("<I", blob, 4)[0]].rstrip(b"\0").decode()
    marker = f'<PARAM id="{parameter_id}" value="'
    start = text.index(marker) + len(marker)
    text = text[:start] + value + text[text.index('"', start):]
    encoded = text.encode() + b"\0"
    return struct.pack("<II", XML_MAGIC, len(encoded)) + encoded


def main(settings_path, *ids):
    settings = ElementTree.parse(settings_path).getroot()
    encoded = next(v.get("val") for v in settings.iter("VALUE") if v.get("name") == "filterState")
    values = {p.get("id"): p.get("value") for p in state_xml(juce_base64_decode(encoded)).iter("PARAM")}
    for parameter_id in ids or values:
        print(f"{parameter_id}={values[parameter_id]}")


if __name__ == "__main__":
    if sys.argv[1] == "--rewrite-blob":
        # --rewrite-blob SRC DST ID VALUE: a state blob file with one value changed
        source, target, parameter_id, new_value = sys.argv[2:6]
        open(target, "wb").write(with_value(open(source, "rb").read(), parameter_id, new_value))
    else:
        main(*sys.argv[1:])
