#!/usr/bin/env python3
"""Check the built-in device template catalogue.

Verifies resources/templates/defaults/*.json against the expected catalogue
table below (one row per template: identity, icon and port counts), the
catalogue-wide side rules, the port record rules and the exact file layout.
It also verifies that tests/data/catalogue_expected.tsv holds the same table
(use --write-tsv to regenerate that file from the table).

Exit status 0 when everything holds; otherwise every failure is printed and
the exit status is 1.

Standard library only.
"""

import argparse
import json
import os
import sys

REPO_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEFAULT_DIR = os.path.join(REPO_ROOT, "resources", "templates", "defaults")
DEFAULT_TSV = os.path.join(REPO_ROOT, "tests", "data", "catalogue_expected.tsv")

I_SW = "device_icons/switch.png"
I_RT = "device_icons/router.png"
I_AP = "device_icons/ap.png"

# id, vendor, model, category, icon,
# total, RJ45, SFP, SFP+, QSFP, console, management, PoE, combo
EXPECTED = [
    ("aruba-2920-24g-poep-j9727a", "Aruba", "2920-24G PoE+ (J9727A)", "switch", I_SW, 30, 24, 4, 0, 0, 1, 1, 24, 8),
    ("aruba-335-ap", "Aruba", "335 AP", "ap", I_AP, 2, 2, 0, 0, 0, 0, 0, 1, 0),
    ("aruba-6100-jl675a", "Aruba", "6100 JL675A", "switch", I_SW, 52, 48, 0, 4, 0, 0, 0, 48, 0),
    ("aruba-6100-jl677a", "Aruba", "6100 JL677A", "switch", I_SW, 28, 24, 0, 4, 0, 0, 0, 24, 0),
    ("aruba-6200f-jl728b", "Aruba", "6200F JL728B", "switch", I_SW, 52, 48, 0, 4, 0, 0, 0, 48, 0),
    ("aruba-6200m-r8q68a", "Aruba", "6200M R8Q68A", "switch", I_SW, 28, 24, 0, 4, 0, 0, 0, 24, 0),
    ("aruba-8100-r9w96a", "Aruba", "8100 R9W96A", "switch", I_SW, 52, 0, 0, 48, 4, 0, 0, 0, 0),
    ("cisco-c1300-24xs", "Cisco", "C1300-24XS", "switch", I_SW, 28, 4, 0, 24, 0, 0, 0, 0, 8),
    ("cisco-cbs350-12xs", "Cisco", "CBS350-12XS", "switch", I_SW, 14, 2, 0, 12, 0, 0, 0, 0, 0),
    ("cisco-cbs350-24t-4x", "Cisco", "CBS350-24T-4X", "switch", I_SW, 28, 24, 0, 4, 0, 0, 0, 0, 0),
    ("cisco-cbs350-48p-4g", "Cisco", "CBS350-48P-4G", "switch", I_SW, 52, 48, 4, 0, 0, 0, 0, 48, 0),
    ("cisco-sg300-10mpp-k9", "Cisco", "SG300-10MPP-K9", "switch", I_SW, 12, 10, 2, 0, 0, 0, 0, 8, 4),
    ("cisco-sg300-52mp-k9", "Cisco", "SG300-52MP-K9", "switch", I_SW, 54, 52, 2, 0, 0, 0, 0, 48, 4),
    ("cisco-sg350-10p-k9", "Cisco", "SG350-10P-K9", "switch", I_SW, 12, 10, 2, 0, 0, 0, 0, 8, 4),
    ("cisco-sg350-28mp-k9", "Cisco", "SG350-28MP-K9", "switch", I_SW, 30, 26, 4, 0, 0, 0, 0, 24, 4),
    ("cisco-sg350x-48mp-k9", "Cisco", "SG350X-48MP-K9", "switch", I_SW, 52, 48, 0, 4, 0, 0, 0, 48, 0),
    ("cisco-sg500-52-k9", "Cisco", "SG500-52-K9", "switch", I_SW, 52, 48, 4, 0, 0, 0, 0, 0, 0),
    ("cisco-sg500-52", "Cisco", "SG500-52", "switch", I_SW, 52, 48, 4, 0, 0, 0, 0, 0, 0),
    ("cisco-sg500x-24p", "Cisco", "SG500X-24P", "switch", I_SW, 28, 24, 0, 4, 0, 0, 0, 24, 0),
    ("cisco-sg550x-24-k9", "Cisco", "SG550X-24-K9", "switch", I_SW, 28, 26, 0, 2, 0, 0, 0, 0, 0),
    ("cisco-sg550x-24p-k9", "Cisco", "SG550X-24P-K9", "switch", I_SW, 28, 24, 0, 4, 0, 0, 0, 24, 4),
    ("cisco-srw2024-k9", "Cisco", "SRW2024-K9", "switch", I_SW, 26, 24, 2, 0, 0, 0, 0, 0, 4),
    ("cisco-srw2048-k9", "Cisco", "SRW2048-K9", "switch", I_SW, 52, 48, 4, 0, 0, 0, 0, 0, 8),
    ("cisco-srw224g4-k9", "Cisco", "SRW224G4-K9", "switch", I_SW, 30, 28, 2, 0, 0, 0, 0, 0, 4),
    ("cisco-sx550x-12f-k9", "Cisco", "SX550X-12F-K9", "switch", I_SW, 14, 2, 0, 12, 0, 0, 0, 0, 4),
    ("cisco-ws-c3750x-24p-s", "Cisco", "Catalyst WS-C3750X-24P-S", "switch", I_SW, 30, 24, 0, 4, 0, 1, 1, 24, 0),
    ("fortinet-fortigate-40f", "Fortinet", "FortiGate 40F", "firewall", I_SW, 5, 5, 0, 0, 0, 0, 0, 0, 0),
    ("generic-camera", "Generic", "Network CCTV Camera", "other", "device_icons/camera.png", 1, 1, 0, 0, 0, 0, 0, 0, 0),
    ("generic-device", "Generic", "Device", "other", "", 4, 4, 0, 0, 0, 0, 0, 0, 0),
    ("generic-nas", "Generic", "NAS", "server", "device_icons/nas.png", 2, 2, 0, 0, 0, 0, 0, 0, 0),
    ("generic-pc", "Generic", "PC", "other", "device_icons/pc.png", 1, 1, 0, 0, 0, 0, 0, 0, 0),
    ("generic-server", "Generic", "Server", "server", "device_icons/server.png", 1, 1, 0, 0, 0, 0, 0, 0, 0),
    ("gs350", "NETGEAR", "GS350", "switch", I_SW, 52, 48, 4, 0, 0, 0, 0, 0, 0),
    ("mikrotik-atlgm-lte18", "MikroTik", "ATL LTE18 kit", "router", I_RT, 1, 1, 0, 0, 0, 0, 0, 0, 0),
    ("mikrotik-lhg-lte18", "MikroTik", "LHG LTE18 kit", "router", I_RT, 1, 1, 0, 0, 0, 0, 0, 0, 0),
    ("mikrotik-rb2011uias-2hnd", "MikroTik", "RB2011UiAS-2HnD", "router", I_RT, 11, 10, 1, 0, 0, 0, 0, 0, 0),
    ("mikrotik-rb4011igs-plus", "MikroTik", "RB4011iGS+", "router", I_RT, 11, 10, 0, 1, 0, 0, 0, 0, 0),
    ("mikrotik-rb5009ug-splus", "MikroTik", "RB5009UG+S+", "router", I_RT, 9, 8, 0, 1, 0, 0, 0, 0, 0),
    ("mikrotik-rb952ui-5ac2nd", "MikroTik", "RB952Ui-5ac2nD", "router", I_RT, 5, 5, 0, 0, 0, 0, 0, 0, 0),
    ("mikrotik-rbm33g", "MikroTik", "RBM33G", "router", I_RT, 3, 3, 0, 0, 0, 0, 0, 0, 0),
    ("mikrotik-rbsxt-sqg-5acd", "MikroTik", "RBSXTsqG-5acD", "router", I_RT, 1, 1, 0, 0, 0, 0, 0, 0, 0),
    ("mikrotik-rbwapg-5hact2hnd", "MikroTik", "RBwAPG-5HacT2HnD", "ap", I_AP, 1, 1, 0, 0, 0, 0, 0, 0, 0),
    ("tplink-tl-sg1218mpe", "TP-Link", "TL-SG1218MPE", "switch", I_SW, 20, 18, 2, 0, 0, 0, 0, 16, 0),
    ("tplink-tl-sg2210p", "TP-Link", "TL-SG2210P", "switch", I_SW, 10, 8, 2, 0, 0, 0, 0, 8, 0),
    ("tplink-wa850re", "TP-Link", "WA850RE", "ap", I_AP, 1, 1, 0, 0, 0, 0, 0, 0, 0),
    ("ubiquiti-nanostation-m2", "Ubiquiti", "NanoStation M2", "ap", I_AP, 1, 1, 0, 0, 0, 0, 0, 0, 0),
    ("utepo-utp7308ge-poe", "Utepo", "UTP7308GE-POE", "switch", I_SW, 13, 8, 4, 0, 0, 1, 0, 8, 0),
    ("wi-tek-wi-pms312gf-l", "Wi-Tek", "WI-PMS312GF-L", "switch", I_SW, 10, 8, 2, 0, 0, 0, 0, 8, 0),
]

