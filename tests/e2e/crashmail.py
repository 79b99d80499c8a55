"""Tosses packets with Debian's crashmail, a reader that shares no code with
qlume, and reads back what it stored.

crashmail keeps each area as a folder of *.MSG files: a 190-byte header with
the names, subject and date, then the message text up to a NUL. It exits 0
even when it refuses a packet; it then renames the packet to ".bad" and says
why in its log, so a toss reports the renamed packets and the log text.
"""
import dataclasses
import os
import pathlib
import re
import shutil
import subprocess
import tempfile

CRASHMAIL = '/usr/bin/crashmail'
# crashmail only looks at packets named like this in the folder it tosses.
PACKET_NAME = re.compile(r'^[^.]{8}\.pkt$', re.IGNORECASE)
MSG_HEADER_SIZE = 190
RUN_TIMEOUT = 60
# The areas that every settings file has besides the echomail areas asked for.
NETMAIL_TAG = 'NETMAIL'
BAD_TAG = 'BAD'
SOH = b'\x01'


def available():
    """True when the crashmail tosser is installed."""
    return os.access(CRASHMAIL, os.X_OK)


def _field(header, start, size):
    """A NUL-ended string of the *.MSG header: the bytes before its first NUL."""
    return header[start:start + size].split(b'\0', 1)[0]


@dataclasses.dataclass
class StoredMessage:
    """One message as crashmail stored it in an area."""
    packet: str        # the name of the packet it came from
    number: int        # the number of its *.MSG file in the area
    from_name: bytes
    to_name: bytes
    subject: bytes
    date: bytes
    attributes: int
    text: bytes        # kludge and body lines, each ended by CR

    def lines(self):
        """The text's lines without their CRs."""
        lines = self.text.split(b'\r')
        if lines and lines[-1] == b'':
            lines.pop()
        return lines

    def kludges(self, name):
        """The values of the kludge lines SOH + name + ' ' (name ends with ':' where it has one)."""
        start = SOH + name.encode('latin-1') + b' '
        return [line[len(start):] for line in self.lines() if line.startswith(start)]

    def kludge(self, name):
        """The value of the one kludge line of that name; None when there is none or more than one."""
        found = self.kludges(name)
        return found[0] if len(found) == 1 else None

    def bad_reason(self):
        """Why crashmail put the message into the bad area (its "ERROR:" line)."""
        for line in self.lines():
            if line.startswith(b'ERROR:'):
                return line[len(b'ERROR:'):].decode('latin-1')
        return 'no reason given'


def read_msg_file(path, packet):
    """Reads one *.MSG file that crashmail wrote."""
    data = pathlib.Path(path).read_bytes()
    if len(data) < MSG_HEADER_SIZE:
        raise ValueError('%s is shorter than a *.MSG header' % path)
    header = data[:MSG_HEADER_SIZE]
    return StoredMessage(packet=packet, number=int(pathlib.Path(path).stem),
                         from_name=_field(header, 0, 36), to_name=_field(header, 36, 36),
                         subject=_field(header, 72, 72), date=_field(header, 144, 20),
                         attributes=int.from_bytes(header[186:188], 'little'),
                         text=data[MSG_HEADER_SIZE:].split(b'\0', 1)[0])


@dataclasses.dataclass
class TossResult:
    """What one toss left behind."""
    areas: dict            # echomail area tag -> [StoredMessage], in toss order
    netmail: list          # [StoredMessage] of the netmail area
    bad: list              # [StoredMessage] of the bad area
    bad_packets: list      # names of the packets that crashmail renamed to .bad
    untossed: list         # names of files that crashmail left as they were
    log: str               # crashmail's log

    def all_messages(self):
        """Every stored message, netmail and bad area included."""
        stored = list(self.netmail) + list(self.bad)
        for messages in self.areas.values():
            stored += messages
        return stored

    def problems(self):
        """Lines that name everything that went wrong; empty after a clean toss."""
        found = ['packet %s renamed .bad' % name for name in self.bad_packets]
        found += ['packet %s not tossed' % name for name in self.untossed]
        found += ['message from %s in the bad area: %s' % (m.packet, m.bad_reason()) for m in self.bad]
        if found:
            found.append('crashmail log:\n' + self.log)
        return found


