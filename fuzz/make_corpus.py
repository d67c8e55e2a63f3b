#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/TARGET/): a few small valid files
of each kind and a few damaged ones. Run it again after changing it; the output is the same
every time (fixed ids, times and ZIP dates)."""

import io
import json
import os
import warnings
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
ROOT = os.path.dirname(HERE)

TIME = "2024-05-01T10:20:30.123456789+02:00"
MANIFEST = {"format_version": 1, "app_version": "0.1.0", "created_at": TIME, "modified_at": TIME}
COLORS = {
    "link_colors": {"copper": "#2b6cb0", "fiber": "#d69e2e", "serial": "#805ad5",
                    "logical": "#4a5568"},
    "stack_link_colors": {"stack": "#2f855a", "ring": "#c05621", "mesh": "#b83280",
                          "line": "#4a5568"},
}
VIEW = {"zoom": 1.25, "center_x": 10.5, "center_y": -3, "show_grid": True, "snap_to_grid": False}


def port(pid, name, side, order, kind="copper", **extra):
    p = {"id": pid, "template_id": "", "name": name, "kind": kind, "side": side, "order": order}
    p.update(extra)
    return p


def device(did, x, y, ports, **extra):
    d = {"id": did, "template_id": "generic-switch", "hostname": did.upper(), "uuid": "",
         "pos_x": x, "pos_y": y, "ports": {p["id"]: p for p in ports},
         "labels": {"show_hostname": True, "show_ip": False, "show_vlan": False}}
    d.update(extra)
    return d


def link(lid, a, b, kind="copper", **extra):
    l = {"id": lid, "port_a": {"device_id": a[0], "port_id": a[1]},
         "port_b": {"device_id": b[0], "port_id": b[1]}, "kind": kind}
    l.update(extra)
    return l


def diagram(devices=(), links=(), texts=(), groups=(), stacks=(), **extra):
    d = {"id": "d1", "title": "Office", "created_at": TIME, "updated_at": TIME,
         "devices": {x["id"]: x for x in devices}, "links": {x["id"]: x for x in links},
         "texts": {x["id"]: x for x in texts}, "groups": {x["id"]: x for x in groups},
         "stacks": {x["id"]: x for x in stacks}, "settings": COLORS, "view": VIEW}
    d.update(extra)
    return d


def office():
    """Two switches and a server: parallel links, a port channel, a text and a group."""
    sw1 = device("sw1", 0, 0, [
        port("p1", "Gi1", "bottom", 1), port("p2", "Gi2", "bottom", 2),
        port("p3", "Te1", "right", 1, kind="fiber", speed="10G"),
        port("po1", "Po1", "right", 2, kind="logical", channel_members=["p1", "p2"])],
        management_ip="10.0.0.1", tags=["core"])
    sw2 = device("sw2", 300, 0, [
        port("p1", "Gi1", "top", 1), port("p2", "Gi2", "top", 2),
        port("p3", "Te1", "left", 1, kind="fiber"),
        port("po1", "Po1", "left", 2, kind="logical", channel_members=["p1", "p2"])])
    srv = device("srv", 150, 200, [port("eth0", "eth0", "top", 1, poe=True)], icon="server")
    links = [link("l1", ("sw1", "p1"), ("sw2", "p1")), link("l2", ("sw1", "p2"), ("sw2", "p2")),
             link("l3", ("sw1", "p3"), ("sw2", "p3"), kind="fiber", label="uplink",
                  bend_points=[{"x": 150, "y": -50}]),
             link("l4", ("sw1", "po1"), ("sw2", "po1"), kind="logical"),
             link("l5", ("srv", "eth0"), ("sw1", "p2"), kind="serial")]
    texts = [{"id": "t1", "text": "Floor 2\nRack A", "pos_x": -50, "pos_y": 120}]
    groups = [{"id": "g1", "title": "Core", "pos_x": -20, "pos_y": -20, "width": 400,
               "height": 120}]
    return diagram([sw1, sw2, srv], links, texts, groups)


def stacked():
    """A stack of two switches with a stack link, and a link to one of its member ports."""
    m1 = device("m1", 0, 0, [port("a", "1/0/1", "bottom", 1), port("b", "1/0/2", "bottom", 2)])
    m2 = device("m2", 0, 100, [port("a", "2/0/1", "bottom", 1)])
    fw = device("fw", 300, 50, [port("wan", "wan", "left", 1)])
    stack = {"id": "s1", "name": "Core stack", "vendor": "Aruba", "model": "6300", "pos_x": 0,
             "pos_y": 0,
             "members": [{"id": "mem1", "device_id": "m1", "member_no": 1, "pos_index": 0},
                         {"id": "mem2", "device_id": "m2", "member_no": 2, "pos_index": 1}],
             "ports": [{"id": "sp1", "name": "uplink", "kind": "fiber", "side": "right",
                        "order": 1, "abstract": True}],
             "links": [{"id": "sl1", "from": "mem1", "to": "mem2", "kind": "ring"}],
             "metadata": {"firmware": "10.13"}}
    links = [link("l1", ("m1", "a"), ("fw", "wan"),
                  stack_a={"stack_id": "s1", "member_id": "mem1", "port_id": "a",
                           "abstract": False}),
             link("l2", ("", ""), ("fw", "wan"), kind="fiber",
                  stack_a={"stack_id": "s1", "port_id": "sp1", "abstract": True})]
    return diagram([m1, m2, fw], links, stacks=[stack])


def dumps(value):
    return json.dumps(value, indent="\t", ensure_ascii=False).encode()


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def archive(entries, method=zipfile.ZIP_DEFLATED):
    """A ZIP archive of (name, bytes) pairs, in memory."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z, warnings.catch_warnings():
        warnings.simplefilter("ignore")  # two entries of one name are meant
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data, compresslevel=5 if method == zipfile.ZIP_DEFLATED else None)
    return buf.getvalue()


