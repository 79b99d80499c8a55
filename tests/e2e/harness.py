"""The shared runner of the end-to-end tests.

Every test gets a fresh workspace with a short path (the DOS build shows long
names as 8.3 aliases): <tmp>/qNNNN/ holding bin/, with a copy of the program
(QLUME.EXE for DOS, qlume.exe for OS/2 and Windows) so that the state file
lies beside it, and work/, the working directory of the runs.

Host arguments go to the program as separate words; the OS/2 and DOS builds
join them with one blank into their raw command line, and the Windows build
gets that joined line through wine.py, so ['-S"Hello', 'world"'] gives every
target the line -S"Hello world". A run's clock stands still at the given local
time (libfaketime for the native builds, wine.py's own library under Wine). A
run given a rate waits that many times faster: a native run's clock starts at
the given time and goes that many times as fast, and its sleeps shrink to
match; under Wine the clock stands still and Sleep's waits shrink.

The Linux program (lnx) takes the host words as they are; paths in the tests'
arguments are written with backslashes and reach it with slashes. Its state
file lies in <tmp>/qNNNN/state/qlume/ (XDG_STATE_HOME), its lines end with LF
and, with LC_ALL=C, its marks are the same bytes as the other targets'.

The programs come from QLUME_BUILD_DIR (default: build/ of the source tree).
"""
import glob
import os
import pathlib
import random
import re
import shlex
import shutil
import stat
import subprocess
import tempfile
import unittest

TARGETS = ('os2', 'dos', 'w32', 'lnx')
DEFAULT_CLOCK = '2000-01-05 09:07:03'
STATE_FILE = 'Q$Lume.$$$'
CHECK = b'\xfb'
RUN_TIMEOUT = 120

# target: (built file, name of the copy in bin/, tag in the banner)
PROGRAMS = {
    'os2': ('qlume-os2', 'qlume.exe', b'OS2'),
    'dos': ('qlume-dos', 'QLUME.EXE', b'DOS'),
    # Under Wine, the shipped 32-bit exe or its 64-bit test build (wine.py).
    'w32': ('qlume-w32.exe', 'qlume.exe', b'W32'),
    # The DOS build answering as a DOS window of OS/2 does; it shows its window
    # title calls on standard error.
    'dos-os2window': ('qlume-dos-os2window', 'QLUME.EXE', b'DOS'),
    'lnx': ('qlume', 'qlume', b'LNX'),
}

SWITCH_LINES = (b"Switches:\r\n"
                b" -A[<areatag or 'netmail'>][,<packet directory>]\r\n"
                b" -F[<'From' name>],<'From' MsgId>[,<'From' address>]\r\n"
                b" -T[<'To' name>],<'To' address>[,<Packet destinaton>]\r\n"
                b" -S[<Message subject>]\r\n"
                b" -O[<Message origin>]\r\n"
                b" -M[<Message size (kB)>][,<Packet size (kB)>]\r\n")
# The Linux program alone lets a text declare its charset.
CHARSET_LINE = b" -C<Charset of the text (CP866, CP437, LATIN-1, UTF-8 ...)>\r\n"


def eol(target):
    """The bytes that end a console line."""
    return b'\n' if target == 'lnx' else b'\r\n'


def appends_to_packets(target):
    """Whether a run appends to a packet that stands under its packet name.
    The Linux program leaves any file under that name as it is and writes a
    packet of a fresh name: a tosser deletes a packet by the name it listed,
    so a packet taken from under its name and named so again would be deleted
    unread."""
    return target != 'lnx'


def console_lines(out):
    """The console's lines, whatever ends them (the last one is what follows the last line end)."""
    return re.split(rb'\r?\n', out)


def host_words(target, args):
    """The words a test gives, as the target's program gets them. The tests
    write them as typed on a command line; for Linux a shell has taken the
    double quotes away, and paths use slashes."""
    if target != 'lnx':
        return list(args)
    line = ' '.join(a if isinstance(a, str) else a.decode('latin-1') for a in args).replace('\\', '/')
    return [w.encode('latin-1') for w in shlex.split(line)]


def build_dir():
    given = os.environ.get('QLUME_BUILD_DIR')
    if given:
        return pathlib.Path(given)
    return pathlib.Path(__file__).resolve().parents[2] / 'build'