def _settings(root, aka, areas, dupes):
    lines = [
        'SYSOP "Test Sysop"',
        'LOGFILE "%s"' % (root / 'crashmail.log'),
        'LOGLEVEL 6',
        'DUPEFILE "%s" 1000' % (root / 'dupes'),
        'DUPEMODE %s' % ('BAD' if dupes else 'IGNORE'),
        'DEFAULTZONE %s' % aka.split(':', 1)[0],
        'INBOUND "%s"' % (root / 'in'),
        'OUTBOUND "%s"' % (root / 'out'),
        'TEMPDIR "%s"' % (root / 'tmp'),
        'CREATEPKTDIR "%s"' % (root / 'tmp'),
        'PACKETDIR "%s"' % (root / 'out'),
        'STATSFILE "%s"' % (root / 'stats'),
        # Import every netmail, whatever node it is addressed to.
        'NOROUTE',
        'IMPORTSEENBY',
        'AKA %s' % aka,
        'DOMAIN "FidoNet"',
        'NETMAIL "%s" %s MSG "%s"' % (NETMAIL_TAG, aka, root / 'area' / 'netmail'),
        'AREA "%s" %s MSG "%s"' % (BAD_TAG, aka, root / 'area' / 'bad'),
    ]
    for index, tag in enumerate(areas):
        lines.append('AREA "%s" %s MSG "%s"' % (tag, aka, root / 'area' / ('echo%d' % index)))
    return '\n'.join(lines) + '\n'


def _area_folders(root, areas):
    """Area tag -> its folder; the netmail and bad areas under their own tags."""
    folders = {NETMAIL_TAG: root / 'area' / 'netmail', BAD_TAG: root / 'area' / 'bad'}
    for index, tag in enumerate(areas):
        folders[tag] = root / 'area' / ('echo%d' % index)
    return folders


def _msg_numbers(folder):
    return {int(p.stem) for p in folder.iterdir() if p.suffix.lower() == '.msg' and p.stem.isdigit()}


def _run_crashmail(root, inbound):
    done = subprocess.run([CRASHMAIL, 'SETTINGS', str(root / 'crashmail.prefs'), 'TOSSDIR',
                           str(inbound), 'NOSECURITY'],
                          cwd=str(root), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=RUN_TIMEOUT)
    if done.returncode != 0:
        raise RuntimeError('crashmail failed (%d):\n%s' % (done.returncode,
                                                           done.stdout.decode('latin-1')))


def _toss_one(root, folders, source, stored, result):
    """Tosses one packet and files the messages it added under its name."""
    inbound = root / 'in'
    shutil.copyfile(source, inbound / source.name)
    before = {tag: _msg_numbers(folder) for tag, folder in folders.items()}
    _run_crashmail(root, inbound)
    for tag, folder in folders.items():
        for number in sorted(_msg_numbers(folder) - before[tag]):
            stored[tag].append(read_msg_file(folder / ('%d.msg' % number), source.name))
    for left in sorted(inbound.iterdir()):
        if left.name.lower().endswith('.bad'):
            result.bad_packets.append(left.name[:-len('.bad')])
        else:
            result.untossed.append(left.name)
        left.unlink()


def toss(packet_paths, areas=(), aka='2:5020/1', dupes=False):
    """Tosses the packets one after another, in the order given, into a fresh
    message base with a netmail area, a bad area and one echomail area per tag
    of areas; aka is the tosser's own address. With dupes, crashmail moves
    messages it has seen before to the bad area. Every packet keeps its name,
    which must be eight characters and ".pkt". Gives a TossResult."""
    sources = [pathlib.Path(p) for p in packet_paths]
    for source in sources:
        if not PACKET_NAME.match(source.name):
            raise ValueError('crashmail tosses only packets named like 0000abcd.pkt: ' + source.name)
    with tempfile.TemporaryDirectory(prefix='qlume-toss-') as tmp:
        root = pathlib.Path(tmp)
        folders = _area_folders(root, areas)
        for folder in list(folders.values()) + [root / 'in', root / 'out', root / 'tmp']:
            folder.mkdir(parents=True, exist_ok=True)
        (root / 'crashmail.prefs').write_text(_settings(root, aka, areas, dupes))
        stored = {tag: [] for tag in folders}
        result = TossResult(areas={}, netmail=[], bad=[], bad_packets=[], untossed=[], log='')
        for source in sources:
            _toss_one(root, folders, source, stored, result)
        log_path = root / 'crashmail.log'
        result.log = log_path.read_bytes().decode('latin-1') if log_path.exists() else ''
    result.netmail = stored.pop(NETMAIL_TAG)
    result.bad = stored.pop(BAD_TAG)
    result.areas = stored
    return result


def toss_contents(packets, areas=(), **options):
    """Tosses packets given as {name: bytes}, in the order of their names, as
    toss does; each is tossed under its file name in lower case (a name may
    have folders in front). Gives a TossResult."""
    with tempfile.TemporaryDirectory(prefix='qlume-packets-') as tmp:
        paths = []
        for name, data in sorted(packets.items()):
            path = os.path.join(tmp, os.path.basename(name).lower())
            with open(path, 'wb') as f:
                f.write(data)
            paths.append(path)
        return toss(paths, areas=areas, **options)