TSV_HEADER = ["id", "vendor", "model", "category", "icon", "ports", "rj45",
              "sfp", "sfp_plus", "qsfp", "console", "management", "poe", "combo"]

KINDS = ["RJ45", "SFP", "SFP+", "QSFP", "console", "management"]
SIDES = {"top", "bottom", "left", "right"}
SPEEDS = {"100M", "1G", "2.5G", "10G"}
CATEGORIES = {"switch", "router", "ap", "firewall", "server", "other"}

TOP_KEYS = ["id", "vendor", "model", "category", "icon", "ports",
            "characteristics", "labels"]
# (key, type, omitted when zero)
PORT_KEYS = [
    ("id", str, False),
    ("name", str, False),
    ("kind", str, False),
    ("combo_group", str, True),
    ("side", str, False),
    ("order", int, False),
    ("speed", str, True),
    ("poe", bool, True),
    ("role", str, True),
    ("vlan_capable", bool, True),
    ("notes", str, True),
    ("optional", bool, True),
]
LABELS = [("hostname_position", "below"), ("ip_position", "below"),
          ("alignment", "center"), ("font_size", 10)]

CATALOGUE_RJ45 = 836
CATALOGUE_RJ45_BOTTOM = 822
CATALOGUE_SIZE = 48


# ---------------------------------------------------------------------------
# Reference encoder: the indented file layout, written independently of the
# generator so that a layout mistake there is caught here.
# ---------------------------------------------------------------------------

