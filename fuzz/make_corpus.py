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


# Neighbour tables, in the shapes of the readers' own tests: one file per format, files that
# report one cable from both ends, and damaged ones. A NUL byte separates the files of one input.
LLDPD_JSON = b"""{
  "lldp": {
    "interface": [
      {
        "eth0": {
          "via": "LLDP",
          "rid": "1",
          "chassis": {
            "sw2.example.com": {
              "id": {"type": "mac", "value": "00:11:22:33:44:55"},
              "descr": "Cisco IOS Software, C2960X Software",
              "mgmt-ip": ["fe80::2", "10.0.0.2"],
              "capability": [
                {"type": "Bridge", "enabled": true},
                {"type": "Router", "enabled": false}
              ]
            }
          },
          "port": {
            "id": {"type": "ifname", "value": "Gi1/0/1"},
            "descr": "GigabitEthernet1/0/1",
            "aggregation": "7",
            "ttl": "120"
          }
        }
      },
      {
        "eth1": {
          "via": "LLDP",
          "chassis": {
            "id": {"type": "mac", "value": "52:54:00:aa:bb:cc"},
            "descr": "Debian GNU/Linux 12 (bookworm)",
            "mgmt-ip": "fe80::5054:ff:feaa:bbcc",
            "capability": {"type": "Station", "enabled": true}
          },
          "port": {
            "id": {"type": "mac", "value": "52:54:00:aa:bb:cd"},
            "descr": "enp1s0"
          }
        }
      }
    ]
  }
}
"""

LLDPD_JSON0 = b"""{
  "lldp": [
    {
      "interface": [
        {
          "name": "eth0",
          "via": "LLDP",
          "chassis": [
            {
              "id": [{"type": "mac", "value": "00:11:22:33:44:55"}],
              "name": [{"value": "sw2.example.com"}],
              "descr": [{"value": "Cisco IOS Software, C2960X Software"}],
              "mgmt-ip": [{"value": "10.0.0.2"}],
              "capability": [{"type": "Bridge", "enabled": true}]
            }
          ],
          "port": [
            {
              "id": [{"type": "ifname", "value": "Gi1/0/1"}],
              "aggregation": [{"value": "7"}]
            }
          ]
        }
      ]
    }
  ]
}
"""

LLDPD_XML = b"""<?xml version="1.0" encoding="UTF-8"?>
<lldp label="LLDP neighbors">
 <interface label="Interface" name="eth0" via="LLDP" rid="1" age="0 day, 01:02:03">
  <chassis label="Chassis">
   <id label="ChassisID" type="mac">00:11:22:33:44:55</id>
   <name label="SysName">sw2.example.com</name>
   <descr label="SysDescr">Cisco IOS Software, C2960X Software</descr>
   <mgmt-ip label="MgmtIP">10.0.0.2</mgmt-ip>
   <capability label="Capability" type="Bridge" enabled="on"/>
  </chassis>
  <port label="Port">
   <id label="PortID" type="ifname">Gi1/0/1</id>
   <descr label="PortDescr">GigabitEthernet1/0/1</descr>
   <aggregation label=" Port is aggregated. PortAggregID">7</aggregation>
  </port>
 </interface>
 <interface label="Interface" name="eth1" via="LLDP" rid="2">
  <chassis label="Chassis">
   <id label="ChassisID" type="mac">52:54:00:aa:bb:cc</id>
   <descr label="SysDescr">Debian GNU/Linux 12 (bookworm)</descr>
  </chassis>
  <port label="Port">
   <id label="PortID" type="mac">52:54:00:aa:bb:cd</id>
   <descr label="PortDescr">enp1s0</descr>
  </port>
 </interface>
</lldp>
"""

LLDPD_KEYVALUE = b"""lldp.eth0.via=LLDP
lldp.eth0.rid=1
lldp.eth0.chassis.mac=00:11:22:33:44:55
lldp.eth0.chassis.name=sw2.example.com
lldp.eth0.chassis.descr=Cisco IOS Software, C2960X Software
lldp.eth0.chassis.mgmt-ip=10.0.0.2
lldp.eth0.chassis.Bridge.enabled=on
lldp.eth0.chassis.Router.enabled=off
lldp.eth0.port.ifname=Gi1/0/1
lldp.eth0.port.aggregation=7
lldp.eth1.via=LLDP
lldp.eth1.chassis.name=phone1
lldp.eth1.port.mac=00:04:f2:00:00:01
lldp.eth1.via=LLDP
lldp.eth1.chassis.name=pc1
lldp.eth1.port.ifname=eno1
"""

