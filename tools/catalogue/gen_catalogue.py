#!/usr/bin/env python3
"""Generate the built-in device template catalogue.

Writes one JSON file per template to resources/templates/defaults/<id>.json
(relative to the repository root). The output uses the same layout the
program writes for template files: keys in record-field order, two-space
indentation, ": " between key and value, no newline after the final brace.

Usage:
    python3 tools/catalogue/gen_catalogue.py [--out DIR]

Standard library only.
"""

import argparse
import os
import sys

REPO_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEFAULT_OUT = os.path.join(REPO_ROOT, "resources", "templates", "defaults")

LABELS = {
    "hostname_position": "below",
    "ip_position": "below",
    "alignment": "center",
    "font_size": 10,
}

# Port field order and the "omit when zero" rule of the template record.
PORT_FIELDS = [
    # (key, always written)
    ("id", True),
    ("name", True),
    ("kind", True),
    ("combo_group", False),
    ("side", True),
    ("order", True),
    ("speed", False),
    ("poe", False),
    ("role", False),
    ("vlan_capable", False),
    ("notes", False),
    ("optional", False),
]


# ---------------------------------------------------------------------------
# JSON writer (matches the program's encoder for the values used here)
# ---------------------------------------------------------------------------

def _escape_string(s):
    out = ['"']
    for ch in s:
        cp = ord(ch)
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\r":
            out.append("\\r")
        elif ch == "\t":
            out.append("\\t")
        elif cp < 0x20 or ch in "<>&" or cp in (0x2028, 0x2029):
            out.append("\\u%04x" % cp)
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def _encode(value, level):
    ind = "  " * level
    ind_in = "  " * (level + 1)
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, str):
        return _escape_string(value)
    if isinstance(value, list):
        if not value:
            return "[]"
        items = [ind_in + _encode(v, level + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + ind + "]"
    if isinstance(value, dict):
        # dicts here are ordered records (insertion order is the field order)
        if not value:
            return "{}"
        items = [
            ind_in + _escape_string(k) + ": " + _encode(v, level + 1)
            for k, v in value.items()
        ]
        return "{\n" + ",\n".join(items) + "\n" + ind + "}"
    raise TypeError("cannot encode %r" % (value,))


def encode_template(tpl):
    return _encode(tpl, 0)


# ---------------------------------------------------------------------------
# Port list builder
# ---------------------------------------------------------------------------

class Ports:
    """Accumulates ports; `order` runs 1..N in the order ports are added."""

    def __init__(self):
        self.ports = []

    def add(self, pid, name, kind, side, speed="", poe=False, combo=""):
        p = {
            "id": pid,
            "name": name,
            "kind": kind,
            "combo_group": combo,
            "side": side,
            "order": len(self.ports) + 1,
            "speed": speed,
            "poe": poe,
            "role": "",
            "vlan_capable": False,
            "notes": "",
            "optional": False,
        }
        self.ports.append(p)
        return self

    def finish(self):
        out = []
        seen = set()
        for p in self.ports:
            if p["id"] in seen:
                raise ValueError("duplicate port id %s" % p["id"])
            if p["id"] != p["id"].lower():
                raise ValueError("port id not lower case: %s" % p["id"])
            seen.add(p["id"])
            rec = {}
            for key, always in PORT_FIELDS:
                v = p[key]
                if always or v:
                    rec[key] = v
            out.append(rec)
        return out


def slash_id(name):
    """Gi1/0/1 -> gi1-0-1, 1/1/49 -> 1-1-49."""
    return name.lower().replace("/", "-").replace(" ", "-")


# Helpers for the common naming families -----------------------------------

def cisco_range(ps, prefix, unit_slot, first, last, kind, side, speed,
                poe=False, combo_for=None):
    """Cisco style names such as Gi1/0/1 (prefix "Gi", unit_slot "1/0")."""
    combo_for = combo_for or {}
    for n in range(first, last + 1):
        name = "%s%s/%d" % (prefix, unit_slot, n)
        ps.add(slash_id(name), name, kind, side, speed, poe, combo_for.get(n, ""))


def flat_range(ps, prefix, first, last, kind, side, speed, poe=False,
               combo_for=None, id_prefix=None):
    """Flat names such as Gi1, g1, ether1 or SFP1."""
    combo_for = combo_for or {}
    idp = (id_prefix if id_prefix is not None else prefix).lower()
    for n in range(first, last + 1):
        ps.add("%s%d" % (idp, n), "%s%d" % (prefix, n), kind, side, speed, poe,
               combo_for.get(n, ""))


def numbered_range(ps, first, last, kind, side, speed, poe=False):
    """Bare port numbers 1..N as printed on the front panel; ids port1..portN."""
    for n in range(first, last + 1):
        ps.add("port%d" % n, str(n), kind, side, speed, poe)


def aoscx_range(ps, first, last, kind, side, speed, poe=False):
    """AOS-CX member/slot/port names 1/1/1..; ids 1-1-1.."""
    for n in range(first, last + 1):
        name = "1/1/%d" % n
        ps.add(slash_id(name), name, kind, side, speed, poe)


# ---------------------------------------------------------------------------
# Catalogue
# ---------------------------------------------------------------------------

SW = "device_icons/switch.png"
RT = "device_icons/router.png"
AP = "device_icons/ap.png"

CATALOGUE = []


def template(tid, vendor, model, category, icon, notes):
    def wrap(fn):
        ps = Ports()
        fn(ps)
        CATALOGUE.append({
            "id": tid,
            "vendor": vendor,
            "model": model,
            "category": category,
            "icon": icon,
            "ports": ps.finish(),
            "characteristics": {"notes": notes},
            "labels": dict(LABELS),
        })
        return fn
    return wrap


# --- Aruba ------------------------------------------------------------------

@template("aruba-2920-24g-poep-j9727a", "Aruba", "2920-24G PoE+ (J9727A)",
          "switch", SW,
          "24x 1G PoE+ RJ45 (21-24 dual-personality with 4x 1G SFP), "
          "OOBM management port, RJ45 console; source: HPE Aruba datasheet")
def _(ps):
    combos = {21: "combo1", 22: "combo2", 23: "combo3", 24: "combo4"}
    for n in range(1, 25):
        ps.add("port%d" % n, str(n), "RJ45", "bottom", "1G", True,
               combos.get(n, ""))
    for i, n in enumerate(range(21, 25), start=1):
        ps.add("sfp%d" % n, "SFP%d" % n, "SFP", "top", "1G", False,
               "combo%d" % i)
    ps.add("oobm", "OOBM", "management", "right", "1G")
    ps.add("console", "Console", "console", "right")


@template("aruba-335-ap", "Aruba", "335 AP", "ap", AP,
          "E0 2.5G Smart Rate RJ45 with PoE input, E1 1G RJ45; "
          "source: Aruba AP-334/335 datasheet")
def _(ps):
    ps.add("e0", "E0", "RJ45", "left", "2.5G", True)
    ps.add("e1", "E1", "RJ45", "left", "1G")


def _aoscx_access(total_copper):
    def build(ps):
        aoscx_range(ps, 1, total_copper, "RJ45", "bottom", "1G", poe=True)
        aoscx_range(ps, total_copper + 1, total_copper + 4, "SFP+", "top", "10G")
    return build


template("aruba-6100-jl675a", "Aruba", "6100 JL675A", "switch", SW,
         "48x 1G Class 4 PoE RJ45, 4x 10G SFP+; "
         "source: Aruba CX 6100 datasheet")(_aoscx_access(48))
template("aruba-6100-jl677a", "Aruba", "6100 JL677A", "switch", SW,
         "24x 1G Class 4 PoE RJ45, 4x 10G SFP+; "
         "source: Aruba CX 6100 datasheet")(_aoscx_access(24))
template("aruba-6200f-jl728b", "Aruba", "6200F JL728B", "switch", SW,
         "48x 1G Class 4 PoE RJ45, 4x 10G SFP+; "
         "source: Aruba CX 6200F datasheet")(_aoscx_access(48))
template("aruba-6200m-r8q68a", "Aruba", "6200M R8Q68A", "switch", SW,
         "24x 1G Class 4 PoE RJ45, 4x 10G SFP+; "
         "source: Aruba CX 6200M datasheet")(_aoscx_access(24))


@template("aruba-8100-r9w96a", "Aruba", "8100 R9W96A", "switch", SW,
          "40x 10G SFP+, 8x 10/25G SFP28, 4x 40/100G QSFP28; "
          "source: Aruba CX 8100 datasheet")
def _(ps):
    aoscx_range(ps, 1, 48, "SFP+", "top", "10G")
    aoscx_range(ps, 49, 52, "QSFP", "right", "")


# --- Cisco ------------------------------------------------------------------

@template("cisco-c1300-24xs", "Cisco", "C1300-24XS", "switch", SW,
          "24x 10G SFP+, 4x 10GBASE-T RJ45 combo with SFP+ 21-24; "
          "source: Cisco Catalyst 1300 datasheet")
def _(ps):
    combos = {21: "combo1", 22: "combo2", 23: "combo3", 24: "combo4"}
    cisco_range(ps, "Te", "1/0", 1, 24, "SFP+", "top", "10G", combo_for=combos)
    for n in range(21, 25):
        name = "Te1/0/%d" % n
        ps.add(slash_id(name) + "-copper", name + " copper", "RJ45", "bottom",
               "10G", False, combos[n])


@template("cisco-cbs350-12xs", "Cisco", "CBS350-12XS", "switch", SW,
          "12x 10G SFP+, 2x 10GBASE-T RJ45; "
          "source: Cisco Business 350 datasheet")
def _(ps):
    cisco_range(ps, "Te", "1/0", 1, 12, "SFP+", "top", "10G")
    for n in (11, 12):
        name = "Te1/0/%d" % n
        ps.add(slash_id(name) + "-copper", name + " copper", "RJ45", "bottom",
               "10G")


@template("cisco-cbs350-24t-4x", "Cisco", "CBS350-24T-4X", "switch", SW,
          "24x 1G RJ45, 4x 10G SFP+; source: Cisco Business 350 datasheet")
def _(ps):
    cisco_range(ps, "Gi", "1/0", 1, 24, "RJ45", "bottom", "1G")
    cisco_range(ps, "Te", "1/0", 1, 4, "SFP+", "top", "10G")


@template("cisco-cbs350-48p-4g", "Cisco", "CBS350-48P-4G", "switch", SW,
          "48x 1G PoE+ RJ45, 4x 1G SFP; source: Cisco Business 350 datasheet")
def _(ps):
    cisco_range(ps, "Gi", "1/0", 1, 48, "RJ45", "bottom", "1G", poe=True)
    cisco_range(ps, "Gi", "1/0", 49, 52, "SFP", "top", "1G")


@template("cisco-sg300-10mpp-k9", "Cisco", "SG300-10MPP-K9", "switch", SW,
          "8x 1G PoE+ RJ45, 2x 1G RJ45/SFP combo; "
          "source: Cisco Small Business 300 datasheet")
def _(ps):
    flat_range(ps, "Gi", 1, 8, "RJ45", "bottom", "1G", poe=True)
    flat_range(ps, "Gi", 9, 10, "RJ45", "bottom", "1G",
               combo_for={9: "combo1", 10: "combo2"})
    flat_range(ps, "SFP", 1, 2, "SFP", "top", "1G",
               combo_for={1: "combo1", 2: "combo2"})


@template("cisco-sg300-52mp-k9", "Cisco", "SG300-52MP-K9", "switch", SW,
          "48x 1G PoE+ RJ45, 4x 1G RJ45 (51-52 combo with 2x 1G SFP); "
          "source: Cisco Small Business 300 datasheet")
def _(ps):
    flat_range(ps, "Gi", 1, 48, "RJ45", "bottom", "1G", poe=True)
    flat_range(ps, "Gi", 49, 52, "RJ45", "bottom", "1G",
               combo_for={51: "combo1", 52: "combo2"})
    flat_range(ps, "SFP", 1, 2, "SFP", "top", "1G",
               combo_for={1: "combo1", 2: "combo2"})


@template("cisco-sg350-10p-k9", "Cisco", "SG350-10P-K9", "switch", SW,
          "8x 1G PoE+ RJ45, 2x 1G RJ45/SFP combo; "
          "source: Cisco 350 Series datasheet")
def _(ps):
    cisco_range(ps, "Gi", "1/0", 1, 8, "RJ45", "bottom", "1G", poe=True)
    cisco_range(ps, "Gi", "1/0", 9, 10, "RJ45", "bottom", "1G",
                combo_for={9: "combo1", 10: "combo2"})
    flat_range(ps, "SFP", 1, 2, "SFP", "top", "1G",
               combo_for={1: "combo1", 2: "combo2"})


@template("cisco-sg350-28mp-k9", "Cisco", "SG350-28MP-K9", "switch", SW,
          "24x 1G PoE+ RJ45, 2x 1G RJ45/SFP combo, 2x 1G SFP; "
          "source: Cisco 350 Series datasheet")
def _(ps):
    cisco_range(ps, "Gi", "1/0", 1, 24, "RJ45", "bottom", "1G", poe=True)
    cisco_range(ps, "Gi", "1/0", 25, 26, "RJ45", "bottom", "1G",
                combo_for={25: "combo1", 26: "combo2"})
    flat_range(ps, "SFP", 1, 2, "SFP", "top", "1G",
               combo_for={1: "combo1", 2: "combo2"})
    cisco_range(ps, "Gi", "1/0", 27, 28, "SFP", "top", "1G")


@template("cisco-sg350x-48mp-k9", "Cisco", "SG350X-48MP-K9", "switch", SW,
          "48x 1G PoE+ RJ45, 4x 10G SFP+; "
          "source: Cisco 350X Series datasheet")
def _(ps):
    cisco_range(ps, "Gi", "1/0", 1, 48, "RJ45", "bottom", "1G", poe=True)
    cisco_range(ps, "Te", "1/0", 1, 4, "SFP+", "top", "10G")


def _sg500_52(ps):
    cisco_range(ps, "Gi", "1/1", 1, 48, "RJ45", "bottom", "1G")
    cisco_range(ps, "Gi", "1/2", 1, 4, "SFP", "top", "1G")


template("cisco-sg500-52-k9", "Cisco", "SG500-52-K9", "switch", SW,
         "48x 1G RJ45, 4x SFP uplink/stacking slots; "
         "source: Cisco 500 Series datasheet")(_sg500_52)
template("cisco-sg500-52", "Cisco", "SG500-52", "switch", SW,
         "48x 1G RJ45, 4x SFP uplink/stacking slots; "
         "source: Cisco 500 Series datasheet")(_sg500_52)


@template("cisco-sg500x-24p", "Cisco", "SG500X-24P", "switch", SW,
          "24x 1G PoE+ RJ45, 4x 10G SFP+; source: Cisco 500X Series datasheet")
def _(ps):
    cisco_range(ps, "Gi", "1/1", 1, 24, "RJ45", "bottom", "1G", poe=True)
    cisco_range(ps, "Te", "1/1", 1, 4, "SFP+", "top", "10G")


@template("cisco-sg550x-24-k9", "Cisco", "SG550X-24-K9", "switch", SW,
          "24x 1G RJ45, 2x 10GBASE-T RJ45, 2x 10G SFP+; "
          "source: Cisco 550X Series datasheet")
def _(ps):
    cisco_range(ps, "Gi", "1/0", 1, 24, "RJ45", "bottom", "1G")
    cisco_range(ps, "Te", "1/0", 1, 2, "RJ45", "bottom", "10G")
    cisco_range(ps, "Te", "1/0", 3, 4, "SFP+", "top", "10G")


@template("cisco-sg550x-24p-k9", "Cisco", "SG550X-24P-K9", "switch", SW,
          "24x 1G PoE+ RJ45, 4x 10G SFP+ (Te1/0/1-2 combo); "
          "source: Cisco 550X Series datasheet")
def _(ps):
    cisco_range(ps, "Gi", "1/0", 1, 24, "RJ45", "bottom", "1G", poe=True,
                combo_for={23: "combo1", 24: "combo2"})
    cisco_range(ps, "Te", "1/0", 1, 4, "SFP+", "top", "10G",
                combo_for={1: "combo1", 2: "combo2"})


@template("cisco-srw2024-k9", "Cisco", "SRW2024-K9", "switch", SW,
          "24x 1G RJ45, 2x 1G SFP combo with g23-g24; "
          "source: Cisco/Linksys SRW2024 datasheet")
def _(ps):
    flat_range(ps, "g", 1, 24, "RJ45", "bottom", "1G",
               combo_for={23: "combo1", 24: "combo2"})
    flat_range(ps, "SFP", 1, 2, "SFP", "top", "1G",
               combo_for={1: "combo1", 2: "combo2"})


@template("cisco-srw2048-k9", "Cisco", "SRW2048-K9", "switch", SW,
          "48x 1G RJ45, 4x 1G SFP combo with g45-g48; "
          "source: Cisco/Linksys SRW2048 datasheet")
def _(ps):
    combos = {45: "combo1", 46: "combo2", 47: "combo3", 48: "combo4"}
    flat_range(ps, "g", 1, 48, "RJ45", "bottom", "1G", combo_for=combos)
    flat_range(ps, "SFP", 1, 4, "SFP", "top", "1G",
               combo_for={1: "combo1", 2: "combo2", 3: "combo3", 4: "combo4"})


@template("cisco-srw224g4-k9", "Cisco", "SRW224G4-K9", "switch", SW,
          "24x 100M RJ45, 4x 1G RJ45, 2x 1G SFP combo with g3-g4; "
          "source: Cisco/Linksys SRW224G4 datasheet")
def _(ps):
    flat_range(ps, "e", 1, 24, "RJ45", "bottom", "100M")
    flat_range(ps, "g", 1, 4, "RJ45", "bottom", "1G",
               combo_for={3: "combo1", 4: "combo2"})
    flat_range(ps, "SFP", 1, 2, "SFP", "top", "1G",
               combo_for={1: "combo1", 2: "combo2"})


@template("cisco-sx550x-12f-k9", "Cisco", "SX550X-12F-K9", "switch", SW,
          "12x 10G SFP+, 2x 10GBASE-T RJ45 combo with SFP+ 11-12; "
          "source: Cisco 550X Series datasheet")
def _(ps):
    combos = {11: "combo1", 12: "combo2"}
    cisco_range(ps, "Te", "1/0", 1, 12, "SFP+", "top", "10G", combo_for=combos)
    for n in (11, 12):
        name = "Te1/0/%d" % n
        ps.add(slash_id(name) + "-copper", name + " copper", "RJ45", "bottom",
               "10G", False, combos[n])


@template("cisco-ws-c3750x-24p-s", "Cisco", "Catalyst WS-C3750X-24P-S",
          "switch", SW,
          "24x 1G PoE+ RJ45, network module slot for 4x SFP+ uplinks "
          "(C3KX-NM-10G), Fa0 management port, RJ45 console; "
          "source: Cisco Catalyst 3750-X datasheet")
def _(ps):
    cisco_range(ps, "Gi", "1/0", 1, 24, "RJ45", "bottom", "1G", poe=True)
    cisco_range(ps, "Te", "1/1", 1, 4, "SFP+", "top", "10G")
    ps.add("fa0", "Fa0", "management", "right", "100M")
    ps.add("console", "Console", "console", "right")


# --- Fortinet ---------------------------------------------------------------

@template("fortinet-fortigate-40f", "Fortinet", "FortiGate 40F", "firewall", SW,
          "1x 1G WAN RJ45, 4x 1G LAN RJ45 (lan1-lan3, a); "
          "source: Fortinet FortiGate 40F datasheet")
def _(ps):
    ps.add("wan", "wan", "RJ45", "top", "1G")
    for n in range(1, 4):
        ps.add("lan%d" % n, "lan%d" % n, "RJ45", "bottom", "1G")
    ps.add("a", "a", "RJ45", "bottom", "1G")


# --- Generic ----------------------------------------------------------------

@template("generic-camera", "Generic", "Network CCTV Camera", "other",
          "device_icons/camera.png",
          "1x 100M RJ45; source: typical IP camera")
def _(ps):
    ps.add("eth0", "eth0", "RJ45", "left", "100M")


@template("generic-device", "Generic", "Device", "other", "",
          "4x 1G RJ45; source: generic placeholder")
def _(ps):
    for n in range(1, 5):
        ps.add("port%d" % n, "Port%d" % n, "RJ45", "bottom", "1G")


@template("generic-nas", "Generic", "NAS", "server", "device_icons/nas.png",
          "2x 1G RJ45; source: typical small NAS")
def _(ps):
    ps.add("lan1", "LAN1", "RJ45", "left", "1G")
    ps.add("lan2", "LAN2", "RJ45", "left", "1G")


@template("generic-pc", "Generic", "PC", "other", "device_icons/pc.png",
          "1x 1G RJ45; source: typical desktop PC")
def _(ps):
    ps.add("eth0", "eth0", "RJ45", "left", "1G")


@template("generic-server", "Generic", "Server", "server",
          "device_icons/server.png",
          "1x 1G RJ45; source: typical server")
def _(ps):
    ps.add("eth0", "eth0", "RJ45", "left", "1G")


# --- NETGEAR ----------------------------------------------------------------

@template("gs350", "NETGEAR", "GS350", "switch", SW,
          "48x 1G RJ45, 4x 1G SFP; source: NETGEAR product data")
def _(ps):
    numbered_range(ps, 1, 48, "RJ45", "bottom", "1G")
    flat_range(ps, "SFP", 1, 4, "SFP", "top", "1G")


# --- MikroTik ---------------------------------------------------------------

@template("mikrotik-atlgm-lte18", "MikroTik", "ATL LTE18 kit", "router", RT,
          "1x 1G RJ45 (PoE in), LTE18 modem; source: MikroTik product page")
def _(ps):
    ps.add("ether1", "ether1", "RJ45", "left", "1G")


@template("mikrotik-lhg-lte18", "MikroTik", "LHG LTE18 kit", "router", RT,
          "1x 1G RJ45 (PoE in), LTE18 modem; source: MikroTik product page")
def _(ps):
    ps.add("ether1", "ether1", "RJ45", "left", "1G")


@template("mikrotik-rb2011uias-2hnd", "MikroTik", "RB2011UiAS-2HnD", "router",
          RT,
          "5x 1G RJ45, 5x 100M RJ45, 1x SFP; source: MikroTik product page")
def _(ps):
    flat_range(ps, "ether", 1, 5, "RJ45", "bottom", "1G")
    flat_range(ps, "ether", 6, 10, "RJ45", "bottom", "100M")
    ps.add("sfp1", "sfp1", "SFP", "top", "1G")


@template("mikrotik-rb4011igs-plus", "MikroTik", "RB4011iGS+", "router", RT,
          "10x 1G RJ45, 1x 10G SFP+; source: MikroTik product page")
def _(ps):
    flat_range(ps, "ether", 1, 10, "RJ45", "bottom", "1G")
    ps.add("sfp-sfpplus1", "sfp-sfpplus1", "SFP+", "top", "10G")


@template("mikrotik-rb5009ug-splus", "MikroTik", "RB5009UG+S+", "router", RT,
          "1x 2.5G RJ45, 7x 1G RJ45, 1x 10G SFP+; "
          "source: MikroTik product page")
def _(ps):
    ps.add("ether1", "ether1", "RJ45", "bottom", "2.5G")
    flat_range(ps, "ether", 2, 8, "RJ45", "bottom", "1G")
    ps.add("sfp-sfpplus1", "sfp-sfpplus1", "SFP+", "top", "10G")


@template("mikrotik-rb952ui-5ac2nd", "MikroTik", "RB952Ui-5ac2nD", "router", RT,
          "5x 100M RJ45; source: MikroTik hAP ac lite product page")
def _(ps):
    flat_range(ps, "ether", 1, 5, "RJ45", "bottom", "100M")


@template("mikrotik-rbm33g", "MikroTik", "RBM33G", "router", RT,
          "3x 1G RJ45; source: MikroTik product page")
def _(ps):
    flat_range(ps, "ether", 1, 3, "RJ45", "bottom", "1G")


@template("mikrotik-rbsxt-sqg-5acd", "MikroTik", "RBSXTsqG-5acD", "router", RT,
          "1x 1G RJ45 (PoE in); source: MikroTik SXTsq 5 ac product page")
def _(ps):
    ps.add("ether1", "ether1", "RJ45", "left", "1G")


@template("mikrotik-rbwapg-5hact2hnd", "MikroTik", "RBwAPG-5HacT2HnD", "ap", AP,
          "1x 1G RJ45 (PoE in); source: MikroTik wAP ac product page")
def _(ps):
    ps.add("ether1", "ether1", "RJ45", "left", "1G")


# --- TP-Link ----------------------------------------------------------------

@template("tplink-tl-sg1218mpe", "TP-Link", "TL-SG1218MPE", "switch", SW,
          "16x 1G PoE+ RJ45, 2x 1G RJ45, 2x 1G SFP; "
          "source: TP-Link datasheet")
def _(ps):
    numbered_range(ps, 1, 16, "RJ45", "bottom", "1G", poe=True)
    numbered_range(ps, 17, 18, "RJ45", "bottom", "1G")
    flat_range(ps, "SFP", 1, 2, "SFP", "top", "1G")


@template("tplink-tl-sg2210p", "TP-Link", "TL-SG2210P", "switch", SW,
          "8x 1G PoE+ RJ45, 2x 1G SFP; source: TP-Link datasheet")
def _(ps):
    numbered_range(ps, 1, 8, "RJ45", "bottom", "1G", poe=True)
    flat_range(ps, "SFP", 1, 2, "SFP", "top", "1G")


@template("tplink-wa850re", "TP-Link", "WA850RE", "ap", AP,
          "1x 100M RJ45; source: TP-Link datasheet")
def _(ps):
    ps.add("lan", "LAN", "RJ45", "left", "100M")


# --- Ubiquiti ---------------------------------------------------------------

@template("ubiquiti-nanostation-m2", "Ubiquiti", "NanoStation M2", "ap", AP,
          "1x 100M RJ45 (main, PoE in); source: Ubiquiti datasheet")
def _(ps):
    ps.add("main", "Main", "RJ45", "left", "100M")


# --- Utepo / Wi-Tek ---------------------------------------------------------

@template("utepo-utp7308ge-poe", "Utepo", "UTP7308GE-POE", "switch", SW,
          "8x 1G PoE RJ45, 4x 1G SFP, console port; source: Utepo datasheet")
def _(ps):
    numbered_range(ps, 1, 8, "RJ45", "bottom", "1G", poe=True)
    flat_range(ps, "SFP", 1, 4, "SFP", "top", "1G")
    ps.add("console", "Console", "console", "right")


@template("wi-tek-wi-pms312gf-l", "Wi-Tek", "WI-PMS312GF-L", "switch", SW,
          "8x 1G PoE+ RJ45, 2x 1G SFP; source: Wi-Tek datasheet")
def _(ps):
    numbered_range(ps, 1, 8, "RJ45", "bottom", "1G", poe=True)
    flat_range(ps, "SFP", 1, 2, "SFP", "top", "1G")


# ---------------------------------------------------------------------------

def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=DEFAULT_OUT,
                    help="output folder (default: %(default)s)")
    args = ap.parse_args(argv)

    ids = [t["id"] for t in CATALOGUE]
    if len(ids) != len(set(ids)):
        raise SystemExit("duplicate template id in catalogue")

    os.makedirs(args.out, exist_ok=True)
    for tpl in CATALOGUE:
        path = os.path.join(args.out, tpl["id"] + ".json")
        data = encode_template(tpl).encode("utf-8")
        with open(path, "wb") as f:
            f.write(data)
    print("wrote %d templates to %s" % (len(CATALOGUE), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
