"""What the fault and bad-input tests share: a workspace of the shared
runner (harness.py) that can also run qlume-os2 and qlume-dos with the
write-fault library of tests/faults preloaded, be started and killed, and be
cloned, so a sweep starts every run from the same files; a strict reader of
the packets left behind; and a reader of the per-file results on the console.

The write-fault library does not reach the Windows build under Wine.
"""
import dataclasses
import os
import pathlib
import shutil
import struct
import subprocess

import harness
import wine

CLOCK = harness.DEFAULT_CLOCK
NATIVE_TARGETS = ('os2', 'dos', 'lnx')
ALL_TARGETS = NATIVE_TARGETS + ('w32',)
# Where a file's permission bits hold: the stand-ins check them, and Linux
# itself does unless the tests run as root (Wine lets root write anything).
PERMISSION_TARGETS = ('os2', 'dos') + (('lnx',) if os.geteuid() != 0 else ())
RUN_TIMEOUT = harness.RUN_TIMEOUT
CHECK = harness.CHECK
PACKET_HEADER_SIZE = 58
MESSAGE_HEADER_SIZE = 14
# The packed-message strings and their largest sizes with the NUL; the text has none.
MESSAGE_STRINGS = (('date', 20), ('to_name', 36), ('from_name', 36), ('subject', 72), ('text', None))
# The DOS command tail holds at most this many characters.
DOS_TAIL_LIMIT = 127