IOS_CDP = b"""core-sw1#show cdp neighbors detail
-------------------------
Device ID: sw2.example.com
Entry address(es): 
  IP address: 10.0.0.2
Platform: cisco WS-C2960-8TC-L,  Capabilities: Switch IGMP 
Interface: GigabitEthernet1/0/1,  Port ID (outgoing port): GigabitEthernet0/1
Holdtime : 147 sec

Version :
Cisco IOS Software, C2960 Software (C2960-LANBASEK9-M), Version 15.0(2)SE11, RELEASE SOFTWARE (fc3)

advertisement version: 2
Management address(es): 
  IP address: 10.0.0.2

-------------------------
Device ID: SEP001122334455
Entry address(es): 
  IPv6 address: 2001:DB8::20  (global unicast)
  IP address: 10.0.5.20
Platform: Cisco IP Phone 7965,  Capabilities: Host Phone Two-port Mac Relay 
Interface: GigabitEthernet1/0/5,  Port ID (outgoing port): Port 1
Holdtime : 130 sec


Total cdp entries displayed : 2
"""

# Some NX-OS releases separate nothing; each entry starts at its Device ID. Pasted with CRLF.
NXOS_CDP = b"""leaf1# show cdp neighbors detail
Device ID:spine1(FOC12345678)
System Name: spine1
Interface address(es):
    IPv4 Address: 10.1.1.1
Platform: N9K-C9372TX, Capabilities: Router Switch IGMP Filtering Supports-STP-Dispute
Interface: Ethernet1/49, Port ID (outgoing port): Ethernet1/1
Holdtime: 170 sec

Device ID:edge-fw
Interface address(es):
    IPv4 Address: 10.1.9.1
Platform: FPR-2130, Capabilities: Router
Interface: mgmt0, Port ID (outgoing port): Management1/1
Holdtime: 140 sec
""".replace(b"\n", b"\r\n")

IOS_LLDP = b"""access-1#show lldp neighbors detail
------------------------------------------------
Local Intf: Gi1/0/1
Chassis id: 0011.2233.4455
Port id: Gi0/1
Port Description: GigabitEthernet0/1
System Name: sw2.example.com

System Description: 
Cisco IOS Software, C2960 Software (C2960-LANBASEK9-M), Version 15.0(2)SE11
Technical Support: http://www.cisco.com/techsupport

Time remaining: 98 seconds
System Capabilities: B,R
Enabled Capabilities: B
Management Addresses:
    IP: 10.0.0.2
Vlan ID: 1

------------------------------------------------
Chassis id: 0050.56aa.bb01
Port id: 0050.56aa.bb01
Port Description - not advertised
System Name - not advertised

------------------------------------------------
Total entries displayed: 2
"""

NXOS_LLDP = b"""leaf1# show lldp neighbors detail
Capability codes:
  (R) Router, (B) Bridge, (T) Telephone, (C) DOCSIS Cable Device
  (W) WLAN Access Point, (P) Repeater, (S) Station, (O) Other
Device ID            Local Intf      Hold-time  Capability  Port ID  

Chassis id: 00aa.bbcc.0001
Port id: Ethernet1/1
Local Port id: Eth1/49
Port Description: to leaf1
System Name: spine1
System Description: Cisco Nexus Operating System (NX-OS) Software 9.3(8)
TAC support: http://www.cisco.com/tac
Time remaining: 104 seconds
System Capabilities: B, R
Enabled Capabilities: B, R
Management Address: 192.168.100.11
Management Address IPV6: not advertised
Vlan ID: not advertised

Chassis id: 00aa.bbcc.0002
Port id: Ethernet1/1
Local Port id: Eth1/50
System Name: spine2
Enabled Capabilities: R
Management Address: 192.168.100.12


Total entries displayed: 2
"""

