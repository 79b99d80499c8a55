"""What the fault and bad-input tests share: a workspace that runs qlume-os2
or qlume-dos with a frozen clock and, where asked, the write-fault library of
tests/faults preloaded; a strict reader of the packets left behind; and a
reader of the per-file results on the console.

The Windows build runs under Wine, without the write-fault library.

A workspace is a folder with bin/ (a copy of the program; its state file lies
beside it) and work/ (the working folder of every run). A workspace can be
cloned, so a sweep starts every run from the same files.
"""
import dataclasses
import os
import pathlib
import random
import shutil
import string
import struct
import subprocess
import tempfile

import wine

CLOCK = '2000-01-05 09:07:03'
NATIVE_TARGETS = ('os2', 'dos')
ALL_TARGETS = NATIVE_TARGETS + ('w32',)
STATE_FILE = 'Q$Lume.$$$'
FAKETIME_LIBRARY = '/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1'
RUN_TIMEOUT = 120
CHECK = b'\xfb'
PACKET_HEADER_SIZE = 58
MESSAGE_HEADER_SIZE = 14
# The packed-message strings and their largest sizes with the NUL; the text has none.
MESSAGE_STRINGS = (('date', 20), ('to_name', 36), ('from_name', 36), ('subject', 72), ('text', None))
# The DOS command tail holds at most this many characters.
DOS_TAIL_LIMIT = 127


def build_dir():
    """The build directory that holds the programs and the fault library."""
    given = os.environ.get('QLUME_BUILD_DIR')
    if given:
        return pathlib.Path(given)
    return pathlib.Path(__file__).resolve().parents[2] / 'build'


def program_path(target):
    if target == 'w32':
        return build_dir() / 'qlume-w32.exe'
    return build_dir() / 'src' / ('qlume-' + target)


def fault_library():
    return build_dir() / 'tests' / 'faults' / 'write_fault.so'


def missing(target, faults=False):
    """Why the target cannot run here; None when it can. The write-fault
    library does not reach a program under Wine."""
    if not program_path(target).is_file():
        return '%s is not built' % program_path(target)
    if target == 'w32':
        return 'the write-fault library does not reach Wine' if faults else (
            None if wine.available() else 'Wine or its test tools are not there')
    if not os.path.isfile(FAKETIME_LIBRARY):
        return 'libfaketime is not installed'
    if faults and not fault_library().is_file():
        return '%s is not built' % fault_library()
    return None


def short_temp_folder():
    """A new folder in the temporary folder under a valid 8.3 name. The DOS
    build sees a longer name under an alias numbered in the order of the
    temporary folder's listing, which other runs change at any moment."""
    for _ in range(1000):
        name = 'qf' + ''.join(random.choices(string.ascii_lowercase + string.digits, k=6))
        path = pathlib.Path(tempfile.gettempdir()) / name
        try:
            path.mkdir()
        except FileExistsError:
            continue
        return path
    raise RuntimeError('no free name for a temporary folder')