def reference_encode(obj):
    text = json.dumps(obj, indent=2, ensure_ascii=False, separators=(",", ": "))
    # The program's writer escapes these even inside strings; they never
    # occur outside strings in JSON, so a plain replace is exact.
    for ch, esc in (("<", "\\u003c"), (">", "\\u003e"), ("&", "\\u0026"),
                    ("\u2028", "\\u2028"), ("\u2029", "\\u2029")):
        text = text.replace(ch, esc)
    return text


class _Object(list):
    """Key/value pairs of one JSON object, in file order."""


def pairs_hook(pairs):
    keys = [k for k, _ in pairs]
    if len(keys) != len(set(keys)):
        raise ValueError("duplicate key in object: %s" % keys)
    return _Object(pairs)


def to_dict(value):
    """Turn parsed pairs back into nested insertion-ordered dicts."""
    if isinstance(value, _Object):
        return {k: to_dict(v) for k, v in value}
    if isinstance(value, list):
        return [to_dict(v) for v in value]
    return value


# ---------------------------------------------------------------------------

class Checker:
    def __init__(self):
        self.errors = []

    def fail(self, where, msg):
        self.errors.append("%s: %s" % (where, msg))

    def expect(self, cond, where, msg):
        if not cond:
            self.fail(where, msg)
        return cond