EOS_LLDP = b"""spine1>show lldp neighbors detail
Interface Ethernet1 detected 1 LLDP neighbors:

  Neighbor 001c.7300.0001/"Ethernet49/1", age 12 seconds
  Discovered 2 days, 3:04:05 ago; Last changed 2 days, 3:04:05 ago
  - Chassis ID type: MAC address (4)
    Chassis ID     : 001c.7300.0001
  - Port ID type: Interface name (5)
    Port ID     : "Ethernet49/1"
  - Time To Live: 120 seconds
  - System Name: "leaf1.example.com"
  - System Description: "Arista Networks EOS version 4.28.3M running on an Arista Networks DCS-7050SX3-48YC8"
  - System Capabilities : Bridge, Router
    Enabled Capabilities: Bridge, Router
  - Management Address Subtype: IPv4 (1)
    Management Address        : 10.0.0.11
  - IEEE802.1/IEEE802.3 Link Aggregation
    Link Aggregation Status: Capable, Disabled (1)
    Port ID                : 0

Interface Ethernet2 detected 0 LLDP neighbors:

Interface Ethernet3 detected 1 LLDP neighbors:

  Neighbor 0011.2233.4455/"Gi0/1", age 20 seconds
  - Port ID type: Interface name (5)
    Port ID     : "Gi0/1"
  - System Name: "sw2.example.com"
  - System Description: "Cisco IOS Software, C2960 Software, Version 15.0(2)SE11
Technical Support: http://www.cisco.com/techsupport"
    Enabled Capabilities: Bridge
"""

JUNOS_LLDP = b"""{master:0}
netops@core-sw1> show lldp neighbors 
Local Interface    Parent Interface    Chassis Id          Port info          System Name
ge-0/0/0           ae0                 00:11:22:33:44:55   ge-0/0/1           sw2.example.com
ge-0/0/1           ae0                 00:11:22:33:44:55   ge-0/0/2           sw2.example.com
xe-0/1/0           -                   00:11:22:33:44:66   uplink to core 1   core-rtr1

{master:0}
netops@core-sw1> 
"""

CABLES_CSV = (b"\xef\xbb\xbfid,Side_B_Device, side_b_name ,side_a_device,side_a_name,label\r\n"
              b"1,\"core, rack 4\",xe-0/0/1,sw1,Gi1/0/1,\"cable \"\"A\"\"\"\r\n"
              b"\r\n"
              b"2,sw3,\"Gi1/0/2\",sw1, Gi1/0/2 ,\r\n"
              b"3,sw3,Gi1/0/3,sw1,Gi1/0/3,\"patched\r\nby night\"\r\n")

# The core switch's table of the merge tests, and its first cable reported from the far end.
CORE_CDP = b"""core-sw1#show cdp neighbors detail
-------------------------
Device ID: access-1.example.com
Entry address(es):
  IP address: 10.0.10.21
Platform: cisco WS-C2960-8TC-L,  Capabilities: Switch IGMP
Interface: TenGigabitEthernet1/1/1,  Port ID (outgoing port): GigabitEthernet0/1
Holdtime : 150 sec

-------------------------
Device ID: access-2.example.com
Entry address(es):
  IP address: 10.0.10.22
Platform: cisco WS-C2960-8TC-L,  Capabilities: Switch IGMP
Interface: TenGigabitEthernet1/1/2,  Port ID (outgoing port): GigabitEthernet0/1
Holdtime : 150 sec
"""
ACCESS_LLDP = b"""access-1#show lldp neighbors detail
------------------------------------------------
Local Intf: Gi0/1
Chassis id: 00aa.bbcc.0100
Port id: Te1/1/1
System Name: core-sw1.example.com
Enabled Capabilities: B,R
Management Addresses:
    IP: 10.0.10.1
"""


