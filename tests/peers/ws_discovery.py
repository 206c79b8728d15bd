"""WS-Discovery for the fake devices: answers the Probe of a LAN search with a
ProbeMatches for each device whose types it asks for, as ONVIF devices do
(SOAP 1.2 over UDP, WS-Addressing 2004/08, WS-Discovery 2005/04).

The probes are taken on the loopback only: the socket is bound to the discovery
group 239.255.255.250 on the given port and joins the group on 127.0.0.1, so a
search that probes out of the loopback (the search control's probe setting
127.0.0.1:PORT) finds the devices and nothing from a real network reaches them.
Each answer goes from the device's own address (a socket bound to it) to the
address the probe came from.

A device is any object with the attributes
    host        its loopback address ("127.0.0.5")
    port        the port of its device service
    endpoint    "urn:uuid:..."
    types       the local names of its types ("Device", "NetworkVideoTransmitter")
    scopes      its ONVIF scopes, one text
and a method answering() (False while it is down)."""

import socket
import struct
import threading
import uuid
import xml.etree.ElementTree as ET

GROUP = "239.255.255.250"
MAX_PROBE = 64 * 1024


def local(tag):
    return tag.rsplit("}", 1)[-1]


def find(node, name):
    for element in node.iter():
        if local(element.tag) == name:
            return element
    return None


def probe_match(device, relates_to, message_id):
    types = " ".join(("tds:" if t == "Device" else "dn:") + t for t in device.types)
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" '
            'xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing" '
            'xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery" '
            'xmlns:dn="http://www.onvif.org/ver10/network/wsdl" xmlns:tds="http://www.onvif.org/ver10/device/wsdl">'
            '<s:Header><a:MessageID>%s</a:MessageID><a:RelatesTo>%s</a:RelatesTo>'
            '<a:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:To>'
            '<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</a:Action></s:Header>'
            '<s:Body><d:ProbeMatches><d:ProbeMatch><a:EndpointReference><a:Address>%s</a:Address>'
            '</a:EndpointReference><d:Types>%s</d:Types><d:Scopes>%s</d:Scopes>'
            '<d:XAddrs>http://%s:%d/onvif/device_service</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion>'
            '</d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>'
            % (message_id, relates_to, device.endpoint, types, device.scopes, device.host, device.port)).encode()


class Responder:
    """Answers probes for `devices` on the discovery port; `record(text)` notes each probe
    as "Probe <types>"."""

    def __init__(self, port, devices, record):
        self.devices = devices
        self.record = record
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((GROUP, port))
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                             struct.pack("4s4s", socket.inet_aton(GROUP), socket.inet_aton("127.0.0.1")))
        self.senders = {}
        threading.Thread(target=self.serve, daemon=True).start()

    def sender(self, host):
        if host not in self.senders:
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind((host, 0))
            self.senders[host] = s
        return self.senders[host]

    def serve(self):
        while True:
            try:
                data, source = self.sock.recvfrom(MAX_PROBE)
            except OSError:
                return
            try:
                root = ET.fromstring(data)
            except ET.ParseError:
                continue
            probe = find(root, "Probe")
            if probe is None:
                continue
            asked = []
            types = find(probe, "Types")
            if types is not None and types.text:
                asked = [t.split(":")[-1] for t in types.text.split()]
            message = find(root, "MessageID")
            relates_to = message.text.strip() if message is not None and message.text else ""
            self.record("Probe " + " ".join(asked))
            for device in list(self.devices):
                if not device.answering() or any(t not in device.types for t in asked):
                    continue
                answer = probe_match(device, relates_to, "urn:uuid:%s" % uuid.uuid4())
                try:
                    self.sender(device.host).sendto(answer, source)
                except OSError:
                    pass