def read_unseen(path):
    """The file's bytes, read without changing its access time where the
    system allows it (the owner, or root)."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOATIME)
    except PermissionError:
        fd = os.open(path, os.O_RDONLY)
    with os.fdopen(fd, 'rb') as f:
        return f.read()


def copy_unseen(src, dst):
    """Copies a file with its times, as they were before the copy read it."""
    before = os.stat(src)
    pathlib.Path(dst).write_bytes(read_unseen(src))
    os.chmod(dst, before.st_mode & 0o7777)
    os.utime(dst, ns=(before.st_atime_ns, before.st_mtime_ns))
    return dst


def fault_library():
    return harness.build_dir() / 'tests' / 'faults' / 'write_fault.so'


def missing(target, faults=False):
    """Why the target cannot run here, with the write-fault library where
    faults asks for it; None when it can."""
    reason = harness.skip_reason(target)
    if reason is not None or not faults:
        return reason
    if target == 'w32':
        return 'the write-fault library does not reach Wine'
    if not fault_library().is_file():
        return '%s is not built' % fault_library()
    return None


class Workspace(harness.Workspace):
    """The shared runner's bin/ and work/, as paths; bin_name and work_name
    give them other names (with blanks, say)."""

    def __init__(self, target, bin_name='bin', work_name='work'):
        super().__init__(target)
        self.root = pathlib.Path(self.root)
        self.bin = self._moved(self.bin, bin_name)
        self.work = self._moved(self.work, work_name)
        self.program = self.bin / os.path.basename(self.program)

    def _moved(self, folder, name):
        path = self.root / name
        if path != pathlib.Path(folder):
            os.rename(folder, path)
        return path

    def clone(self):
        """A new workspace holding the same files."""
        copy = Workspace(self.target, self.bin.name, self.work.name)
        shutil.rmtree(copy.bin)
        shutil.rmtree(copy.work)
        shutil.copytree(self.bin, copy.bin, symlinks=True, copy_function=copy_unseen)
        shutil.copytree(self.work, copy.work, symlinks=True, copy_function=copy_unseen)
        if os.path.isdir(self.state_home):
            shutil.copytree(self.state_home, copy.state_home, symlinks=True)
        return copy

    @property
    def state_path(self):
        """The state file beside the program, whether there or not."""
        if self.target == 'lnx':
            return pathlib.Path(self.state_location())
        return pathlib.Path(self.state_file() or self.bin / harness.STATE_FILE)

    def _command(self, args):
        if self.target == 'dos' and len(' '.join(args)) > DOS_TAIL_LIMIT:
            raise ValueError('the DOS command tail holds at most %d characters: %r' % (DOS_TAIL_LIMIT, args))
        return [str(self.program)] + harness.host_words(self.target, args)

    def run(self, args, cwd=None, clock=CLOCK, fault=None, timeout=RUN_TIMEOUT, rate=None):
        """Runs the program in work/ (or cwd), with the write-fault setting
        fault and its waits rate times shorter (harness.py); gives (stdout bytes, exit code), the exit code negative when a
        signal ended the run. Nothing may go to standard error, but the
        Linux program's failure lines ("qlume: ..."), kept in self.errors."""
        if self.target == 'w32':
            if fault is not None:
                raise ValueError('the write-fault library does not reach Wine')
            result = self.run_full(args, cwd, clock, rate=rate)
            return result.stdout, result.code
        env = harness._native_env(clock, self, rate)
        if fault is not None:
            env['LD_PRELOAD'] = env['LD_PRELOAD'] + ' ' + str(fault_library())
            env['QLUME_WRITE_FAULT'] = fault
        done = subprocess.run(self._command(args), cwd=str(cwd or self.work), env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        self.errors = done.stderr.split(b'\n')[:-1] if done.stderr.endswith(b'\n') else [done.stderr] * bool(done.stderr)
        if done.stderr and (self.target != 'lnx' or not all(line.startswith(b'qlume: ') for line in self.errors)):
            raise AssertionError('the program wrote to standard error: %r' % done.stderr[:500])
        return done.stdout, done.returncode

    def start(self, args, clock=CLOCK):
        """Starts the program in work/ and gives the running process."""
        return subprocess.Popen(self._command(args), cwd=str(self.work), env=harness._native_env(clock, self),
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
        """Every file under folder (work/ by default): relative name -> bytes.
        Read leaving the access times as they are, so that a look by the test
        changes nothing of the files it looks at."""
        top = pathlib.Path(folder or self.work)
        found = {}
        for path in sorted(top.rglob('*')):
            if path.is_file() and not path.is_symlink():
                found[str(path.relative_to(top))] = read_unseen(path)
        return found

    def packets(self, folder=None):
        """The *.pkt files under folder (work/ by default): relative name -> bytes."""
        return {name: data for name, data in self.files(folder).items() if name.lower().endswith('.pkt')}

    def leftovers(self, folder=None):
        """The packets a run writes or a stopped run left under their working
        names (*.qlw) and pending names (*.qlp) under folder (work/ by
        default): relative name -> bytes."""
        return {name: data for name, data in self.files(folder).items() if name.lower().endswith(('.qlw', '.qlp'))}

    def tally(self, args, clock=CLOCK):
        """The number of packet writes one fault-free run of args makes, counted
        in a clone, so this workspace stays as it is."""
        probe = self.clone()
        try:
            tally_path = probe.root / 'tally'
            probe.run(args, clock=clock, fault='suffix=.qlw|.qlp,tally=%s' % tally_path)
            return int(tally_path.read_text()) if tally_path.exists() else 0
        finally:
            probe.close()


class TargetTestCase(harness.TargetTestCase):
    """A test case whose workspaces are this module's."""

    def workspace(self, target, faults=False, **names):
        """A workspace of this module for target (bin_name and work_name name
        its folders), removed when the test ends; skips the (sub)test when the
        target cannot run here, or not with the write-fault library where
        faults asks for it."""
        return self.kept_workspace(missing(target, faults), Workspace, target, **names)


def wine_process_of(ws, word=b''):
    """The host process id of the Windows program that runs in ws, or None:
    the process whose command line starts with the program's Windows path and
    holds word (bytes, in small letters)."""
    program = wine.windows_path(ws.program).lower().encode('latin-1')
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            command = pathlib.Path('/proc', entry, 'cmdline').read_bytes().lower()
        except OSError:
            continue
        if (command.startswith(program) or command.startswith(b'"' + program)) and word in command:
            return int(entry)
    return None


def working_name(name):
    """The name a packet is written under: .pkt becomes .qlw (.PKT .QLW)."""
    return name[:-4] + ('.QLW' if name[-3:-2].isupper() else '.qlw')


def finished_name(name):
    """The packet name of a working name: .qlw becomes .pkt (.QLW .PKT)."""
    return name[:-4] + ('.PKT' if name[-3:-2].isupper() else '.pkt')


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
        lines = harness.console_lines(block)
        name = lines[0]
        done = lines.index(b'[' + CHECK + b'] Done') if b'[' + CHECK + b'] Done' in lines else 0
        if done < 2:
            raise AssertionError('no result mark for %r in %r' % (name, block))
        # Behind the open line's CR, or at the start of a line that was held whole.
        mark = lines[done - 1].split(b'\r')[-1][:2]
        if mark not in (b'[' + CHECK, b'[-'):
            raise AssertionError('result mark %r for %r' % (mark, name))
        found.append((name.decode('latin-1'), mark == b'[' + CHECK))
    return found


def normal_exit(target, posted):
    """The exit code of a run that ended normally with these (name, posted)
    results: the Linux program says 2 when a file was not posted."""
    return 2 if target == 'lnx' and not all(p for _, p in posted) else 0


def ended_normally(out):
    """True when the run's last line is the elapsed-time line."""
    lines = harness.console_lines(out)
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