class Workspace:
    """bin/ with a copy of the program and work/, in a temporary folder."""

    def __init__(self, target, bin_name='bin', work_name='work', _source=None):
        self.target = target
        self.root = short_temp_folder()
        if _source is not None:
            shutil.copytree(_source.root, self.root, symlinks=True, dirs_exist_ok=True)
            self.bin, self.work = self.root / _source.bin.name, self.root / _source.work.name
            return
        self.bin, self.work = self.root / bin_name, self.root / work_name
        self.bin.mkdir()
        self.work.mkdir()
        shutil.copy2(program_path(target), self.bin / program_path(target).name)

    @property
    def program(self):
        return self.bin / program_path(self.target).name

    @property
    def state_path(self):
        """The state file; the DOS build writes its name in upper case."""
        for path in self.bin.iterdir():
            if path.name.lower() == STATE_FILE.lower():
                return path
        return self.bin / STATE_FILE

    def clone(self):
        """A new workspace holding the same files."""
        return Workspace(self.target, _source=self)

    def close(self):
        for folder, dirs, _ in os.walk(self.root):
            for d in dirs:  # read-only folders of a test must not stop the clean-up
                os.chmod(os.path.join(folder, d), 0o755, follow_symlinks=False)
        shutil.rmtree(self.root, ignore_errors=True)

    def environment(self, clock, fault):
        env = {k: v for k, v in os.environ.items() if k not in ('LD_PRELOAD', 'QLUME_WRITE_FAULT')}
        preload = [FAKETIME_LIBRARY]
        if fault is not None:
            preload.append(str(fault_library()))
            env['QLUME_WRITE_FAULT'] = fault
        env['LD_PRELOAD'] = ' '.join(preload)
        env['FAKETIME'] = clock
        return env

    def command(self, args):
        if self.target == 'dos' and len(' '.join(args)) > DOS_TAIL_LIMIT:
            raise ValueError('the DOS command tail holds at most %d characters: %r' % (DOS_TAIL_LIMIT, args))
        return [str(self.program)] + list(args)

    def run(self, args, clock=CLOCK, fault=None, cwd=None, timeout=RUN_TIMEOUT):
        """Runs the program in work/ (or cwd); gives (stdout bytes, exit code),
        the exit code negative when a signal ended it. The Windows build runs
        under Wine with the words of args as its command line."""
        if self.target == 'w32':
            if fault is not None:
                raise ValueError('the write-fault library does not reach Wine')
            return wine.run_w32(self.program, ' '.join(args), cwd or self.work, clock)
        done = subprocess.run(self.command(args), cwd=str(cwd or self.work), env=self.environment(clock, fault),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout)
        if done.stderr:
            raise AssertionError('the program wrote to standard error: %r' % done.stderr[:500])
        return done.stdout, done.returncode

    def start(self, args, clock=CLOCK, fault=None):
        """Starts the program in work/ and gives the running process."""
        return subprocess.Popen(self.command(args), cwd=str(self.work), env=self.environment(clock, fault),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def write(self, name, data):
        path = self.work / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        return path

    def state(self):
        """The state file's bytes; None when there is none."""
        return self.state_path.read_bytes() if self.state_path.is_file() else None

    def files(self, folder=None):
        """Every file under folder (work/ by default): relative name -> bytes."""
        top = pathlib.Path(folder or self.work)
        found = {}
        for path in sorted(top.rglob('*')):
            if path.is_file() and not path.is_symlink():
                found[str(path.relative_to(top))] = path.read_bytes()
        return found

    def packets(self, folder=None):
        """The *.pkt files under folder (work/ by default): relative name -> bytes."""
        return {name: data for name, data in self.files(folder).items() if name.lower().endswith('.pkt')}

    def tally(self, args, clock=CLOCK):
        """The number of packet writes one fault-free run of args makes, counted
        in a clone, so this workspace stays as it is."""
        probe = self.clone()
        try:
            tally_path = probe.root / 'tally'
            probe.run(args, clock=clock, fault='suffix=.pkt,tally=%s' % tally_path)
            return int(tally_path.read_text()) if tally_path.exists() else 0
        finally:
            probe.close()


def state_value(data):
    """The time stamp a state file holds."""
    return struct.unpack_from('<i', data)[0]


@dataclasses.dataclass
class Message:
    """One packed message as it stands in a packet."""
    header: bytes
    date: bytes
    to_name: bytes
    from_name: bytes
    subject: bytes
    text: bytes
    raw: bytes

    def lines(self):
        return self.text.split(b'\r')


def walk_packet(data, trailing_ok=False):
    """The messages of a type 2+ packet. Raises AssertionError unless the file
    is a header, whole packed messages with strings of lawful size and one
    terminator; with trailing_ok, bytes behind the terminator are allowed (what
    a run stopped in the middle of a message leaves, invisible to readers)."""
    if len(data) < PACKET_HEADER_SIZE + 2:
        raise AssertionError('a packet of %d bytes is shorter than a header and a terminator' % len(data))
    if struct.unpack_from('<H', data, 18)[0] != 2:
        raise AssertionError('the packet type is not 2')
    messages, pos = [], PACKET_HEADER_SIZE
    while True:
        if pos + 2 > len(data):
            raise AssertionError('the packet ends at %d inside a message or without a terminator' % pos)
        kind = struct.unpack_from('<H', data, pos)[0]
        if kind == 0:
            break
        if kind != 2:
            raise AssertionError('message type %d at offset %d' % (kind, pos))
        start, fields = pos, {}
        pos += MESSAGE_HEADER_SIZE
        for name, limit in MESSAGE_STRINGS:
            end = data.find(b'\0', pos)
            if end < 0:
                raise AssertionError('the %s of the message at %d has no NUL' % (name, start))
            if limit is not None and end + 1 - pos > limit:
                raise AssertionError('the %s of the message at %d takes %d bytes' % (name, start, end + 1 - pos))
            fields[name] = data[pos:end]
            pos = end + 1
        messages.append(Message(header=data[start:start + MESSAGE_HEADER_SIZE], raw=data[start:pos], **fields))
    if pos + 2 != len(data) and not trailing_ok:
        raise AssertionError('%d bytes follow the terminator' % (len(data) - pos - 2))
    return messages


def body_lines(message):
    """The message's lines between its opening kludges (and part note) and its
    closing lines: what came from the input text."""
    lines = message.lines()
    first = 0
    while first < len(lines) and (lines[first].startswith(b'\x01') or lines[first].startswith(b'AREA:')
                                  or lines[first].startswith(b'\x10 Continue (Part ')):
        first += 1
    last = len(lines) - 1
    while last >= first and lines[last] != b'---':
        last -= 1
    # The empty line in front of the tearline, and a continuation note, are the program's.
    last -= 1
    if last - 1 >= first and lines[last - 1] == b'\x10 Continued on next page \x11':
        last -= 1
    return lines[first:last]


def results(out):
    """(file name, posted) for every input file the console reports, in order."""
    found = []
    for block in out.split(b'[' + CHECK + b'] Processing: ')[1:]:
        name = block.split(b'\r\n', 1)[0]
        done = block.find(b'\r\n[' + CHECK + b'] Done\r\n')
        if done < 2:
            raise AssertionError('no result mark for %r in %r' % (name, block))
        mark = block[done - 2:done]
        if mark not in (b'[' + CHECK, b'[-'):
            raise AssertionError('result mark %r for %r' % (mark, name))
        found.append((name.decode('latin-1'), mark == b'[' + CHECK))
    return found


def ended_normally(out):
    """True when the run's last line is the elapsed-time line."""
    lines = out.split(b'\r\n')
    return len(lines) >= 2 and lines[-1] == b'' and lines[-2].startswith(b'[' + CHECK + b'] Time pass: ')


def writing_names(out):
    """The packet names of the Writing lines, in the order they were shown."""
    names = []
    for piece in out.split(b'] Writing: ')[1:]:
        names.append(piece.split(b' (', 1)[0].decode('latin-1'))
    return names


def numbered_lines(count, width=70, tag=b''):
    """count distinct lines of width characters, each ended by CR LF."""
    row = b'abcdefghijklmnopqrstuvwxyz' * 4
    return b''.join((tag + b'%05d ' % n + row)[:width] + b'\r\n' for n in range(1, count + 1))