def built_program(target):
    """The built program of a target, or None when it is not there. The
    Windows target is the program that Wine can run on this host (wine.py)."""
    if target == 'w32':
        wine = _wine_module()
        found = wine.program_path() if wine else None
        return found if found is not None and found.is_file() else None
    name = PROGRAMS[target][0]
    base = build_dir()
    for candidate in (base / name, base / 'src' / name, base / 'tests' / 'platform' / name):
        if candidate.is_file():
            return candidate
    return None


def faketime_library():
    found = sorted(glob.glob('/usr/lib/*/faketime/libfaketime.so.1'))
    return found[0] if found else None


def _wine_module():
    try:
        import wine
    except ImportError:
        return None
    return wine


def _wine():
    """The Wine runner module when it is there and usable, else None."""
    wine = _wine_module()
    return wine if wine is not None and wine.available() else None


def skip_reason(target):
    """Why a target cannot run here, or None when it can."""
    if built_program(target) is None:
        return '%s is not built in %s' % (PROGRAMS[target][0], build_dir())
    if target == 'w32' and _wine() is None:
        return 'Wine or its test tools are not there'
    if target != 'w32' and faketime_library() is None:
        return 'libfaketime is not installed'
    return None


def targets(among=TARGETS):
    """The targets of among that can run here."""
    return [t for t in among if skip_reason(t) is None]


def program_name(target):
    """The program's file name as the usage line shows it."""
    return PROGRAMS[target][1].encode('ascii')


def banner(target):
    """The first two lines of every run."""
    return eol(target) + b'Q-Lume 0.06/Beta/' + PROGRAMS[target][2] + eol(target)


def usage_screen(target, name=None):
    """The usage screen; its first line shows the program's file name, by
    default that of the workspace's copy."""
    name = program_name(target) if name is None else name
    switches = SWITCH_LINES + (CHARSET_LINE if target == 'lnx' else b'')
    words = b' Text.Txt [Text.Txt ...] [-]' if target == 'lnx' else b' Text.Txt'
    return (b'Usage: ' + name + words + b' [Packet.Pkt] [<Switches>]\r\n' + switches).replace(b'\r\n', eol(target))


def fatal_output(target, message):
    """The whole output of a run that ends in a fatal error with message (bytes)."""
    return banner(target) + b'[' + CHECK + b'] Error: ' + message + eol(target) + usage_screen(target)


def processing_names(stdout):
    """The file names of the Processing lines, in order."""
    prefix = b'[' + CHECK + b'] Processing: '
    return [line[len(prefix):] for line in console_lines(stdout) if line.startswith(prefix)]


def _as_bytes(word):
    return word if isinstance(word, bytes) else word.encode('latin-1')


def _make_short_dir():
    base = tempfile.gettempdir()
    while True:
        path = os.path.join(base, 'q%04d' % random.randrange(10000))
        try:
            os.mkdir(path)
            return path
        except FileExistsError:
            continue


# libfaketime makes a shared memory segment /dev/shm/faketime_shm_<pid> in
# every process it starts in, and removes it only when the process ends through
# exit(): the programs end through _exit() or a signal, and leave it behind. A
# later process that gets the same process id then cannot make its own and
# ends at once ("libfaketime: In ft_shm_create(), shm_open failed: File
# exists"), which a busy machine running many tests reaches within one test run.
SHM_FOLDER = '/dev/shm'
FAKETIME_SEGMENTS = ('faketime_shm_', 'sem.faketime_sem_')


def remove_stale_faketime_segments():
    """Removes the segments of processes that have ended."""
    try:
        names = os.listdir(SHM_FOLDER)
    except OSError:
        return
    for name in names:
        prefix = next((p for p in FAKETIME_SEGMENTS if name.startswith(p)), None)
        pid = name[len(prefix):] if prefix else ''
        if not pid.isdigit() or os.path.exists('/proc/' + pid):
            continue
        try:
            os.unlink(os.path.join(SHM_FOLDER, name))
        except OSError:
            pass


def _native_env(clock, workspace=None, rate=None):
    env = {k: v for k, v in os.environ.items() if k not in ('LD_PRELOAD', 'FAKETIME')}
    env['TZ'] = 'UTC'
    if workspace is not None and workspace.target == 'lnx':
        env['XDG_STATE_HOME'] = str(workspace.state_home)
        env['LC_ALL'] = 'C'
    if clock is not None:
        faked = clock if rate is None else '@%s x%d' % (clock, rate)
        env.update(LD_PRELOAD=faketime_library(), FAKETIME=faked, DONT_FAKE_MONOTONIC='1')
    remove_stale_faketime_segments()
    return env