def neighbour_tables():
    write("neighbours", "lldpd.json", LLDPD_JSON)
    write("neighbours", "lldpd_json0.json", LLDPD_JSON0)
    write("neighbours", "lldpd.xml", LLDPD_XML)
    write("neighbours", "lldpd_keyvalue.txt", LLDPD_KEYVALUE)
    write("neighbours", "cisco_cdp_ios.txt", IOS_CDP)
    write("neighbours", "cisco_cdp_nxos_crlf.txt", NXOS_CDP)
    write("neighbours", "cisco_lldp_ios.txt", IOS_LLDP)
    write("neighbours", "cisco_lldp_nxos.txt", NXOS_LLDP)
    write("neighbours", "arista_lldp.txt", EOS_LLDP)
    write("neighbours", "junos_lldp.txt", JUNOS_LLDP)
    write("neighbours", "cables.csv", CABLES_CSV)
    write("neighbours", "both_ends.bin", CORE_CDP + b"\0" + ACCESS_LLDP)
    # Saved by a Windows terminal: UTF-16 with its byte order mark, one file however many NULs.
    write("neighbours", "junos_lldp_utf16.txt",
          b"\xff\xfe" + JUNOS_LLDP.replace(b"\n", b"\r\n").decode().encode("utf-16-le"))
    # A file no reader knows between two that read: the others are still imported.
    write("neighbours", "unknown_between.bin", IOS_CDP + b"\0just some notes\n\0" + NXOS_LLDP)
    # Damaged: cut in the middle of a block, a quote never closed, broken JSON and XML.
    write("neighbours", "cdp_cut.txt", IOS_CDP[: IOS_CDP.index(b"Port ID (outgoing") + 9])
    write("neighbours", "arista_cut.txt", EOS_LLDP[: EOS_LLDP.index(b"  Neighbor 0011")])
    write("neighbours", "csv_unterminated_quote.csv",
          b"side_a_device,side_a_name,side_b_device,side_b_name\n"
          b"sw1,1,sw2,2\nsw1,\"2,sw2,3\nsw1,3\n")
    write("neighbours", "lldpd_json_cut.json", LLDPD_JSON[: len(LLDPD_JSON) // 2])
    write("neighbours", "lldpd_xml_mismatched.xml",
          LLDPD_XML.replace(b"sw2.example.com</name>", b"sw2.example.com</nam>"))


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

# The neighbour formats' field names and markers; bytes above 0x7f stand for themselves (the
# byte order marks, the right-to-left mark, a C1 control).
NEIGHBOUR_WORDS = [
    # Cisco CDP
    "Device ID:", "Entry address(es):", "IP address:", "IPv6 address:", "Platform:",
    "Capabilities:", "Interface:", "Port ID (outgoing port):", "Holdtime :", "Version :",
    "Management address(es):", "Mgmt address(es):", "Interface address(es):", "IPv4 Address:",
    "Total cdp entries displayed : ", "-------------------------", "(FOC12345678)",
    # Cisco LLDP
    "Local Intf:", "Local Port id:", "Chassis id:", "Port id:", "Port Description:",
    "System Name:", "System Description:", "System Capabilities:", "Enabled Capabilities:",
    "Management Address", "Management Addresses:", "    IP: ", " - not advertised",
    "Total entries displayed: ", "Capability codes:",
    # Arista
    "Interface ", " detected ", " LLDP neighbors:", "  Neighbor ", "    Port ID     : ",
    "  - System Name: ", "  - System Description: ", "    Management Address        : ",
    "Link Aggregation", "    Chassis ID     : ",
    # Junos
    "Local Interface", "Parent Interface", "Chassis Id", "Port info", "System Name",
    "{master:0}", "@core-sw1> ", "show lldp neighbors", "show cdp neighbors detail", "#",
    # lldpd key-value, XML and JSON
    "lldp.", ".via=LLDP", ".chassis.name=", ".chassis.mac=", ".chassis.descr=",
    ".chassis.mgmt-ip=", ".chassis.Bridge.enabled=on", ".port.ifname=", ".port.mac=",
    ".port.descr=", ".port.aggregation=", "<?xml", "<lldp", "<interface", "<chassis", "<port",
    "<id", "<name", "<descr", "<mgmt-ip", "<aggregation", "<capability", "</", "/>", " name=",
    " type=", "\"lldp\"", "\"interface\"", "\"chassis\"", "\"port\"", "\"id\"", "\"name\"",
    "\"value\"", "\"type\"", "\"ifname\"", "\"descr\"", "\"mgmt-ip\"", "\"capability\"",
    "\"enabled\"", "\"aggregation\"",
    # Cable CSV
    "side_a_device", "side_a_name", "side_b_device", "side_b_name", "\"\"",
    # Interface names, platforms the catalogue knows, what terminals leave behind
    "GigabitEthernet", "TenGigabitEthernet", "Gi1/0/1", "Ethernet1/1", "Port-channel1", "ae0",
    "ge-0/0/0", "xe-", ".example.com", "WS-C3750X-24P-S", "Router", "Bridge", "Switch", "Phone",
    "--More--", "\r\n", "\t", "\x1b[K", "\xef\xbb\xbf", "\xff\xfe", "\xe2\x80\x8f",
    "\xe2\x80\xae", "\xc2\x85",
]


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
    dictionary("neighbours", [], NEIGHBOUR_WORDS)
    documents()
    templates()
    jsons()
    neighbour_tables()