def documents():
    manifest = dumps(MANIFEST)
    office_zip = archive([("manifest.json", manifest), ("diagram.json", dumps(office()))])
    write("document", "office.topox", office_zip)
    write("document", "stack.topox",
          archive([("manifest.json", manifest), ("diagram.json", dumps(stacked()))]))
    write("document", "stored_entries.topox",
          archive([("diagram.json", dumps(office())), ("manifest.json", manifest)],
                  zipfile.ZIP_STORED))
    write("document", "assets_and_templates.topox", archive([
        ("manifest.json", manifest), ("diagram.json", dumps(diagram())),
        ("assets/logo.png", b"\x89PNG\r\n\x1a\n" + bytes(range(64))),
        ("templates/pc.json", open(os.path.join(ROOT, "resources/templates/defaults/generic-pc.json"),
                                   "rb").read()),
        ("assets/deeper/ignored.txt", b"below the folder"), ("readme.txt", b"top level")]))
    old = dict(MANIFEST, format_version=-1)
    bare = {"devices": {"a": {"pos_x": 1e300, "ports": {"p": {"side": "top"}}}},
            "links": {"": {"port_a": {"device_id": "a", "port_id": "p"},
                           "port_b": {"device_id": "a", "port_id": "p"}}}}
    write("document", "old_version.topox",
          archive([("manifest.json", dumps(old)), ("diagram.json", dumps(bare))]))
    # Damaged: cut short, no manifest, broken JSON, two diagrams.
    write("document", "truncated.topox", office_zip[: len(office_zip) * 2 // 3])
    write("document", "no_manifest.topox", archive([("diagram.json", dumps(diagram()))]))
    write("document", "broken_json.topox",
          archive([("manifest.json", manifest), ("diagram.json", dumps(office())[:300])]))
    write("document", "two_diagrams.topox", archive([
        ("manifest.json", manifest), ("diagram.json", dumps(diagram())),
        ("diagram.json", dumps(stacked()))]))


def templates():
    defaults = os.path.join(ROOT, "resources/templates/defaults")
    single = open(os.path.join(defaults, "generic-pc.json"), "rb").read()
    write("templates", "single.json", single)
    pair = [json.loads(single), json.loads(open(os.path.join(defaults, "generic-server.json")).read())]
    write("templates", "array.json", json.dumps(pair, indent=2).encode())
    write("templates", "null.json", b"null")
    write("templates", "array_with_null.json", b'[null, {"id": "x", "vendor": "V"}]')
    write("templates", "not_a_template.json", dumps(MANIFEST))
    write("templates", "trailing_text.json", single + b"\n{}")
    write("templates", "netbox_switch.yaml", b"""manufacturer: Cisco
model: Catalyst 9200-8P
slug: c9200-8p
interfaces:
  - name: GigabitEthernet1/0/1
    type: 1000base-t
    poe_mode: pse
  - name: GigabitEthernet1/0/2
    type: 1000base-t
  - name: GigabitEthernet1/1/1
    type: 10gbase-x-sfpp
  - name: Mgmt0
    type: 1000base-t
    mgmt_only: true
  - name: Po1
    type: lag
console-ports:
  - name: con 0
    type: rj-45
""")
    write("templates", "netbox_aliases.yaml", b"""manufacturer: &m Acme
model: Box
interfaces:
  - &i {name: eth0, type: 1000base-t}
  - {<<: *i, name: eth1}
comments: *m
""")


def jsons():
    write("json", "office_diagram.json", dumps(office()))
    write("json", "stack_diagram.json", json.dumps(stacked(), separators=(",", ":")).encode())
    write("json", "manifest.json", dumps(MANIFEST))
    write("json", "template.json",
          open(os.path.join(ROOT, "resources/templates/defaults/generic-server.json"), "rb").read())
    write("json", "case_and_nulls.json",
          b'{"ID":"x","Devices":{"a":null,"b":{"PORTS":{}}},"links":null,"view":{"zoom":2}}')
    write("json", "numbers.json",
          b'{"view":{"zoom":1e-320,"center_x":-0.0,"center_y":123456789012345678901234567890},'
          b'"devices":{"a":{"pos_x":5,"ports":{"p":{"order":9007199254740993}}}}}')
    write("json", "bad_utf8_and_escapes.json",
          b'{"title":"caf\xe9 \\ud83d\\ude00 \\u0000","texts":{"t":{"text":"\\ud800"}}}')
    write("json", "wrong_types.json", b'{"devices":{"a":{"pos_x":"1","ports":[]}}}')
    write("json", "trailing.json", b'{"title":"a"} {"title":"b"}')


DIAGRAM_KEYS = """id title created_at updated_at devices links texts groups stacks settings view
link_colors stack_link_colors zoom center_x center_y show_grid snap_to_grid template_id icon
hostname uuid management_ip management_port_id location rack role notes tags pos_x pos_y ports
labels show_hostname show_ip show_vlan name kind combo_group side order speed poe vlan_capable
disabled channel_members port_a port_b stack_a stack_b device_id port_id stack_id member_id
abstract label bend_points x y text width height vendor model members member_no pos_index from
to metadata format_version app_version modified_at""".split()
TEMPLATE_KEYS = """id vendor model category icon ports characteristics labels name kind
combo_group side order speed poe role vlan_capable notes optional hostname_position ip_position
alignment font_size""".split()
NETBOX_KEYS = """manufacturer model slug part_number u_height interfaces console-ports
console-server-ports power-ports front-ports rear-ports module-bays name type mgmt_only poe_mode
poe_type enabled comments""".split()
WORDS = ["copper", "fiber", "serial", "logical", "stack", "ring", "mesh", "line", "top", "bottom",
         "left", "right", "null", "true", "false", "-0", "1e308", "0.5", "2024-05-01T10:20:30Z"]


def dict_entry(word):
    """A libFuzzer dictionary line: the word in quotes, with \\xNN for anything unprintable."""
    return '"' + "".join(c if " " <= c <= "~" and c not in '"\\' else "\\x%02x" % ord(c)
                         for c in word) + '"'


def dictionary(target, keys, extra=()):
    folder = os.path.join(HERE, "dict")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, target + ".dict"), "w") as f:
        for word in sorted(set(keys)) + list(extra):
            f.write(dict_entry(json.dumps(word) if word in keys else word) + "\n")


if __name__ == "__main__":
    dictionary("json", DIAGRAM_KEYS + TEMPLATE_KEYS, WORDS)
    dictionary("document", DIAGRAM_KEYS,
               WORDS + ["manifest.json", "diagram.json", "assets/", "templates/", "PK\x03\x04"])
    dictionary("templates", TEMPLATE_KEYS + NETBOX_KEYS, WORDS + ["- name: ", ": &a ", "*a"])
    documents()
    templates()
    jsons()