def load_template(path, ck, where):
    with open(path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        ck.fail(where, "not UTF-8: %s" % e)
        return None
    try:
        pairs = json.loads(text, object_pairs_hook=pairs_hook)
    except ValueError as e:
        ck.fail(where, "invalid JSON: %s" % e)
        return None
    obj = to_dict(pairs)
    if not isinstance(obj, dict):
        ck.fail(where, "top level is not an object")
        return None
    # Layout: byte-exact against the reference encoder.
    ck.expect(not raw.endswith(b"\n"), where, "file ends with a newline")
    ck.expect(b"\r" not in raw and b"\t" not in raw, where,
              "file contains CR or TAB characters")
    if ck.expect(reference_encode(obj) == text, where,
                 "layout differs from the two-space indented form"):
        pass
    return obj


def check_port_record(p, where, ck):
    if not isinstance(p, dict):
        ck.fail(where, "port is not an object")
        return
    keys = list(p.keys())
    allowed = [k for k, _, _ in PORT_KEYS]
    ck.expect(all(k in allowed for k in keys), where,
              "unknown port keys %s" % [k for k in keys if k not in allowed])
    ck.expect(keys == [k for k in allowed if k in p], where,
              "port keys out of order: %s" % keys)
    for key, typ, omit_zero in PORT_KEYS:
        if key not in p:
            ck.expect(omit_zero, where, "missing port key %r" % key)
            continue
        v = p[key]
        if typ is int:
            ok = isinstance(v, int) and not isinstance(v, bool)
        else:
            ok = isinstance(v, typ)
        if not ck.expect(ok, where, "port key %r has wrong type" % key):
            continue
        if omit_zero:
            ck.expect(bool(v), where, "port key %r written with zero value" % key)
    pid = p.get("id", "")
    ck.expect(isinstance(pid, str) and pid != "" and pid == pid.lower()
              and " " not in pid and "/" not in pid, where,
              "bad port id %r" % (pid,))
    ck.expect(isinstance(p.get("name"), str) and p.get("name") != "", where,
              "empty port name")
    ck.expect(p.get("kind") in KINDS, where, "bad kind %r" % p.get("kind"))
    ck.expect(p.get("side") in SIDES, where, "bad side %r" % p.get("side"))
    if "speed" in p:
        ck.expect(p["speed"] in SPEEDS, where, "bad speed %r" % p["speed"])


def check_template(obj, exp, ck, totals):
    (tid, vendor, model, category, icon, n_total, n_rj45, n_sfp, n_sfpp,
     n_qsfp, n_con, n_mgmt, n_poe, n_combo) = exp
    where = tid
    ck.expect(list(obj.keys()) == TOP_KEYS, where,
              "top-level keys %s, expected %s" % (list(obj.keys()), TOP_KEYS))
    ck.expect(obj.get("id") == tid, where, "id %r" % obj.get("id"))
    ck.expect(obj.get("vendor") == vendor, where, "vendor %r" % obj.get("vendor"))
    ck.expect(obj.get("model") == model, where, "model %r" % obj.get("model"))
    ck.expect(obj.get("category") == category, where,
              "category %r" % obj.get("category"))
    ck.expect(obj.get("category") in CATEGORIES, where, "unknown category")
    ck.expect(obj.get("icon") == icon, where, "icon %r" % obj.get("icon"))

    chars = obj.get("characteristics")
    if ck.expect(isinstance(chars, dict) and list(chars.keys()) == ["notes"],
                 where, "characteristics must hold exactly one key 'notes'"):
        note = chars["notes"]
        ck.expect(isinstance(note, str) and note.strip() != ""
                  and "\n" not in note and "source:" in note, where,
                  "notes must be a one-line summary naming its source")

    labels = obj.get("labels")
    ck.expect(isinstance(labels, dict) and list(labels.items()) == LABELS,
              where, "labels %r" % (labels,))

    ports = obj.get("ports")
    if not ck.expect(isinstance(ports, list), where, "ports is not a list"):
        return
    for i, p in enumerate(ports):
        check_port_record(p, "%s port #%d" % (tid, i + 1), ck)
    ports = [p for p in ports if isinstance(p, dict)]

    ids = [p.get("id") for p in ports]
    dup = sorted({x for x in ids if ids.count(x) > 1})
    ck.expect(not dup, where, "duplicate port ids %s" % dup)
    ck.expect([p.get("order") for p in ports] == list(range(1, len(ports) + 1)),
              where, "port order is not 1..N in list order")

    def count(kind):
        return sum(1 for p in ports if p.get("kind") == kind)

    got = (len(ports), count("RJ45"), count("SFP"), count("SFP+"),
           count("QSFP"), count("console"), count("management"),
           sum(1 for p in ports if p.get("poe") is True),
           sum(1 for p in ports if p.get("combo_group")))
    want = (n_total, n_rj45, n_sfp, n_sfpp, n_qsfp, n_con, n_mgmt, n_poe,
            n_combo)
    names = ("ports", "RJ45", "SFP", "SFP+", "QSFP", "console", "management",
             "PoE", "combo")
    for name, g, w in zip(names, got, want):
        ck.expect(g == w, where, "%s count %d, expected %d" % (name, g, w))

    # Combo groups pair alternatives of one interface: at least two members,
    # and at least two different kinds (copper and a cage).
    groups = {}
    for p in ports:
        g = p.get("combo_group")
        if g:
            groups.setdefault(g, []).append(p)
    for g, members in sorted(groups.items()):
        ck.expect(len(members) >= 2, where,
                  "combo group %r has a single member" % g)
        ck.expect(len({m.get("kind") for m in members}) >= 2, where,
                  "combo group %r does not mix port kinds" % g)

    for p in ports:
        kind, side = p.get("kind"), p.get("side")
        pw = "%s port %s" % (tid, p.get("id"))
        if kind in ("SFP", "SFP+", "QSFP"):
            ck.expect(side in ("top", "right"), pw,
                      "%s port on side %r (must be top or right)" % (kind, side))
        if kind in ("console", "management"):
            ck.expect(side == "right", pw,
                      "%s port on side %r (must be right)" % (kind, side))
        if kind == "RJ45":
            totals["rj45"] += 1
            if side == "bottom":
                totals["rj45_bottom"] += 1

    if tid == "fortinet-fortigate-40f":
        top = [p for p in ports if p.get("side") == "top"]
        bottom = [p for p in ports if p.get("side") == "bottom"]
        ck.expect(len(top) == 1 and "wan" in top[0].get("id", "").lower(),
                  where, "expected exactly one WAN port on the top side")
        ck.expect(len(bottom) == 4, where,
                  "expected four LAN ports on the bottom side")

    if tid == "cisco-sg350-10p-k9":
        want_ports = (
            [("gi1-0-%d" % n, "Gi1/0/%d" % n, "RJ45", "", "bottom", True)
             for n in range(1, 9)] +
            [("gi1-0-9", "Gi1/0/9", "RJ45", "combo1", "bottom", False),
             ("gi1-0-10", "Gi1/0/10", "RJ45", "combo2", "bottom", False),
             ("sfp1", "SFP1", "SFP", "combo1", "top", False),
             ("sfp2", "SFP2", "SFP", "combo2", "top", False)])
        got_ports = [(p.get("id"), p.get("name"), p.get("kind"),
                      p.get("combo_group", ""), p.get("side"),
                      p.get("poe", False)) for p in ports]
        ck.expect(got_ports == want_ports, where,
                  "port list differs from the reference layout")


def tsv_text():
    lines = ["\t".join(TSV_HEADER)]
    for row in sorted(EXPECTED, key=lambda r: (r[0] + ".json").encode("utf-8")):
        lines.append("\t".join(str(v) for v in row))
    return "\n".join(lines) + "\n"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--dir", default=DEFAULT_DIR)
    ap.add_argument("--tsv", default=DEFAULT_TSV)
    ap.add_argument("--write-tsv", action="store_true",
                    help="(re)write the expectations TSV from the table")
    args = ap.parse_args(argv)

    ck = Checker()

    # The expectations table itself must be consistent.
    ids = [r[0] for r in EXPECTED]
    ck.expect(len(EXPECTED) == CATALOGUE_SIZE, "table",
              "%d rows, expected %d" % (len(EXPECTED), CATALOGUE_SIZE))
    ck.expect(len(set(ids)) == len(ids), "table", "duplicate ids")
    for r in EXPECTED:
        ck.expect(r[5] == sum(r[6:12]), "table " + r[0],
                  "total %d does not equal the sum of kinds %d"
                  % (r[5], sum(r[6:12])))
    table_rj45 = sum(r[6] for r in EXPECTED)
    ck.expect(table_rj45 == CATALOGUE_RJ45, "table",
              "RJ45 total from the list is %d, expected %d"
              % (table_rj45, CATALOGUE_RJ45))

    if args.write_tsv:
        os.makedirs(os.path.dirname(args.tsv), exist_ok=True)
        with open(args.tsv, "w", encoding="utf-8", newline="\n") as f:
            f.write(tsv_text())
        print("wrote %s" % args.tsv)

    if ck.expect(os.path.isfile(args.tsv), "tsv", "missing %s" % args.tsv):
        with open(args.tsv, encoding="utf-8", newline="") as f:
            ck.expect(f.read() == tsv_text(), "tsv",
                      "%s differs from the expectations table" % args.tsv)

    # Files present: exactly one per expected template, nothing else.
    try:
        names = sorted(os.listdir(args.dir))
    except OSError as e:
        ck.fail("catalogue", str(e))
        names = []
    json_names = [n for n in names if n.endswith(".json")]
    ck.expect(sorted(json_names) == sorted(i + ".json" for i in ids),
              "catalogue", "files %s do not match the expected ids"
              % sorted(set(json_names) ^ set(i + ".json" for i in ids)))
    ck.expect(len(json_names) == len(names), "catalogue",
              "non-JSON entries present: %s"
              % [n for n in names if not n.endswith(".json")])

    totals = {"rj45": 0, "rj45_bottom": 0}
    for row in EXPECTED:
        path = os.path.join(args.dir, row[0] + ".json")
        if not os.path.isfile(path):
            continue
        obj = load_template(path, ck, row[0])
        if obj is not None:
            check_template(obj, row, ck, totals)

    ck.expect(totals["rj45"] == CATALOGUE_RJ45, "catalogue",
              "%d RJ45 ports, expected %d" % (totals["rj45"], CATALOGUE_RJ45))
    ck.expect(totals["rj45_bottom"] == CATALOGUE_RJ45_BOTTOM, "catalogue",
              "%d RJ45 ports on the bottom side, expected %d"
              % (totals["rj45_bottom"], CATALOGUE_RJ45_BOTTOM))

    if ck.errors:
        for e in ck.errors:
            print("FAIL " + e)
        print("%d failure(s)" % len(ck.errors))
        return 1
    print("catalogue OK: %d templates, %d RJ45 ports (%d on the bottom side)"
          % (len(EXPECTED), totals["rj45"], totals["rj45_bottom"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
