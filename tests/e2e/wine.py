"""Runs the Windows build under Wine for the end-to-end tests.

Which Windows program runs depends on the host. Where it runs 32-bit code, the
shipped qlume-w32.exe (i686) runs under 32-bit Wine. Where it runs none (every
i386 program gets "Exec format error"), 32-bit Wine cannot start; there the
same source built for x86-64, qlume-w64.exe, runs under wine64 with the same
expectations. The host is asked by running a small 32-bit program
(scripts/host_runs_i386.sh); QLUME_TEST_WINE64=1, read by these test scripts
only, forces the 64-bit way on any host.

One Wine prefix per kind serves the whole test run: it lives in the build
directory, is made once (under a lock, since CTest runs test files in
parallel) and its wineserver is kept running, so that a run costs a few
hundredths of a second. Wine stays quiet and needs no display.

The program gets its command line byte for byte through the launcher of
tests/wine (plain `wine prog.exe args` rewrites quotes). A frozen clock comes
from the preload library of tests/wine, loaded into the Wine loader itself.

`python3 wine.py` prints in one line which Windows program the tests run, and why.
"""
import calendar
import dataclasses
import fcntl
import functools
import os
import pathlib
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The launcher's own failures (see tests/wine/launcher.c).
LAUNCHER_FAILED = 250
# How long the wineserver waits for the next run before it ends, in seconds.
SERVER_LINGER = 60
# A run that takes longer than this is hung.
RUN_TIMEOUT = 120
# Making the prefix takes seconds, much longer on a busy machine.
PREFIX_TIMEOUT = 900
# Set to 1 to run the 64-bit test build under wine64 on any host.
FORCE_64_VARIABLE = 'QLUME_TEST_WINE64'


@dataclasses.dataclass(frozen=True)
class Kind:
    """One way of running the Windows program: the program, and the Wine
    loader and tools it needs. The loader is the binary itself, not a shell
    script in front of it: the clock library must be preloaded into the process
    that reads the clock."""
    program: str
    loader: str
    servers: tuple
    launcher: str
    clock: str
    arch: str
    prefix: str


KINDS = {
    32: Kind('qlume-w32.exe', '/usr/lib/wine/wine', ('wineserver', '/usr/lib/wine/wineserver32'),
             'launcher.exe', 'fakeclock.so', 'win32', 'wineprefix'),
    64: Kind('qlume-w64.exe', '/usr/lib/wine/wine64', ('/usr/lib/wine/wineserver64', 'wineserver'),
             'launcher64.exe', 'fakeclock64.so', 'win64', 'wineprefix64'),
}

_AEDEBUG_KEY = r'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
_prefix_ready = False


def build_dir():
    """The build directory that holds the programs and the Wine tools."""
    given = os.environ.get('QLUME_BUILD_DIR')
    if given:
        return pathlib.Path(given)
    return pathlib.Path(__file__).resolve().parents[2] / 'build'