class RunResult:
    """What a run gave: standard output and error (bytes) and the exit code."""

    def __init__(self, stdout, stderr, code):
        self.stdout = stdout
        self.stderr = stderr
        self.code = code


class Workspace:
    """<tmp>/qNNNN/ with bin/ (the program) and work/ (where runs start)."""

    def __init__(self, target):
        self.target = target
        self.root = _make_short_dir()
        self.bin = os.path.join(self.root, 'bin')
        self.work = os.path.join(self.root, 'work')
        os.mkdir(self.bin)
        os.mkdir(self.work)
        self.program = os.path.join(self.bin, PROGRAMS[target][1])
        self.state_home = os.path.join(self.root, 'state')
        shutil.copy2(str(built_program(target)), self.program)

    def path(self, *parts):
        """A host path below work/."""
        return os.path.join(self.work, *parts)

    def write(self, name, data=b'Hello\r\nWorld\r\n', mode=None):
        """Writes a file below work/; mode 0o444 makes it read-only."""
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
        if mode is not None:
            os.chmod(path, mode)
        return path

    def mkdir(self, name):
        path = self.path(name)
        os.makedirs(path, exist_ok=True)
        return path

    def state_file(self):
        """The state file beside the program (DOS spells it in upper case; Linux
        keeps it in the state folder), or None."""
        if self.target == 'lnx':
            path = os.path.join(str(self.state_home), 'qlume', STATE_FILE)
            return path if os.path.isfile(path) else None
        for name in os.listdir(self.bin):
            if name.upper() == STATE_FILE.upper():
                return os.path.join(self.bin, name)
        return None

    def state_location(self):
        """Where the program keeps its state file (its folder made for Linux),
        for a test that puts one there itself."""
        if self.target == 'lnx':
            folder = os.path.join(str(self.state_home), 'qlume')
            os.makedirs(folder, exist_ok=True)
            return os.path.join(folder, STATE_FILE)
        return os.path.join(self.bin, STATE_FILE)

    def run_full(self, args, cwd=None, clock=DEFAULT_CLOCK, merge_stderr=False, extra_env=None, rate=None):
        """Runs the program with the host words args in cwd (default work/).
        merge_stderr puts standard error into stdout, in the order written;
        extra_env adds to the environment of a native run (a time zone, say);
        rate makes the run's waits that many times shorter."""
        cwd = self.work if cwd is None else cwd
        if self.target == 'w32':
            raw = b' '.join(_as_bytes(a) for a in args)
            stdout, code = _wine().run_w32(self.program, raw, cwd, clock, sleep_rate=rate)
            return RunResult(stdout, b'', code)
        env = _native_env(clock, self, rate)
        env.update(extra_env or {})
        done = subprocess.run([self.program] + [_as_bytes(a) for a in host_words(self.target, args)], cwd=cwd,
                              env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT if merge_stderr else subprocess.PIPE, timeout=RUN_TIMEOUT)
        return RunResult(done.stdout, done.stderr or b'', done.returncode)

    def run(self, args, cwd=None, clock=DEFAULT_CLOCK):
        """Runs the program; gives (stdout bytes, exit code)."""
        result = self.run_full(args, cwd, clock)
        return result.stdout, result.code

    def close(self):
        # Read-only files and directories a test made must not stop the removal.
        for top, dirs, files in os.walk(self.root):
            for name in dirs + files:
                path = os.path.join(top, name)
                if not os.path.islink(path):
                    os.chmod(path, stat.S_IRWXU)
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def run(target, args, cwd=None, clock=DEFAULT_CLOCK, workspace=None):
    """Runs target's program with args; gives (stdout bytes, exit code). Without a
    workspace the run gets a fresh one of its own, removed afterwards."""
    if workspace is not None:
        return workspace.run(args, cwd, clock)
    with Workspace(target) as ws:
        return ws.run(args, cwd, clock)


class TargetTestCase(unittest.TestCase):
    """A test case that checks every target; write its tests as

        for target in harness.TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target)
                ...

    and a target that cannot run here shows as a skipped subtest."""

    def workspace(self, target):
        """A fresh workspace for target, removed when the test ends; skips the
        (sub)test when the target cannot run here."""
        return self.kept_workspace(skip_reason(target), Workspace, target)

    def kept_workspace(self, reason, kind, *args, **kwargs):
        """A workspace kind(*args, **kwargs), removed when the test ends; skips
        the (sub)test instead when there is a reason why it cannot run."""
        if reason is not None:
            self.skipTest(reason)
        ws = kind(*args, **kwargs)
        self.addCleanup(ws.close)
        return ws
