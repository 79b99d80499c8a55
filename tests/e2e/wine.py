"""Runs the Windows build under Wine for the end-to-end tests.

One Wine prefix serves the whole test run: it lives in the build directory,
is made once (under a lock, since CTest runs test files in parallel) and its
wineserver is kept running, so that a run costs a few hundredths of a second.
Wine stays quiet and needs no display.

The program gets its command line byte for byte through the launcher of
tests/wine (plain `wine prog.exe args` rewrites quotes). A frozen clock comes
from the preload library of tests/wine, loaded into the Wine loader itself.
"""
import calendar
import fcntl
import os
import pathlib
import shutil
import subprocess
import tempfile
import time

# The 32-bit loader itself, not the shell script in front of it: the clock
# library must be preloaded into the process that reads the clock.
WINE_LOADER = '/usr/lib/wine/wine'
# The launcher's own failures (see tests/wine/launcher.c).
LAUNCHER_FAILED = 250
# How long the wineserver waits for the next run before it ends, in seconds.
SERVER_LINGER = 60
# A run that takes longer than this is hung.
RUN_TIMEOUT = 120
# Making the prefix takes seconds, much longer on a busy machine.
PREFIX_TIMEOUT = 900

_AEDEBUG_KEY = r'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
_prefix_ready = False


def build_dir():
    """The build directory that holds the programs and the Wine tools."""
    given = os.environ.get('QLUME_BUILD_DIR')
    if given:
        return pathlib.Path(given)
    return pathlib.Path(__file__).resolve().parents[2] / 'build'


def launcher_path():
    return build_dir() / 'tests' / 'wine' / 'launcher.exe'


def fakeclock_path():
    return build_dir() / 'tests' / 'wine' / 'fakeclock.so'


def prefix_path():
    return build_dir() / 'wineprefix'


def available():
    """True when Wine, the launcher and the clock library are all there."""
    return (os.access(WINE_LOADER, os.X_OK) and shutil.which('wineserver') is not None
            and launcher_path().is_file() and fakeclock_path().is_file())


def windows_path(path):
    """The Windows form of a host path: Wine shows the host's root as Z:."""
    return 'Z:' + str(pathlib.Path(path).resolve()).replace('/', '\\')


def _wine_env():
    env = {k: v for k, v in os.environ.items()
           if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'LD_PRELOAD', 'QLUME_TEST_CLOCK')}
    env.update(WINEPREFIX=str(prefix_path()), WINEARCH='win32', WINEDEBUG='-all',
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
    if _quiet([WINE_LOADER, 'wineboot', '-i'], env, PREFIX_TIMEOUT) != 0:
        raise RuntimeError('wineboot could not make the Wine prefix ' + str(prefix))
    # With no debugger named, a crash prints no register dump onto standard output.
    _quiet([WINE_LOADER, 'reg', 'add', _AEDEBUG_KEY, '/v', 'Debugger', '/d', '', '/f'], env, PREFIX_TIMEOUT)
    # Wait for the server to end, which writes the registry to disk.
    _quiet(['wineserver', '-w'], env, PREFIX_TIMEOUT)
    (prefix / '.qlume-ready').write_text('ready\n')


def _keep_server_up(env):
    # The server must not inherit the test's pipes (it would hold them open), so
    # it is started here with none; it answers 2 when one is already up.
    _quiet(['wineserver', '-p%d' % SERVER_LINGER], env)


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


def run_w32(exe_path, raw_command_line, cwd, clock=None, program_word=None, stdout=subprocess.PIPE):
    """Runs exe_path under Wine in cwd with raw_command_line after the program's
    own word, exactly as given (a text of single bytes, or bytes). clock is None
    for the real time or a local time 'YYYY-MM-DD HH:MM:SS' that stands still.
    The program's word is its full path in quotes unless program_word names
    another one (the system must then find the program by it, e.g. in cwd).
    stdout is where standard output goes, as subprocess takes it. Gives
    (stdout bytes, or None when it went elsewhere, and the exit code)."""
    env = _wine_env()
    _ensure_prefix(env)
    _keep_server_up(env)
    if clock is not None:
        _clock_env(env, clock)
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
            done = subprocess.run([WINE_LOADER, str(launcher_path()), windows_path(command_file)],
                                  cwd=str(cwd), env=env, stdin=subprocess.DEVNULL,
                                  stdout=stdout, stderr=err, timeout=RUN_TIMEOUT)
            err.seek(0)
            errors = err.read()
    if done.returncode == LAUNCHER_FAILED and errors.startswith(b'launcher:'):
        raise RuntimeError(errors.decode('latin-1').strip())
    return done.stdout, done.returncode