def _host_runs_i386():
    probe = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'host_runs_i386.sh'
    return subprocess.run(['bash', str(probe)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


@functools.lru_cache(maxsize=None)
def choice():
    """(bits, reason): which Windows program the tests run here, and why."""
    if os.environ.get(FORCE_64_VARIABLE, '') not in ('', '0'):
        return 64, FORCE_64_VARIABLE + ' is set'
    if _host_runs_i386():
        return 32, 'this host runs 32-bit code'
    return 64, 'this host runs no 32-bit code'


def kind():
    return KINDS[choice()[0]]


def program_path():
    """The Windows program the tests run: the shipped exe or its 64-bit test build."""
    return build_dir() / kind().program


def launcher_path():
    return build_dir() / 'tests' / 'wine' / kind().launcher


def fakeclock_path():
    return build_dir() / 'tests' / 'wine' / kind().clock


def prefix_path():
    return build_dir() / kind().prefix


def _server():
    """The wineserver of the chosen kind, or None."""
    for name in kind().servers:
        found = shutil.which(name)
        if found:
            return found
    return None


def available():
    """True when Wine of the chosen kind, the launcher and the clock library are all there."""
    return (os.access(kind().loader, os.X_OK) and _server() is not None
            and launcher_path().is_file() and fakeclock_path().is_file())


def describe():
    """One line: which Windows program the tests run, and why."""
    bits, reason = choice()
    line = 'Windows tests run %s under %s-bit Wine (%s)' % (kind().program, bits, reason)
    if not program_path().is_file() or not available():
        line += '; it or its Wine tools are not there in %s, so they are skipped' % build_dir()
    return line


def windows_path(path):
    """The Windows form of a host path: Wine shows the host's root as Z:."""
    return 'Z:' + str(pathlib.Path(path).resolve()).replace('/', '\\')


def _wine_env():
    env = {k: v for k, v in os.environ.items()
           if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'LD_PRELOAD', 'QLUME_TEST_CLOCK')}
    env.update(WINEPREFIX=str(prefix_path()), WINEARCH=kind().arch, WINEDEBUG='-all',
               WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d')
    return env


def _quiet(args, env, timeout=RUN_TIMEOUT):
    """Runs a Wine tool with no output anywhere; gives its exit code."""
    return subprocess.run(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=timeout).returncode


def _make_prefix(env):
    prefix = prefix_path()
    # A prefix without its mark is the rest of an interrupted start: begin anew.
    shutil.rmtree(prefix, ignore_errors=True)
    if _quiet([kind().loader, 'wineboot', '-i'], env, PREFIX_TIMEOUT) != 0:
        raise RuntimeError('wineboot could not make the Wine prefix ' + str(prefix))
    # With no debugger named, a crash prints no register dump onto standard output.
    _quiet([kind().loader, 'reg', 'add', _AEDEBUG_KEY, '/v', 'Debugger', '/d', '', '/f'], env, PREFIX_TIMEOUT)
    # Wait for the server to end, which writes the registry to disk.
    _quiet([_server(), '-w'], env, PREFIX_TIMEOUT)
    (prefix / '.qlume-ready').write_text('ready\n')


def _keep_server_up(env):
    # The server must not inherit the test's pipes (it would hold them open), so
    # it is started here with none; it answers 2 when one is already up.
    _quiet([_server(), '-p%d' % SERVER_LINGER], env)


def _ensure_prefix(env):
    global _prefix_ready
    if _prefix_ready:
        return
    prefix = prefix_path()
    prefix.parent.mkdir(parents=True, exist_ok=True)
    with open(str(prefix) + '.lock', 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not (prefix / '.qlume-ready').is_file():
            _make_prefix(env)
    _prefix_ready = True


def _clock_env(env, clock):
    """Adds the frozen clock, given as local time 'YYYY-MM-DD HH:MM:SS'."""
    seconds = calendar.timegm(time.strptime(clock, '%Y-%m-%d %H:%M:%S'))
    env.update(TZ='UTC', LD_PRELOAD=str(fakeclock_path()), QLUME_TEST_CLOCK=str(seconds))


def _as_bytes(text):
    return text.encode('latin-1') if isinstance(text, str) else text


def _limit_file_size(size):
    """For a child about to start: files may not grow past size bytes, and a
    write that meets the limit fails instead of ending the process."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


def run_w32(exe_path, raw_command_line, cwd, clock=None, program_word=None, stdout=subprocess.PIPE,
            file_size_limit=None, sleep_rate=None):
    """Runs exe_path under Wine in cwd with raw_command_line after the program's
    own word, exactly as given (a text of single bytes, or bytes). clock is None
    for the real time or a local time 'YYYY-MM-DD HH:MM:SS' that stands still.
    The program's word is its full path in quotes unless program_word names
    another one (the system must then find the program by it, e.g. in cwd).
    stdout is where standard output goes, as subprocess takes it.
    file_size_limit, when given, is the size in bytes no file of the run may
    grow past (a full disk), also named to the program in QLUME_FILE_SIZE_LIMIT.
    sleep_rate, when given with a clock, makes every Sleep that many times shorter. Gives
    (stdout bytes, or None when it went elsewhere, and the exit code)."""
    env = _wine_env()
    _ensure_prefix(env)
    _keep_server_up(env)
    if clock is not None:
        _clock_env(env, clock)
        if sleep_rate is not None:
            env['QLUME_TEST_SLEEP_RATE'] = str(sleep_rate)
    limit = None
    if file_size_limit is not None:
        env['QLUME_FILE_SIZE_LIMIT'] = str(file_size_limit)
        limit = _limit_file_size(file_size_limit)
    raw = _as_bytes(raw_command_line)
    if program_word is None:
        line = b'"' + windows_path(exe_path).encode('latin-1') + b'"'
    else:
        line = _as_bytes(program_word)
    if raw:
        line += b' ' + raw
    with tempfile.TemporaryDirectory(prefix='qlume-wine-') as tmp:
        command_file = pathlib.Path(tmp) / 'command.txt'
        command_file.write_bytes(line)
        # Standard error goes to a file: a Wine process that outlives the run
        # could hold a pipe open.
        with open(pathlib.Path(tmp) / 'stderr.txt', 'w+b') as err:
            done = subprocess.run([kind().loader, str(launcher_path()), windows_path(command_file)],
                                  cwd=str(cwd), env=env, stdin=subprocess.DEVNULL,
                                  stdout=stdout, stderr=err, timeout=RUN_TIMEOUT, preexec_fn=limit)
            err.seek(0)
            errors = err.read()
    if done.returncode == LAUNCHER_FAILED and errors.startswith(b'launcher:'):
        raise RuntimeError(errors.decode('latin-1').strip())
    return done.stdout, done.returncode


if __name__ == '__main__':
    print(describe())
    sys.exit(0)
