#!/usr/bin/env python3
"""Writes the standalone application's settings file with a saved plug-in state, so that
the application opens at a chosen editor scale and modulation page.

The application keeps its settings in ~/.config/Quorvel Comb.settings and restores the
plug-in state from its "filterState" value on start. That value is the state block in the
framework's own base-64 text ("<size>.<characters>"); the block is the framework's XML
state header followed by the parameter tree's XML. Parameters that the tree leaves out
take their defaults on restore.

Usage: standalone-settings.py <settings file> [--ui-scale S] [--mod-page 0|1]
       standalone-settings.py <settings file> --print-ui-scale
(the second form prints the "uiScale" of the state the application saved, or "none")
"""
import argparse
import re
import struct
from xml.sax.saxutils import quoteattr

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
XML_STATE_MAGIC = 0x21324356


def framework_base64(data: bytes) -> str:
    # Six bits at a time, read from the lowest bit of the first byte upwards.
    value = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    chars = "".join(ALPHABET[(value >> (6 * i)) & 63] for i in range(count))
    return f"{len(data)}.{chars}"


def framework_base64_decode(text: str) -> bytes:
    size, _, chars = text.partition(".")
    value = 0
    for i, c in enumerate(chars):
        value |= ALPHABET.index(c) << (6 * i)
    return value.to_bytes(int(size) + 8, "little")[: int(size)]


def saved_ui_scale(settings_file: str) -> str:
    with open(settings_file, encoding="utf-8") as f:
        found = re.search(r'name="filterState" val="([^"]*)"', f.read())
    if not found:
        return "none"
    scale = re.search(rb'uiScale="([^"]*)"', framework_base64_decode(found.group(1)))
    return scale.group(1).decode() if scale else "none"


def state_block(ui_scale: float, mod_page: int) -> bytes:
    ui = (f'<UI uiScale="{ui_scale!r}" modPage="{mod_page}" presetName="INIT" comb="0"'
          ' lock_mix="1" lock_mix_2="1" lock_mix_3="1"/>')
    xml = f"<QuorvelComb>{ui}</QuorvelComb>".encode("utf-8")
    return struct.pack("<II", XML_STATE_MAGIC, len(xml)) + xml + b"\0"


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("settings_file")
    parser.add_argument("--ui-scale", type=float, default=1.0)
    parser.add_argument("--mod-page", type=int, choices=(0, 1), default=0)
    parser.add_argument("--print-ui-scale", action="store_true")
    args = parser.parse_args()
    if args.print_ui_scale:
        print(saved_ui_scale(args.settings_file))
        return

    encoded = framework_base64(state_block(args.ui_scale, args.mod_page))
    with open(args.settings_file, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n')
        out.write(f'  <VALUE name="filterState" val={quoteattr(encoded)}/>\n')
        out.write("</PROPERTIES>\n")


if __name__ == "__main__":
    main()
