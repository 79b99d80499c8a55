"""The state file across runs: two first runs started together, a run killed
after it wrote messages, a state file or folder that another user could have
put in place, and (Linux) dates kept in UTC across zones and daylight saving
time changes."""
import os
import pathlib
import signal
import subprocess
import time

import fault_support as fs
import harness

SENDER = '-F,2:5020/3'
ECHO = ['-Aecho', SENDER]
NEW_STATE_FILE = 'Q$Lume.new'
# The system calls a run waits in while it polls for the state file.
SLEEP_CALLS = ('35', '230')  # nanosleep, clock_nanosleep (x86-64)


def msgids(packets):
    """The MSGID lines of every message in the packets (name -> bytes)."""
    found = []
    for data in packets.values():
        for message in fs.walk_packet(data, trailing_ok=True):
            found += [line for line in message.lines() if line.startswith(b'\x01MSGID: ')]
    return found


def native_start(ws, args, fault=None):
    env = harness._native_env(fs.CLOCK, ws)
    if fault is not None:
        env['LD_PRELOAD'] += ' ' + str(fs.fault_library())
        env['QLUME_WRITE_FAULT'] = fault
    return subprocess.Popen(ws._command(args), cwd=str(ws.work), env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def wait_until_polling(process):
    """Returns once the process sleeps between two looks at the state file."""
    deadline = time.monotonic() + fs.RUN_TIMEOUT
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise AssertionError('the second run ended without waiting: %r' % (process.communicate(),))
        try:
            call = pathlib.Path('/proc/%d/syscall' % process.pid).read_text().split()[0]
        except (OSError, IndexError):
            call = ''
        if call in SLEEP_CALLS:
            return
        time.sleep(0.001)
    raise AssertionError('the second run never waited for the state file')


def state_name(ws):
    """The state file's name as it stands in its folder, or None."""
    folder = ws.state_path.parent
    names = [n for n in os.listdir(folder) if n.upper() == harness.STATE_FILE.upper()] if folder.is_dir() else []
    return names[0] if names else None


class StateRunsTest(fs.TargetTestCase):

    def test_two_first_runs_started_together_both_post(self):
        # The first run is held still while it makes the state file (its new
        # name made, its date not yet written); the second starts then and
        # must wait for it, not read an empty file.
        for target in fs.NATIVE_TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target, faults=True)
                ws.write('in/a.txt', b'First run\r\n')
                ws.write('in/b.txt', b'Second run\r\n')
                first = native_start(ws, ['in\\a.txt'] + ECHO, fault='suffix=.new,stop=1')
                _, status = os.waitpid(first.pid, os.WUNTRACED)
                self.assertTrue(os.WIFSTOPPED(status), 'the first run ended before it made a state file')
                self.assertIsNone(state_name(ws))  # nothing empty under the state file's name
                second = native_start(ws, ['in\\b.txt'] + ECHO)
                wait_until_polling(second)
                os.kill(first.pid, signal.SIGCONT)
                for run, name in ((first, 'a.txt'), (second, 'b.txt')):
                    out, err = run.communicate(timeout=fs.RUN_TIMEOUT)
                    self.assertEqual((run.returncode, err), (0, b''), out)
                    self.assertEqual(fs.results(out), [(name, True)], out)
                names = [n.upper() for n in os.listdir(ws.state_path.parent)]
                self.assertNotIn(NEW_STATE_FILE.upper(), names)
                self.assertEqual(len(ws.state()), 4)
                found = msgids(ws.packets())
                self.assertEqual(len(found), 2)
                self.assertEqual(len(set(found)), 2, found)

    def test_a_run_after_a_killed_one_repeats_no_msgid(self):
        # The killed run posted a.txt and was killed while writing b.txt, all
        # within one second of a frozen clock; the next run in that second
        # must go on after every date (and so every serial) the killed run
        # handed out.
        text = fs.numbered_lines(6000)  # several batches of 1 kB messages
        args = ['in\\*.txt', 'daily.pkt', '-M1'] + ECHO
        for target in fs.NATIVE_TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target, faults=True)
                ws.write('in/a.txt', b'Posted before the kill\r\n')
                ws.write('in/b.txt', text)
                writes = ws.tally(args)
                self.assertGreater(writes, 3)
                for k in (writes // 2, writes):
                    with self.subTest(target=target, kill_before_write=k):
                        run = ws.clone()
                        try:
                            out, code = run.run(args, fault='suffix=.qlw|.qlp,kill=%d' % k)
                            self.assertEqual(code, -signal.SIGKILL, out)
                            run.write('next/c.txt', b'Posted after the kill\r\n')
                            out, code = run.run(['next\\c.txt', 'daily.pkt'] + ECHO)
                            self.assertEqual((code, fs.results(out)), (0, [('c.txt', True)]), out)
                            packets = run.packets()
                            bodies = [fs.body_lines(m) for data in packets.values() for m in fs.walk_packet(data)]
                            self.assertIn([b'Posted before the kill'], bodies)
                            self.assertIn([b'Posted after the kill'], bodies)
                            found = msgids(dict(packets, **run.leftovers()))
                            self.assertEqual(len(found), len(set(found)), [m for m in found if found.count(m) > 1])
                        finally:
                            run.close()

    def test_linux_refuses_a_state_file_or_folder_another_user_could_have_put_there(self):
        # A link in the state file's place, or a state folder that others may
        # write to: the run stops before it touches anything, the file the
        # link points to unchanged.
        def linked(ws):
            victim = ws.root / 'victim'
            victim.write_bytes(b'\x05\x00\x00\x00mine')
            os.symlink(str(victim), ws.state_location())
            return victim

        def shared_folder(ws):
            folder = pathlib.Path(ws.state_location()).parent
            os.chmod(folder, 0o770)
            return None

        cases = (
            ('a linked state file', linked, 1, b"] Error: Can't create tempfile"),
            ('a state folder others may write to', shared_folder, 13, b'[-] State folder open to other users: '),
        )
        for label, setup, code_expected, line in cases:
            with self.subTest(label):
                ws = self.workspace('lnx')
                ws.write('in/a.txt', b'Hello\r\n')
                victim = setup(ws)
                before = victim.read_bytes() if victim else None
                out, code = ws.run(['in/a.txt'] + ECHO)
                self.assertEqual(code, code_expected, out)
                self.assertIn(line, out)
                if code_expected == 13:
                    self.assertIn(line + str(ws.state_path.parent).encode() + b'/\n', out)
                self.assertEqual(ws.packets(), {})
                if victim:
                    self.assertEqual(victim.read_bytes(), before)
                    self.assertTrue(os.path.islink(ws.state_location()))


def utc_clock(seconds):
    """A frozen clock at a second since 1970, for the faked time library."""
    return {'FAKETIME_FMT': '%s', 'FAKETIME': str(seconds)}


def dates_and_zones(packets, count):
    """(date field, TZUTC value) of the first count messages of each packet, in
    the packets' order."""
    found = []
    for name in sorted(packets):
        for m in fs.walk_packet(packets[name])[:count]:
            zone = [line[len(b'\x01TZUTC: '):] for line in m.lines() if line.startswith(b'\x01TZUTC: ')]
            found.append((m.date.decode(), zone[0].decode()))
    return found


class LinuxDatesTest(fs.TargetTestCase):
    """The Linux program keeps UTC seconds: each message shows the local time
    of its own instant and the offset of that instant."""

    def run_at(self, ws, args, zone, seconds):
        env = harness._native_env(None, ws)
        env.update(TZ=zone, LD_PRELOAD=harness.faketime_library(), DONT_FAKE_MONOTONIC='1', **utc_clock(seconds))
        done = subprocess.run([str(ws.program)] + args, cwd=str(ws.work), env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=fs.RUN_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_dates_across_changes_of_daylight_saving_time_and_zone(self):
        # (label, [(zone, UTC second of the frozen clock)] one run each, the (date, TZUTC) of each run's first
        # three messages)
        cases = (
            ('New York, spring forward: no date in the skipped hour',
             [('America/New_York', 1615705198)],
             [('14 Mar 21  01:59:58', '-0500'), ('14 Mar 21  01:59:59', '-0500'), ('14 Mar 21  03:00:00', '-0400')]),
            ('New York, fall back: the repeated hour told apart by its offset',
             [('America/New_York', 1636264798)],
             [('07 Nov 21  01:59:58', '-0400'), ('07 Nov 21  01:59:59', '-0400'), ('07 Nov 21  01:00:00', '-0500')]),
            ('Berlin, spring forward',
             [('Europe/Berlin', 1616893199)],
             [('28 Mar 21  01:59:59', '0100'), ('28 Mar 21  03:00:00', '0200'), ('28 Mar 21  03:00:01', '0200')]),
            ('Moscow, then UTC at the same instant: not three hours ahead',
             [('Europe/Moscow', 1700000000), ('UTC', 1700000000)],
             [('15 Nov 23  01:13:20', '0300'), ('15 Nov 23  01:13:21', '0300'), ('15 Nov 23  01:13:22', '0300'),
              ('14 Nov 23  22:13:24', '0000'), ('14 Nov 23  22:13:25', '0000'), ('14 Nov 23  22:13:26', '0000')]),
            ('UTC, then Kolkata a second later: the dates go on from the last',
             [('UTC', 1700000000), ('Asia/Kolkata', 1700000001)],
             [('14 Nov 23  22:13:20', '0000'), ('14 Nov 23  22:13:21', '0000'), ('14 Nov 23  22:13:22', '0000'),
              ('15 Nov 23  03:43:24', '0530'), ('15 Nov 23  03:43:25', '0530'), ('15 Nov 23  03:43:26', '0530')]),
        )
        text = fs.numbered_lines(40)  # four messages with -M1
        self.assertEqual(len(text), 2880)
        for label, runs, expected in cases:
            with self.subTest(label):
                ws = self.workspace('lnx')
                ws.write('in/a.txt', text)
                for n, (zone, seconds) in enumerate(runs):
                    self.run_at(ws, ['in/a.txt', 'run%d.pkt' % n, '-M1'] + ECHO, zone, seconds)
                self.assertEqual(dates_and_zones(ws.packets(), 3), expected)
